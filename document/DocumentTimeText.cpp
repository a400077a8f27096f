// The document's time texts: the display mode and the formats of time stamps
// and spans.
#include "app/services/ProgramSettings.h"
#include "document/Document.h"
#include "foundation/TimePattern.h"
#include "foundation/TraceTime.h"
#include "foundation/TimeText.h"
#include "foundation/TimeUnits.h"

namespace doc {
namespace {

vis::Settings& ViewSettings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

constexpr int kWithoutDateAndRelative = vis::Settings::kWithoutDate | vis::Settings::kTotalHours;

// The finest unit in ns that a duration pattern shows: the one rounding goes to.
std::int64_t FinestUnit(const std::wstring& pattern) {
    const time_pattern::Tokens tokens = time_pattern::FindTokens(pattern, true);
    if (tokens.nanoseconds != time_pattern::kNone)
        return 1;
    if (tokens.microseconds != time_pattern::kNone)
        return kNsPerMicrosecond;
    if (tokens.milliseconds != time_pattern::kNone)
        return kNsPerMillisecond;
    return kNsPerSecond;
}

}  // namespace

bool Document::IsRelativeDisplay() const {
    return ViewSettings().IsRelativeTime() || (m_relativeStamps && m_relZeroTime == kNoRelZeroTime);
}

std::wstring Document::Format(std::int64_t time, int flags, bool raw) const {
    std::int64_t reference = 0;
    bool utc = true;
    if (m_relativeStamps && m_relZeroTime == kNoRelZeroTime) {
        flags |= kWithoutDateAndRelative;
        reference = DM::kRelativeTimeBase;
    } else if (ViewSettings().IsRelativeTime()) {
        flags |= kWithoutDateAndRelative;
        reference = m_startTime;
    } else {
        utc = false;
        if (m_relativeStamps && m_relZeroTime != kNoRelZeroTime && !raw)
            reference = DM::kRelativeTimeBase - m_relZeroTime;
    }
    if ((flags & vis::Settings::kDateOnly) && (flags & vis::Settings::kWithoutDate))
        return {};
    const std::wstring pattern = ViewSettings().GetTimeFormatPattern(flags);
    return FormatTimeNs(time, pattern.c_str(), reference, (flags & kRound) != 0, utc);
}

std::wstring Document::FormatTimeSpan(std::int64_t duration, int flags) const {
    const int patternFlags = flags & vis::Settings::kWithoutNanoseconds;
    const bool round = (flags & kRound) != 0;
    std::wstring pattern = ViewSettings().GetDurationPattern(patternFlags, duration);
    // A span just below a day that rounds up to a whole day needs the
    // pattern with days, or its hours would wrap to 0.
    const std::uint64_t magnitude =
        duration < 0 ? 0 - static_cast<std::uint64_t>(duration) : static_cast<std::uint64_t>(duration);
    constexpr auto kDayMagnitude = static_cast<std::uint64_t>(kNsPerDay);
    if (round && magnitude < kDayMagnitude && magnitude + FinestUnit(pattern) / 2 >= kDayMagnitude)
        pattern = ViewSettings().GetDurationPattern(patternFlags, kNsPerDay);
    return FormatDuration(duration, pattern.c_str(), round);
}

}  // namespace doc
