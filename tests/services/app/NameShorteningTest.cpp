// Shortening of signal names: the cut at the separator, the JSON form of the
// rule and the fit to a width.
#include "services/app/NameShortening.h"

#include <gtest/gtest.h>

#include "tests/support/RecordingRenderer.h"

namespace name_shortening_test {

namespace {

using vis::NameShortening;

// Checks the shortening of signal names in the order a view uses it: the cut at the separator, the
// rule's text form, then the fit to a pixel width. The first two tests are table driven and build
// a fresh rule per case, so a case sees the defaults plus what it sets itself. The last one sends
// a rule through the whole path with a renderer that measures text.
TEST(NameShortening, CutsAtTheSeparatorAsTheModeSays) {
    struct Case {
        const wchar_t* name;
        bool split;
        int mode;
        const wchar_t* shortened;
    };
    // A separator at the edge leaves an empty part, and the result is then empty: there is no
    // fallback to the whole name.
    const Case cases[] = {
        {L"Plant_Pump_Speed", true, 0, L"Speed"},
        {L"Plant_Pump_Speed", true, 1, L"Plant"},
        {L"Plant_Pump_Speed", true, 7, L"Speed"},  // every mode but 1 keeps the last part
        {L"Plant_Pump_Speed", false, 1, L"Plant_Pump_Speed"},
        {L"Speed", true, 0, L"Speed"},
        {L"Speed", true, 1, L"Speed"},
        {L"Speed_", true, 0, L""},
        {L"_Speed", true, 1, L""},
    };
    for (const Case& c : cases) {
        NameShortening rule;
        rule.split = c.split;
        rule.mode = c.mode;
        EXPECT_EQ(vis::ApplyNameShortening(c.name, rule), c.shortened) << c.name << " mode " << c.mode;
    }
}

TEST(NameShortening, JsonFormRoundTripsAndChangesOnlyTheMembersGiven) {
    const NameShortening defaults;
    EXPECT_EQ(defaults.ToJson(), R"({"Split":0,"Char":95,"Mode":0,"Ellipsize":1})");
    NameShortening other;
    other.split = true;
    other.separator = L'.';
    other.mode = 1;
    other.ellipsize = false;
    NameShortening read;
    // All four members of the other rule differ from the defaults, so one that is not written or
    // read shows up here.
    read.FromJson(other.ToJson());
    EXPECT_EQ(read, other);
    // Reading the defaults over a changed rule proves that zeros are applied too.
    read.FromJson(defaults.ToJson());
    EXPECT_EQ(read, defaults);

    struct Case {
        const char* json;
        NameShortening expected;
    };
    NameShortening modeOnly;
    modeOnly.mode = 1;
    // 65601 - 65536 = 65, the code of 'A'.
    NameShortening charLow16;
    charLow16.separator = L'A';
    const Case cases[] = {
        {R"({"Mode":1})", modeOnly},
        {R"({"Char":65601})", charLow16},  // 0x10041: the low 16 bits
        {R"({"Split":"yes","Mode":1.5})", defaults},  // members that are no integers are left alone
        {"not json", defaults},
        {"", defaults},
        {"[1,2]", defaults},
        {R"({"Split":1)", defaults},
    };
    for (const Case& c : cases) {
        NameShortening rule;
        rule.FromJson(c.json);
        EXPECT_EQ(rule, c.expected) << c.json;
    }
}

TEST(NameShortening, FitsTheCutNameToTheWidthAtTheRuleEnd) {
    // The recording renderer's normal font is 8 pixels a character.
    test::RecordingRenderer renderer;
    NameShortening rule;
    rule.split = true;
    EXPECT_EQ(vis::ShortenSignalNameW(L"Plant_Pump_Speedometer", &renderer, nullptr, 1000, rule), L"Speedometer");
    // 48 / 8 = 6 characters: three letters and three dots.
    EXPECT_EQ(vis::ShortenSignalNameW(L"Plant_Pump_Speedometer", &renderer, nullptr, 48, rule), L"Spe...");
    rule.ellipsize = false;
    // Without ellipsize the dots go in front and the end of the name stays.
    EXPECT_EQ(vis::ShortenSignalNameW(L"Plant_Pump_Speedometer", &renderer, nullptr, 48, rule), L"...ter");
    // Without a renderer the width of 8 has no effect; only the cut applies.
    EXPECT_EQ(vis::ShortenSignalNameW(L"Plant_Pump_Speedometer", nullptr, nullptr, 8, rule), L"Speedometer");
}

}  // namespace

}  // namespace name_shortening_test
