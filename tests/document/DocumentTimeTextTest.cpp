// How the document shows times: the display mode and the texts of time stamps
// and spans, in absolute and relative display and for traces with relative
// time stamps.
#include <gtest/gtest.h>

#include "app/services/ProgramSettings.h"
#include "document/Document.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace document_time_text_test {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1'704'067'200 * kSecond;  // 2024-01-01 00:00:00 UTC
// Relative stamps count from this base. The raw case further down shows where it lies in UTC: kR
// plus 2 s prints as 12/31/79 23:00:02.000.
constexpr std::int64_t kR = DM::kRelativeTimeBase;

// Switches the program's time display mode and restores it.
class ScopedDisplayMode {
public:
    // The old mode is read in the initializer list, before the body overwrites it. The settings
    // belong to the one program instance, so a mode left set would leak into later tests.
    explicit ScopedDisplayMode(bool relative) : m_saved(Settings().IsRelativeTime()) {
        Settings().SetRelativeTime(relative);
    }
    // Runs at the end of each loop round, so the next case starts from the mode that was found.
    ~ScopedDisplayMode() { Settings().SetRelativeTime(m_saved); }
    ScopedDisplayMode(const ScopedDisplayMode&) = delete;
    ScopedDisplayMode& operator=(const ScopedDisplayMode&) = delete;

private:
    static vis::Settings& Settings() { return app::ProgramSettings::Instance()->GetVisSettings(); }
    bool m_saved;
};

// One setup of mode, kind of stamps and zero. Apply hands the last two to the document, while
// relativeMode goes to a ScopedDisplayMode, because the mode belongs to the program and not to a
// document.
struct Display {
    bool relativeMode;
    bool relativeStamps;
    // -1 stands for no zero. Any zero set in these cases is kStart.
    std::int64_t relZero;
};

// Gives the document one hour from kStart. The mode is not applied here, so callers set it
// themselves before they ask for texts.
void Apply(doc::Document& document, const Display& setup) {
    document.SetStartTime(kStart);
    document.SetEndTime(kStart + 3600 * kSecond);
    document.SetRelativeStamps(setup.relativeStamps);
    document.SetRelZeroTime(setup.relZero);
}

TEST(DocumentTimeText, RelativeDisplayIsTheModeOrStampsWithoutAZero) {
    struct Case {
        Display setup;
        bool relative;
    };
    // With absolute stamps the mode decides. Relative stamps without a zero have no date to show,
    // so they stay relative in absolute mode too; once a zero is set, the mode decides again.
    const Case cases[] = {
        {{false, false, -1}, false},
        {{true, false, -1}, true},
        {{false, true, -1}, true},  // whatever the mode
        {{false, true, kStart}, false},
        {{true, true, kStart}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setup.relativeMode << c.setup.relativeStamps << c.setup.relZero);
        ScopedDisplayMode mode(c.setup.relativeMode);
        doc::Document document;
        Apply(document, c.setup);
        EXPECT_EQ(document.IsRelativeDisplay(), c.relative);
    }
}

TEST(DocumentTimeText, StampsShowAsDistancesOrDatesByModeAndStamps) {
    // Dates are texts of local time, so without a fixed zone the expected texts would depend on
    // the machine.
    ScopedTimeZone zone("UTC");
    struct Case {
        const char* what;
        Display setup;
        std::int64_t time;
        // In these cases 0x01 rounds to the millisecond instead of cutting off: 1.9996 s reads
        // 01.999 without it and 02.000 with it. 0x10 leaves the date alone, which gives an empty
        // text for relative display.
        int flags;
        // Raw skips the step from base to zero. With the zero at kStart, kR plus 2 s reads as 2 s
        // after kStart, but raw it reads as 2 s after the base.
        bool raw;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"absolute", {false, false, -1}, kStart + 1500 * kMs, 0, false, L"01/01/24  00:00:01.500"},
        {"absolute, cut off", {false, false, -1}, kStart + 1999'600'000, 0, false, L"01/01/24  00:00:01.999"},
        {"absolute, rounded", {false, false, -1}, kStart + 1999'600'000, 0x01, false, L"01/01/24  00:00:02.000"},
        {"absolute, date only", {false, false, -1}, kStart, 0x10, false, L"01/01/24"},
        {"absolute, date only without date", {false, false, -1}, kStart, 0x18, false, L""},
        {"relative mode counts from the start", {true, false, -1}, kStart + 3723250 * kMs, 0, false,
         L"1:02:03.250"},
        {"relative mode, date only", {true, false, -1}, kStart, 0x10, false, L""},
        {"relative stamps count from their base", {false, true, -1}, kR + 90500 * kMs, 0, false, L"0:01:30.500"},
        {"relative stamps, their base is zero", {false, true, -1}, kR, 0, false, L"0:00:00.000"},
        {"relative stamps, their base is zero in relative mode", {true, true, -1}, kR, 0, false, L"0:00:00.000"},
        {"relative stamps, date only", {false, true, -1}, kR, 0x10, false, L""},
        {"relative stamps with a zero become dates", {false, true, kStart}, kR + 2 * kSecond, 0, false,
         L"01/01/24  00:00:02.000"},
        {"... unless raw", {false, true, kStart}, kR + 2 * kSecond, 0, true, L"12/31/79  23:00:02.000"},
        {"relative stamps with a zero in relative mode", {true, true, kStart}, kStart + 5 * kSecond, 0, false,
         L"0:00:05.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedDisplayMode mode(c.setup.relativeMode);
        doc::Document document;
        Apply(document, c.setup);
        EXPECT_EQ(document.Format(c.time, c.flags, c.raw), c.text);
    }
}

TEST(DocumentTimeText, SpansUseDaysFromOneDayOn) {
    ScopedDisplayMode mode(false);
    struct Case {
        std::int64_t duration;
        int flags;
        const wchar_t* text;
    };
    // A day less 1 ns is cut to 23:59:59.999, and rounds up to a full day in either direction of
    // sign. A day less 600 ms keeps its .400, since rounding goes to the millisecond and not to
    // the second.
    const Case cases[] = {
        {2 * 3600 * kSecond + 3250 * kMs, 0, L"2:00:03.250"},
        {3 * 86400 * kSecond, 0, L"3 day(s) 0:00:00.000"},
        {86400 * kSecond - 1, 0, L"23:59:59.999"},
        // Rounding up to a whole day shows the day instead of wrapping to 0 h.
        {86400 * kSecond - 1, 0x01, L"1 day(s) 0:00:00.000"},
        {-(86400 * kSecond - 1), 0x01, L"-1 day(s) 0:00:00.000"},
        {86400 * kSecond - 600 * kMs, 0x01, L"23:59:59.400"},
    };
    // One document without a start time serves all rows: a span is a plain length and needs no
    // reference point.
    doc::Document document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(document.FormatTimeSpan(c.duration, c.flags), c.text);
    }
}

}  // namespace

}  // namespace document_time_text_test
