/*
 * Normalises the text first, then looks for the non-finite spellings, and leaves what remains to
 * strtod.
 */
#include "foundation/ParseDouble.h"

#include <clocale>
#include <cstdlib>
#include <limits>

double ParseDouble(std::string text) {
    // strtod expects the decimal point of this same locale, so both separators must become it.
    // "1.234,5" then holds two, and the conversion stops at the second: 1.234.
    const std::string decimalPoint = std::localeconv()->decimal_point;
    std::string normalized;
    normalized.reserve(text.size());
    for (char c : text) {
        if (c == ',' || c == '.')
            normalized += decimalPoint;
        else if (c >= 'A' && c <= 'Z')
            normalized += static_cast<char>(c - 'A' + 'a');
        else
            normalized += c;
    }
    // The C runtimes spell non-finite values in many ways ("nan", "-nan(ind)",
    // "1.#QNAN", "-1.#INF", "inf"): any of them counts.
    if (normalized.find("nan") != std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    if (normalized.find("inf") != std::string::npos) {
        const double infinity = std::numeric_limits<double>::infinity();
        return normalized.find('-') != std::string::npos ? -infinity : infinity;
    }
    return std::strtod(normalized.c_str(), nullptr);
}
