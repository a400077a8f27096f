/*
 * Answers the decimal and list separators from the C library's current locale, deriving the second
 * from the first.
 */
#include "platform/win32/localeinfo.h"

#include <clocale>
#include <string>

#include "platform/win32/errors.h"

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size) {
    const char* decimal = std::localeconv()->decimal_point;
    const std::string point = decimal && *decimal ? decimal : ".";
    std::wstring text;
    if (type == LOCALE_SDECIMAL)
        text.assign(point.begin(), point.end());  // a one-byte separator in every locale we meet
    else if (type == LOCALE_SLIST)
        text = point == "," ? L";" : L",";
    else {
        ::SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Counts the terminator, so a one-character separator needs 2.
    const int needed = static_cast<int>(text.size()) + 1;
    // Comes before the check of data, so a size query may pass null.
    if (size == 0)
        return needed;
    // A negative size also ends here.
    if (!data || size < needed) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(data, text.size());
    data[text.size()] = L'\0';
    return needed;
}
