/*
 * Converts text to integers in two stages. ScanInteger reads sign, base and digits into a Scanned
 * with an unsigned 64-bit magnitude; ParseSigned or ParseUnsigned then fits that to the result
 * type. Overflow is therefore judged twice, at 64 bits during the scan and at the width of the
 * result afterwards. The integer functions at the end only choose types and base, while _wtof goes
 * to wcstod instead.
 */
#include "platform/win32/crt_numbers.h"

#include <cctype>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace {

// Without the cast a byte from 0x80 up could reach isspace as a negative value, which is
// undefined.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// The value of an ASCII digit or letter in bases up to 36; 36 for anything else.
template <class CharT>
int DigitValue(CharT c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // No accepted base exceeds 36, so this value ends the digit loop, at the terminator too.
    return 36;
}

// The sign and magnitude of the integer at the start of a text.
template <class CharT>
struct Scanned {
    bool negative = false;
    bool beyond64Bits = false;
    unsigned long long magnitude = 0;
    const CharT* end = nullptr;  // after the last digit; the text itself when there is none
};

// False (errno EINVAL) for a null text or a base out of range.
template <class CharT>
bool ScanInteger(const CharT* text, int base, Scanned<CharT>& scan) {
    // Set before the checks, so that ScanWithEnd has an end to hand out even when the scan is
    // refused.
    scan.end = text;
    if (!text || base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return false;
    }
    const CharT* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == '-' || *p == '+')
        scan.negative = *p++ == '-';
    // "0x" counts as a prefix only when a hexadecimal digit follows it.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The '0' is not skipped but read as the first octal digit, so a lone "0" still counts as
        // a number.
        base = *p == '0' ? 8 : 10;
    }
    const CharT* digits = p;
    constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
    for (int digit; (digit = DigitValue(*p)) < base; ++p) {
        // Tested by division, since the product itself could wrap. In base 10, 1844674407370955161
        // still takes a 5 but not a 6. The loop runs on after an overflow so that the end lies
        // behind the last digit.
        if (scan.magnitude > (kMax - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
            scan.beyond64Bits = true;
        else
            scan.magnitude = scan.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (p != digits)
        scan.end = p;
    return true;
}

// Scans and hands out the end; false when there is nothing to convert.
template <class CharT>
bool ScanWithEnd(const CharT* text, CharT** end, int base, Scanned<CharT>& scan) {
    bool scanned = ScanInteger(text, base, scan);
    if (end)
        *end = const_cast<CharT*>(scan.end);
    return scanned;
}

template <class Result, class CharT>
Result ParseSigned(const CharT* text, CharT** end, int base) {
    using Limits = std::numeric_limits<Result>;
    Scanned<CharT> scan;
    if (!ScanWithEnd(text, end, base, scan))
        return 0;
    // The negative side reaches one further: for a 32-bit result 2147483647, or 2147483648 after a
    // minus sign.
    unsigned long long limit = static_cast<unsigned long long>(Limits::max()) + (scan.negative ? 1 : 0);
    if (scan.beyond64Bits || scan.magnitude > limit) {
        errno = ERANGE;
        return scan.negative ? Limits::min() : Limits::max();
    }
    if (!scan.negative)
        return static_cast<Result>(scan.magnitude);
    // Negating magnitude - 1 and then subtracting 1 reaches the minimum without overflow:
    // 2147483648 becomes -2147483647 - 1. Zero is handled apart because magnitude - 1 would wrap.
    return scan.magnitude == 0 ? 0 : static_cast<Result>(-static_cast<Result>(scan.magnitude - 1) - 1);
}

template <class Result, class CharT>
Result ParseUnsigned(const CharT* text, CharT** end, int base) {
    using Limits = std::numeric_limits<Result>;
    Scanned<CharT> scan;
    if (!ScanWithEnd(text, end, base, scan))
        return 0;
    // The magnitude is checked before the sign is applied, so "-4294967296" saturates in 32 bits.
    if (scan.beyond64Bits || scan.magnitude > Limits::max()) {
        errno = ERANGE;
        return Limits::max();
    }
    Result value = static_cast<Result>(scan.magnitude);
    // Unsigned subtraction wraps in the width of Result: "-2" gives 0xFFFFFFFE in 32 bits.
    return scan.negative ? static_cast<Result>(Result{0} - value) : value;
}

}  // namespace

long long _strtoi64(const char* text, char** end, int base) { return ParseSigned<long long>(text, end, base); }

long long _wcstoi64(const wchar_t* text, wchar_t** end, int base) {
    return ParseSigned<long long>(text, end, base);
}

unsigned long long _strtoui64(const char* text, char** end, int base) {
    return ParseUnsigned<unsigned long long>(text, end, base);
}

unsigned long long _wcstoui64(const wchar_t* text, wchar_t** end, int base) {
    return ParseUnsigned<unsigned long long>(text, end, base);
}

int _wtoi(const wchar_t* text) { return ParseSigned<int, wchar_t>(text, nullptr, 10); }

long long _wtoi64(const wchar_t* text) { return ParseSigned<long long, wchar_t>(text, nullptr, 10); }

long long _atoi64(const char* text) { return ParseSigned<long long, char>(text, nullptr, 10); }

double _wtof(const wchar_t* text) {
    if (!text) {
        errno = EINVAL;
        return 0.0;
    }
    return std::wcstod(text, nullptr);
}

namespace platform {

LONG WinStrtol(const char* text, char** end, int base) { return ParseSigned<LONG>(text, end, base); }

LONG WinWcstol(const wchar_t* text, wchar_t** end, int base) { return ParseSigned<LONG>(text, end, base); }

ULONG WinStrtoul(const char* text, char** end, int base) { return ParseUnsigned<ULONG>(text, end, base); }

ULONG WinWcstoul(const wchar_t* text, wchar_t** end, int base) { return ParseUnsigned<ULONG>(text, end, base); }

}  // namespace platform
