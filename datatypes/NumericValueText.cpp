/*
 * Turns raw integer bits and floating-point values into display text. For integers, FormatInteger
 * has the digits written first, then grouped, then prefixed; this order keeps the prefix out of
 * the digit count. Floating values are formatted in a narrow buffer and widened, and the functions
 * share no state.
 */
#include "datatypes/NumericValueText.h"

#include <cmath>
#include <cstdio>

#include "datatypes/PluginPropertyText.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"

namespace numeric_text {

namespace {

enum NumberSystem { kBinary = 0, kDecimal = 1, kHexadecimal = 2, kOctal = 3 };

}  // namespace

std::string IntegerText(std::uint64_t bits, int width, bool isSigned, int numberSystem) {
    const int bitCount = width * 8;
    // Shifting a 64-bit value by 64 is undefined, so full-width values skip the mask. For width 1
    // the mask is 0xFF, which strips the sign extension of a negative value.
    const std::uint64_t unsignedBits = bitCount >= 64 ? bits : bits & ((std::uint64_t{1} << bitCount) - 1);
    char buffer[80];
    switch (numberSystem) {
    case kBinary: {
        std::string text;
        for (int bit = bitCount - 1; bit >= 0; --bit)
            text.push_back(((unsignedBits >> bit) & 1) ? '1' : '0');
        return text;
    }
    case kHexadecimal:
        // Padded to two digits per byte: 255 at width 2 gives 00FF. Octal is not padded.
        std::snprintf(buffer, sizeof buffer, "%0*llX", width * 2, static_cast<unsigned long long>(unsignedBits));
        return buffer;
    case kOctal:
        std::snprintf(buffer, sizeof buffer, "%llo", static_cast<unsigned long long>(unsignedBits));
        return buffer;
    default:
        // Reads the unmasked bits, so a narrow negative value must arrive sign-extended: 0xFFFF at
        // width 2 would print 65535, not -1.
        if (isSigned)
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(static_cast<std::int64_t>(bits)));
        else
            std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(unsignedBits));
        return buffer;
    }
}

std::wstring GroupDigits(const std::wstring& text, int group, const std::wstring& separator) {
    if (group <= 0)
        return text;
    const std::size_t first = !text.empty() && text[0] == L'-' ? 1 : 0;
    std::wstring result = text;
    // Works from the right end, so earlier positions stay valid after each insertion. The strict
    // comparison avoids a leading separator: with groups of three, 1234567 is split at 4 and 1,
    // while -123 stays whole.
    for (std::size_t position = text.size(); position > first + static_cast<std::size_t>(group);) {
        position -= static_cast<std::size_t>(group);
        result.insert(position, separator);
    }
    return result;
}

const wchar_t* PrefixOf(int numberSystem) {
    switch (numberSystem) {
    case kBinary:
        return L"0b";
    case kHexadecimal:
        return L"0x";
    case kOctal:
        return L"0o";
    default:
        return L"";
    }
}

CString FormatInteger(std::uint64_t bits, int width, bool isSigned, int numberSystem, int group,
                      const CString& separator, bool prefix) {
    std::wstring text = GroupDigits(platform::Utf8ToWide(IntegerText(bits, width, isSigned, numberSystem)), group,
                                    separator.GetString());
    if (prefix)
        text.insert(0, PrefixOf(numberSystem));
    return CString(text.c_str());
}

CString ScaledValueText(double value) {
    char buffer[64];
    // Gives six significant digits, so 1234567 becomes 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return CString(platform::Utf8ToWide(buffer).c_str());
}

CString FloatText(double value, int accuracy) {
    if (std::isnan(value))
        return LoadText(IDS_VALUE_NAN);
    // Infinity takes its wording from the resources, so the minus sign has to be added by hand.
    if (std::isinf(value))
        return value < 0 ? CString(L"-") + LoadText(IDS_VALUE_INF) : LoadText(IDS_VALUE_INF);
    char buffer[64];
    // accuracy counts significant digits, not decimals: 1234.5 with 3 gives 1.23e+03.
    std::snprintf(buffer, sizeof buffer, "%.*g", accuracy, value);
    return CString(platform::Utf8ToWide(buffer).c_str());
}

}  // namespace numeric_text
