// CTimeStamp is a point in time with nanosecond resolution: whole seconds since
// 1970-01-01 00:00:00 UTC plus nanoseconds, with its text forms.
//
// Values built from dates, from the clock and from non-negative nanoseconds
// hold nanoseconds in 0..999,999,999; FromNanoseconds of a negative count
// truncates toward zero, so its nanoseconds lie in -999,999,999..0. Every
// operation works on the total or on the fields as stored, without normalising.
//
// Text patterns are the C runtime's wcsftime patterns (the locale's %x, %X and
// %p as this platform prints them) plus "%h" (total hours), "%s" (total
// seconds) and the sub-second digits "%ms", "%µs" and "%ns".
#pragma once

#include "platform/mfc/afx.h"

class CTimeStamp {
public:
    CTimeStamp() = default;

    static CTimeStamp FromCTime(const CTime& time);
    // ns since 1970, divided with truncation toward zero.
    static CTimeStamp FromNanoseconds(INT64 ns);
    // Local calendar fields; daylight saving is decided by the runtime. Fields out
    // of range raise a COleException with E_FAIL, a date the runtime cannot
    // represent (before 1970 or after the year 3000) one with E_INVALIDARG.
    // Nanoseconds outside 0..999,999,999 carry into the seconds.
    static CTimeStamp FromDateTime(int year, int month, int day, int hour, int minute, int second, INT32 nanoseconds);
    // The program clock.
    static CTimeStamp Now();

    // seconds × 10^9 + nanoseconds, wrapping around like the 64-bit arithmetic
    // it stands for when the value does not fit.
    INT64 ToNanoseconds() const;
    // The whole seconds; the nanoseconds are dropped.
    CTime ToCTime() const;

    __time64_t GetSeconds() const { return m_seconds; }
    INT32 GetNanoseconds() const { return m_nanoseconds; }

    bool operator<(const CTimeStamp& other) const;
    bool operator>(const CTimeStamp& other) const;

    // The distance between this value and referenceNs as text by the pattern,
    // with "-" in front when this value lies before the reference; a reference
    // of 0 gives the absolute time. With rounding, the distance is rounded to
    // the finest unit the pattern shows. utc selects UTC instead of local time.
    // An AM/PM designator in the text is moved to its end. Text longer than 127
    // characters comes back empty. A distance the runtime cannot convert (beyond
    // the year 3000) raises a COleException with E_INVALIDARG.
    CString Format(LPCWSTR pattern, INT64 referenceNs, bool rounding, bool utc) const;

    // A mask as long as a time formatted by the pattern that names the field at
    // each position, by letters[0..9]: year, month, day, hour (24-hour clock),
    // hour (12-hour clock, also total hours), minute, second (also total
    // seconds), millisecond, microsecond and nanosecond digit. Total seconds and
    // hours show as "[s]" and "[h]" (with those letters). Worked out by
    // formatting sample dates under the current locale; a failing sample raises
    // a COleException with E_INVALIDARG.
    static CString GetFormatLayout(LPCWSTR pattern, LPCWSTR letters);

    // Sets this value from a text typed by the pattern's layout. The date that
    // the text leaves out is this value's local date. Patterns with total hours
    // or seconds read a distance, signed, from baseNs. A text that does not fit
    // the layout, or a distance beyond 64 bits, leaves the value unchanged.
    // Date fields out of range raise as FromDateTime does.
    void Parse(const CString& text, LPCWSTR pattern, INT64 baseNs);

private:
    CTimeStamp(__time64_t seconds, INT32 nanoseconds) : m_seconds(seconds), m_nanoseconds(nanoseconds) {}

    __time64_t m_seconds = 0;  // C runtime time: seconds since 1970-01-01 00:00:00 UTC
    INT32 m_nanoseconds = 0;
};
