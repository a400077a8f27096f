// The document's time texts: the display mode and the formats of time stamps
// and spans.
#include "app/services/ProgramSettings.h"
#include "document/Document.h"
#include "foundation/TimeText.h"

namespace doc {
namespace {

vis::Settings& ViewSettings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

constexpr int kWithoutDateAndRelative = vis::Settings::kWithoutDate | vis::Settings::kTotalHours;

}  // namespace

bool Document::IsRelativeDisplay() const {
    return ViewSettings().IsRelativeTime() || (m_relativeStamps && m_relZeroTime == kNoRelZeroTime);
}

std::wstring Document::Format(std::int64_t time, int flags, bool raw) const {
    std::int64_t reference = 0;
    bool utc = true;
    if (m_relativeStamps && m_relZeroTime == kNoRelZeroTime) {
        flags |= kWithoutDateAndRelative;
        reference = kRelativeStampBase;
    } else if (ViewSettings().IsRelativeTime()) {
        flags |= kWithoutDateAndRelative;
        reference = m_startTime;
    } else {
        utc = false;
        if (m_relativeStamps && m_relZeroTime != kNoRelZeroTime && !raw)
            reference = kRelativeStampBase - m_relZeroTime;
    }
    if ((flags & vis::Settings::kDateOnly) && (flags & vis::Settings::kWithoutDate))
        return {};
    const std::wstring pattern = ViewSettings().GetTimeFormatPattern(flags);
    return FormatTimeNs(time, pattern.c_str(), reference, (flags & kRound) != 0, utc);
}

std::wstring Document::FormatTimeSpan(std::int64_t duration, int flags) const {
    const std::wstring pattern = ViewSettings().GetDurationPattern(flags & vis::Settings::kWithoutNanoseconds, duration);
    return FormatDuration(duration, pattern.c_str(), (flags & kRound) != 0);
}

}  // namespace doc
