// vis::TimeFormatter is how the views get a document's time range and turn
// its time stamps and spans into text. The document's data part implements it
// (doc::Document); it sits here, below the views, for that reason.
//
// The order of the virtual operations is part of the interface and never
// changes. Times are ns since 1970-01-01 00:00:00 UTC.
#pragma once

#include <cstdint>
#include <string>

namespace vis {

class TimeFormatter {
public:
    virtual ~TimeFormatter() = default;

    virtual std::int64_t GetStartTime() const = 0;
    virtual std::int64_t GetEndTime() const = 0;
    // The absolute time that a relative time stamp 0 stands for; -1 = none.
    virtual std::int64_t GetRelZeroTime() const = 0;
    // Whether times are shown as distances rather than as dates and clock times.
    virtual bool IsRelativeDisplay() const = 0;
    // Whether the signals carry relative time stamps.
    virtual bool HasRelativeTimes() const = 0;
    // The text of time by the current time format. flags are those of
    // vis::Settings::GetTimeFormatPattern (0x02 .. 0x20) plus 0x01: round to
    // the last shown digit instead of cutting off. raw: time is a stamp as
    // stored, which the relative-zero time must not move.
    virtual std::wstring Format(std::int64_t time, int flags, bool raw) const = 0;
};

}  // namespace vis
