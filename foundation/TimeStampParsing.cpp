// CTimeStamp::Parse: reads a time typed by the layout of a pattern.
#include "foundation/TimeStamp.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "foundation/TimePattern.h"
#include "foundation/TimeUnits.h"

namespace {

// The layout with one letter per field: "%Y-%m-%d %H:%M:%S.%ms%µs%ns" gives
// "Y-M-D H:m:s.n"; total seconds and hours show as 's' and 'H', and the
// designator of a 12-hour clock as 'A'.
struct ParseLayout {
    std::wstring fields;
    bool totalSeconds = false;
    bool totalHours = false;
};

// The locale's designators, as "%p" prints them before and after noon.
std::wstring LocaleDesignator(int hour) {
    std::tm fields{};
    fields.tm_hour = hour;
    return time_pattern::Designator(fields);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

bool IsDesignator(const std::wstring& text, const wchar_t* english, int hour) {
    const std::wstring local = LocaleDesignator(hour);
    return EqualNoCase(text, english) || (!local.empty() && EqualNoCase(text, local));
}

ParseLayout MakeParseLayout(LPCWSTR pattern) {
    CString mask = CTimeStamp::GetFormatLayout(pattern, L"YMDHHmsnnn");
    // The sub-second digits form one field.
    const int firstN = mask.Find(L'n');
    const int lastN = mask.ReverseFind(L'n');
    for (int i = firstN; i >= 0 && i <= lastN; ++i)
        mask.SetAt(i, L'n');
    mask.Trim();

    ParseLayout layout;
    for (int i = 0; i < mask.GetLength(); ++i)
        if (layout.fields.empty() || layout.fields.back() != mask[i])
            layout.fields += mask[i];

    const auto replaceAll = [&layout](const std::wstring& from, const std::wstring& to) {
        bool replaced = false;
        for (std::size_t at = 0; !from.empty() && (at = layout.fields.find(from, at)) != std::wstring::npos;
             at += to.size()) {
            layout.fields.replace(at, from.size(), to);
            replaced = true;
        }
        return replaced;
    };
    layout.totalSeconds = replaceAll(L"[s]", L"s");
    layout.totalHours = replaceAll(L"[H]", L"H");
    replaceAll(LocaleDesignator(4), L"A");
    replaceAll(L"AM", L"A");
    replaceAll(L"am", L"A");
    return layout;
}

// The fields read from a text; numbers saturate at 64 bits.
struct TypedFields {
    INT64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    INT64 nanoseconds = 0;
    std::wstring designator;
};

void StoreField(wchar_t layoutCharacter, const std::wstring& digits, TypedFields& typed) {
    const auto number = [&digits] { return _wcstoi64(digits.c_str(), nullptr, 10); };
    switch (layoutCharacter) {
    case L'Y': typed.year = number(); break;
    case L'M': typed.month = number(); break;
    case L'D': typed.day = number(); break;
    case L'H': typed.hour = number(); break;
    case L'm': typed.minute = number(); break;
    case L's': typed.second = number(); break;
    case L'n': {
        // Digits after the point: "5" is half a second; beyond nine digits they are cut.
        std::wstring nine = digits.substr(0, 9);
        nine.resize(9, L'0');
        typed.nanoseconds = _wcstoi64(nine.c_str(), nullptr, 10);
        break;
    }
    case L'A': typed.designator = digits; break;
    default: break;
    }
}

bool FitsLayout(wchar_t c, wchar_t layoutCharacter) {
    if (layoutCharacter == L'A')
        return std::iswalpha(static_cast<wint_t>(c)) != 0;
    return c >= L'0' && c <= L'9';
}

// Reads the text field by field along the layout; false when a character that
// ends a field is not found further on in the layout, or when no field is read.
bool ReadFields(const CString& text, const std::wstring& layout, TypedFields& typed, int& sign) {
    std::size_t p = 0;
    std::wstring field;
    bool read = false;  // a text without a single field is no time either
    const int length = text.GetLength();
    for (int i = 0; i <= length; ++i) {
        const bool atEnd = i == length;
        const wchar_t c = atEnd ? L'\0' : text[i];
        if (i == 0 && c == L'-') {
            sign = -1;
            continue;
        }
        const wchar_t layoutCharacter = p < layout.size() ? layout[p] : L'\0';
        if (!atEnd && FitsLayout(c, layoutCharacter)) {
            field += c;
            continue;
        }
        if (field.empty())
            continue;
        StoreField(layoutCharacter, field, typed);
        read = true;
        field.clear();
        if (atEnd)
            break;
        const std::size_t q = layout.find(c, p);
        if (q == std::wstring::npos)
            return false;
        p = q + 1;
    }
    return read;
}

// A 12-hour clock: 12 AM is midnight, 12 PM noon.
void ApplyDesignator(TypedFields& typed) {
    if (IsDesignator(typed.designator, L"PM", 22)) {
        if (typed.hour < 12)
            typed.hour += 12;
    } else if (IsDesignator(typed.designator, L"AM", 4)) {
        if (typed.hour == 12)
            typed.hour = 0;
    }
}

// ((H × 60 + M) × 60 + S) × 10^9 + ns, signed, plus base; false beyond 64 bits.
bool DistanceFromBase(const TypedFields& typed, bool totalHours, int sign, INT64 baseNs, INT64& result) {
    const INT64 hours = totalHours ? typed.hour : 0;
    const INT64 minutes = totalHours ? typed.minute : 0;
    INT64 t = 0;
    if (__builtin_mul_overflow(hours, 60, &t) || __builtin_add_overflow(t, minutes, &t) ||
        __builtin_mul_overflow(t, 60, &t) || __builtin_add_overflow(t, typed.second, &t) ||
        __builtin_mul_overflow(t, kNsPerSecond, &t) || __builtin_add_overflow(t, typed.nanoseconds, &t))
        return false;
    return !__builtin_mul_overflow(t, sign, &t) && !__builtin_add_overflow(t, baseNs, &result);
}

}  // namespace

void CTimeStamp::Parse(const CString& text, LPCWSTR pattern, INT64 baseNs) {
    const ParseLayout layout = MakeParseLayout(pattern);

    TypedFields typed;
    std::tm today{};
    if (_localtime64_s(&today, &m_seconds) == 0) {
        typed.year = today.tm_year + 1900;
        typed.month = today.tm_mon + 1;
        typed.day = today.tm_mday;
    }
    int sign = 1;
    if (!ReadFields(text, layout.fields, typed, sign))
        return;

    ApplyDesignator(typed);
    if (typed.year <= 99)
        typed.year += 2000;
    typed.year = std::clamp<INT64>(typed.year, 1970, 2115);
    typed.month = std::clamp<INT64>(typed.month, 1, 12);
    typed.day = std::clamp<INT64>(typed.day, 1, 31);
    typed.minute = std::clamp<INT64>(typed.minute, 0, 59);
    if (!layout.totalHours)
        typed.hour = std::clamp<INT64>(typed.hour, 0, 23);
    if (!layout.totalSeconds)
        typed.second = std::clamp<INT64>(typed.second, 0, 59);

    if (!layout.totalHours && !layout.totalSeconds) {
        *this = FromDateTime(static_cast<int>(typed.year), static_cast<int>(typed.month), static_cast<int>(typed.day),
                             static_cast<int>(typed.hour), static_cast<int>(typed.minute),
                             static_cast<int>(typed.second), static_cast<INT32>(typed.nanoseconds));
        return;
    }
    INT64 ns = 0;
    if (DistanceFromBase(typed, layout.totalHours, sign, baseNs, ns))
        *this = FromNanoseconds(ns);
}
