#include "foundation/TimeStamp.h"

#include <string>

#include "foundation/TimePattern.h"
#include "foundation/TimeUnits.h"

namespace {

// Rounds to the finest unit the pattern shows: the first rule that applies
// wins. Patterns with microseconds or nanoseconds but no milliseconds follow
// the rules as they stand (below half a second they round to the finer unit).
void RoundToShownUnit(time_pattern::Distance& distance, const time_pattern::Tokens& tokens) {
    using time_pattern::kNone;
    using time_pattern::RoundHalfUp;
    if (tokens.milliseconds == kNone && RoundHalfUp(distance, kNsPerSecond))
        return;
    if (tokens.microseconds == kNone && RoundHalfUp(distance, kNsPerMillisecond))
        return;
    if (tokens.nanoseconds == kNone)
        RoundHalfUp(distance, kNsPerMicrosecond);
}

// The sample times from which layouts are worked out (local time).
CString FormatSample(const CString& pattern, int year, int month, int day, int hour, int minute, int second,
                     INT32 nanoseconds) {
    return CTimeStamp::FromDateTime(year, month, day, hour, minute, second, nanoseconds).Format(pattern, 0, false, false);
}

}  // namespace

CTimeStamp CTimeStamp::FromCTime(const CTime& time) { return CTimeStamp(time.GetTime(), 0); }

CTimeStamp CTimeStamp::FromNanoseconds(INT64 ns) {
    return CTimeStamp(ns / kNsPerSecond, static_cast<INT32>(ns % kNsPerSecond));
}

CTimeStamp CTimeStamp::FromDateTime(int year, int month, int day, int hour, int minute, int second,
                                    INT32 nanoseconds) {
    // Unsigned comparisons make negative fields fail as well.
    if (year < 1970 || static_cast<unsigned>(month) - 1 > 11 || static_cast<unsigned>(day) - 1 > 30 ||
        static_cast<unsigned>(hour) > 23 || static_cast<unsigned>(minute) > 59 || static_cast<unsigned>(second) > 59)
        AfxThrowOleException(E_FAIL);
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    __time64_t seconds = _mktime64(&fields);
    if (seconds == -1)
        AfxThrowOleException(E_INVALIDARG);
    while (nanoseconds > 999999999) {
        nanoseconds -= static_cast<INT32>(kNsPerSecond);
        ++seconds;
    }
    while (nanoseconds < 0) {
        nanoseconds += static_cast<INT32>(kNsPerSecond);
        --seconds;
    }
    return CTimeStamp(seconds, nanoseconds);
}

CTimeStamp CTimeStamp::Now() { return FromNanoseconds(platform::ProgramClockNs()); }

INT64 CTimeStamp::ToNanoseconds() const {
    return static_cast<INT64>(static_cast<UINT64>(m_seconds) * static_cast<UINT64>(kNsPerSecond) +
                              static_cast<UINT64>(static_cast<INT64>(m_nanoseconds)));
}

CTime CTimeStamp::ToCTime() const { return CTime(m_seconds); }

bool CTimeStamp::operator<(const CTimeStamp& other) const {
    return m_seconds < other.m_seconds || (m_seconds == other.m_seconds && m_nanoseconds < other.m_nanoseconds);
}

bool CTimeStamp::operator>(const CTimeStamp& other) const {
    return m_seconds > other.m_seconds || (m_seconds == other.m_seconds && m_nanoseconds > other.m_nanoseconds);
}

CString CTimeStamp::Format(LPCWSTR pattern, INT64 referenceNs, bool rounding, bool utc) const {
    std::wstring text = pattern ? pattern : L"";
    const time_pattern::Tokens tokens = time_pattern::FindTokens(text, false);

    // 128 bits: the total of any stored value and its distance to any reference fit.
    const __int128 value = static_cast<__int128>(m_seconds) * kNsPerSecond + m_nanoseconds;
    const bool negative = value < referenceNs;
    const __int128 distanceNs = negative ? referenceNs - value : value - referenceNs;
    time_pattern::Distance distance;
    distance.seconds = static_cast<std::uint64_t>(distanceNs / kNsPerSecond);
    distance.nanoseconds = static_cast<std::uint32_t>(distanceNs % kNsPerSecond);
    if (rounding)
        RoundToShownUnit(distance, tokens);

    time_pattern::WriteSubsecondDigits(text, tokens, distance.nanoseconds);
    time_pattern::WriteTotals(text, tokens, distance.seconds);

    std::tm fields{};
    const CTime whole(distance.seconds > static_cast<std::uint64_t>(_MAX__TIME64_T)
                          ? -1
                          : static_cast<__time64_t>(distance.seconds));
    if (!(utc ? whole.GetGmtTm(&fields) : whole.GetLocalTm(&fields)))
        AfxThrowOleException(E_INVALIDARG);
    text = time_pattern::FormatCalendar(text, fields);
    time_pattern::MoveDesignatorToEnd(text, fields);
    if (negative)
        text.insert(text.begin(), L'-');
    return CString(text.c_str(), static_cast<int>(text.size()));
}

CString CTimeStamp::GetFormatLayout(LPCWSTR pattern, LPCWSTR letters) {
    if (!letters || std::wstring(letters).size() < 10)
        AfxThrowOleException(E_INVALIDARG);
    CString sample(pattern);
    sample.Replace(L"%s", (CString(L"[") + letters[6] + L"]").GetString());
    sample.Replace(L"%h", (CString(L"[") + letters[4] + L"]").GetString());

    // Sample A: every field has a digit of its own, except the 0s and 5s.
    CString mask = FormatSample(sample, 2000, 1, 3, 4, 55, 55, 777888999);
    const std::pair<wchar_t, wchar_t> fieldsOfA[] = {
        {L'2', letters[0]}, {L'0', L'?'},       {L'1', letters[1]}, {L'3', letters[2]}, {L'4', letters[3]},
        {L'5', L'?'},       {L'7', letters[7]}, {L'8', letters[8]}, {L'9', letters[9]},
    };
    for (const auto& [digit, letter] : fieldsOfA)
        mask.Replace(digit, letter);

    // Sample B tells the year, minute and second among the open positions.
    const CString b = FormatSample(sample, 1999, 1, 3, 4, 22, 55, 0);
    for (int i = 0; i < mask.GetLength(); ++i) {
        if (mask[i] != L'?')
            continue;
        if (i > b.GetLength())
            AfxThrowOleException(E_INVALIDARG);
        switch (b[i]) {
        case L'9': mask.SetAt(i, letters[0]); break;
        case L'2': mask.SetAt(i, letters[5]); break;
        case L'5': mask.SetAt(i, letters[6]); break;
        default: break;
        }
    }
    // The leading zeros still open belong to the field that follows them.
    for (int i = 0; i + 1 < mask.GetLength(); ++i)
        if (mask[i] == L'?')
            mask.SetAt(i, mask[i + 1]);

    // Sample C at 22 o'clock: without a '2' the hour is on a 12-hour clock.
    const CString c = FormatSample(sample, 1999, 1, 1, 22, 0, 0, 0);
    if (c.IsEmpty() || c.Find(L'2') < 0)
        mask.Replace(letters[3], letters[4]);
    return mask;
}
