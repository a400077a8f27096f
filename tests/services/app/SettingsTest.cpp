// The view settings: their keys through the registry and XML records, the
// time-format patterns and the header labels.
#include "services/app/Settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"
#include "platform/win32/registry.h"

namespace settings_test {

namespace {

using vis::NameShortening;
using vis::Settings;

// Drives the view settings through their two stores, the registry and an XML record, and then
// through what is derived from them: time patterns, durations, resolution and header labels. The
// registry tests share a fixture that empties the store first, since values written by one test
// would be loaded by the next. The stores hold a single time format, from which the formats of the
// absolute and the relative mode are worked out on loading. The pattern and label tests need no
// store and set the values directly.
constexpr wchar_t kSection[] = L"Settings";

class ViewSettings : public ::testing::Test {
protected:
    // Both names are set before the delete because together they form the path below Software that
    // the profile uses; the deleted path has to match them.
    void SetUp() override {
        m_profile.SetApplicationName(L"Orvalen viewer");
        m_profile.SetRegistryKey(L"Vantreol");
        // Every test starts from an empty store: the registry outlives a test
        // when the whole program runs in one process.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Orvalen viewer");
    }
    CRegistryProfile m_profile;
};

TEST_F(ViewSettings, RegistryValuesAreClampedAndTheModesDerivedFromTheFormat) {
    struct Case {
        int timeFormat;
        int expectedFormat;
        int absolute, relative;  // the stored format of each mode
        bool relativeShown;
    };
    // Formats 0 to 7 are absolute and 8 to 15 relative. The stored number is clamped first, then
    // the mode that is not shown gets the format with the same two low bits: 20 becomes 15, whose
    // absolute partner is 15 & 3 = 3, and 7 gives the relative format 8 + 3 = 11.
    const Case cases[] = {
        {20, 15, 3, 15, true}, {-4, 0, 0, 8, false}, {2, 2, 2, 10, false}, {9, 9, 1, 9, true}, {7, 7, 7, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeFormat);
        m_profile.WriteProfileInt(kSection, L"TimeFormat", c.timeFormat);
        Settings settings;
        settings.LoadFromRegistry(m_profile);
        EXPECT_EQ(settings.GetTimeFormat(), c.expectedFormat);
        EXPECT_EQ(settings.GetStoredFormat(false), c.absolute);
        EXPECT_EQ(settings.GetStoredFormat(true), c.relative);
        EXPECT_EQ(settings.IsRelativeTime(), c.relativeShown);
    }

    // The primary header text ends at 3, one below the secondary one, which also accepts 4 for no
    // text.
    m_profile.WriteProfileInt(kSection, L"PrimaryHdrText", 9);
    m_profile.WriteProfileInt(kSection, L"SecondaryHdrText", -1);
    m_profile.WriteProfileInt(kSection, L"AutoFormat", 0x10F);
    // A switch stored as a number other than 0 or 1 still reads as on.
    m_profile.WriteProfileInt(kSection, L"UnitBar", 5);
    Settings settings;
    settings.LoadFromRegistry(m_profile);
    EXPECT_EQ(settings.GetPrimaryHdrText(), 3);
    EXPECT_EQ(settings.GetSecondaryHdrText(), 0);
    EXPECT_EQ(settings.GetAutoFormat().GetBits(), 0x0F);  // the low 8 bits
    EXPECT_TRUE(settings.GetUnitBar());
}

TEST_F(ViewSettings, MissingRegistryValuesKeepTheCurrentSettings) {
    // The values set here differ from the defaults, so a load that fell back to defaults for
    // absent entries would fail the checks below.
    Settings settings;
    settings.SetTimeFormat(6);
    settings.SetSecondaryHdrText(4);
    settings.SetLastSampleBar(false);
    settings.SetCompactGraphView(true);
    NameShortening rule;
    rule.split = true;
    rule.separator = L'.';
    settings.SetNameShortening(rule);
    settings.LoadFromRegistry(m_profile);  // nothing stored yet
    EXPECT_EQ(settings.GetTimeFormat(), 6);
    EXPECT_EQ(settings.GetSecondaryHdrText(), 4);
    EXPECT_FALSE(settings.GetLastSampleBar());
    EXPECT_TRUE(settings.GetCompactGraphView());
    EXPECT_EQ(settings.GetNameShortening(), rule);
}

TEST_F(ViewSettings, EveryKeyRoundTripsThroughTheRegistry) {
    // The symbol rule is changed while the name rule keeps its defaults, so mixing up the two keys
    // would be noticed. Format 13 is a relative one, which also checks that the mode comes back
    // without a key of its own.
    Settings saved;
    saved.SetTimeFormat(13);
    saved.SetPrimaryHdrText(2);
    saved.SetSecondaryHdrText(3);
    NameShortening symbol;
    symbol.split = true;
    symbol.separator = L'.';
    symbol.mode = NameShortening::kKeepBeforeFirst;
    symbol.ellipsize = false;
    saved.SetSymbolShortening(symbol);
    saved.SetAutoFormat(AutoFormatFlags(0x0B));
    saved.SetLabelBar(1);
    saved.SetRedCurSampleBar(false);
    saved.SetBlueCurSampleBar(false);
    saved.SetLastSampleBar(false);
    saved.SetCurveColorValues(true);
    saved.SetCompactGraphView(true);
    saved.SetUnitBar(true);
    saved.SaveToRegistry(m_profile);

    // A rule is stored as one JSON string, with the separator as its character code: 95 is '_' and
    // 46 is '.'.
    EXPECT_EQ(std::wstring(m_profile.GetProfileString(kSection, L"NameShortening").GetString()),
              L"{\"Split\":0,\"Char\":95,\"Mode\":0,\"Ellipsize\":1}");
    EXPECT_EQ(std::wstring(m_profile.GetProfileString(kSection, L"SymbolShortening").GetString()),
              L"{\"Split\":1,\"Char\":46,\"Mode\":1,\"Ellipsize\":0}");

    // A second object starts from the defaults, so what it holds besides them can only come from
    // the registry.
    Settings loaded;
    loaded.LoadFromRegistry(m_profile);
    EXPECT_EQ(loaded.GetTimeFormat(), 13);
    EXPECT_TRUE(loaded.IsRelativeTime());
    EXPECT_EQ(loaded.GetPrimaryHdrText(), 2);
    EXPECT_EQ(loaded.GetSecondaryHdrText(), 3);
    EXPECT_EQ(loaded.GetSymbolShortening(), symbol);
    EXPECT_EQ(loaded.GetNameShortening(), NameShortening{});
    EXPECT_EQ(loaded.GetAutoFormat().GetBits(), 0x0B);
    EXPECT_EQ(loaded.GetLabelBar(), 1);
    EXPECT_FALSE(loaded.GetRedCurSampleBar());
    EXPECT_FALSE(loaded.GetBlueCurSampleBar());
    EXPECT_FALSE(loaded.GetLastSampleBar());
    EXPECT_TRUE(loaded.GetCurveColorValues());
    EXPECT_TRUE(loaded.GetCompactGraphView());
    EXPECT_TRUE(loaded.GetUnitBar());

    // Reset goes back to the built-in defaults, not to the stored values: format 1 with its
    // relative partner 8 + 1 = 9.
    loaded.Reset();
    EXPECT_EQ(loaded.GetTimeFormat(), 1);
    EXPECT_EQ(loaded.GetStoredFormat(true), 9);
    EXPECT_EQ(loaded.GetAutoFormat().GetBits(), 7);
    EXPECT_EQ(loaded.GetSampleBarRowCount(), 3);
}

TEST(ViewSettingsRecord, WritesEveryKeyInOrderAndReadsItBack) {
    Settings saved;
    saved.SetTimeFormat(10);
    saved.SetUnitBar(true);
    DM::XmlString writer(false);
    saved.WriteToFile(writer);
    // The whole text is compared, so the order of the elements, the tabs and the line breaks are
    // fixed as well. Only the time format and the unit bar were set, so the other lines show the
    // default values.
    EXPECT_EQ(writer.GetText(),
              "\n<vis>\n"
              "\t<TimeFormat>10</TimeFormat>\n"
              "\t<PrimaryHdrText>0</PrimaryHdrText>\n"
              "\t<SecondaryHdrText>1</SecondaryHdrText>\n"
              "\t<SymbolShortening>{\"Split\":0,\"Char\":95,\"Mode\":0,\"Ellipsize\":1}</SymbolShortening>\n"
              "\t<NameShortening>{\"Split\":0,\"Char\":95,\"Mode\":0,\"Ellipsize\":1}</NameShortening>\n"
              "\t<AutoFormat>7</AutoFormat>\n"
              "\t<LabelBar>0</LabelBar>\n"
              "\t<RedCurSampleBar>1</RedCurSampleBar>\n"
              "\t<BlueCurSampleBar>1</BlueCurSampleBar>\n"
              "\t<LastSampleBar>1</LastSampleBar>\n"
              "\t<CurveColorValues>0</CurveColorValues>\n"
              "\t<CompactGraphView>0</CompactGraphView>\n"
              "\t<UnitBar>1</UnitBar>\n"
              "</vis>");

    // The same object serves as writer and reader; the text it has collected is parsed again
    // before an element is searched in it.
    writer.Reparse();
    ASSERT_TRUE(writer.FindElement("vis", false, true));
    DM::XmlString group = writer.GetElement(true);
    Settings loaded;
    loaded.ReadFromFile(group);
    // The error count stays at zero only when no element is missed, so a key that is written but
    // read under another name would show here.
    EXPECT_EQ(group.GetErrorCount(), 0u);
    EXPECT_EQ(loaded.GetTimeFormat(), 10);
    EXPECT_TRUE(loaded.IsRelativeTime());
    // The record holds just the one format, so the absolute one is derived while reading: 10 & 3 =
    // 2.
    EXPECT_EQ(loaded.GetStoredFormat(false), 2);
    EXPECT_TRUE(loaded.GetUnitBar());
}

TEST(ViewSettingsRecord, AMissingElementKeepsItsValueAndCountsOneError) {
    // The elements stand in another order than the one WriteToFile uses, and UnitBar is left out.
    // Reading therefore has to find each element by its name and not by its position.
    DM::XmlString root = DM::XmlString::XmlStringFromText(
        "<vis><TimeFormat>99</TimeFormat><SecondaryHdrText>-3</SecondaryHdrText>"
        "<AutoFormat>263</AutoFormat><RedCurSampleBar>7</RedCurSampleBar>"
        "<SymbolShortening>{\"Mode\":1}</SymbolShortening><NameShortening>not json</NameShortening>"
        "<PrimaryHdrText>2</PrimaryHdrText><LabelBar>1</LabelBar><BlueCurSampleBar>0</BlueCurSampleBar>"
        "<LastSampleBar>0</LastSampleBar><CurveColorValues>1</CurveColorValues>"
        "<CompactGraphView>1</CompactGraphView></vis>",
        true);
    ASSERT_TRUE(root.FindElement("vis", false, true));
    DM::XmlString group = root.GetElement(true);
    Settings settings;
    // Set before the read, so that the missing element has a value to keep.
    settings.SetUnitBar(true);
    settings.ReadFromFile(group);
    // Only the absent element counts. The numbers out of range and the text that is not JSON are
    // present, so they add no error.
    EXPECT_EQ(group.GetErrorCount(), 1u);
    EXPECT_TRUE(settings.GetUnitBar());                    // its element is missing
    EXPECT_EQ(settings.GetTimeFormat(), 15);               // clamped
    EXPECT_EQ(settings.GetSecondaryHdrText(), 0);          // clamped
    EXPECT_EQ(settings.GetAutoFormat().GetBits(), 7);      // 263 & 0xFF
    // 7 reads as true, as in the registry form.
    EXPECT_TRUE(settings.GetRedCurSampleBar());
    EXPECT_EQ(settings.GetSymbolShortening().mode, 1);     // only the mode changed
    EXPECT_EQ(settings.GetSymbolShortening().separator, L'_');
    EXPECT_EQ(settings.GetNameShortening(), NameShortening{});  // not JSON: unchanged
    EXPECT_TRUE(settings.GetCompactGraphView());
    EXPECT_FALSE(settings.GetLastSampleBar());
}

TEST(ViewSettingsPatterns, FlagsPickThePatternOfTheCurrentFormat) {
    struct Case {
        int format;
        int flags;
        const wchar_t* pattern;
    };
    // A format is a group times 4 plus a precision. The groups are date with time, time of day,
    // total hours and plain seconds; the precision runs from whole seconds to nanoseconds. The
    // flags move the format within this grid for one call: format 3 without its date becomes 7,
    // and without nanoseconds 6. When both date flags are given, the date alone wins. Total hours
    // moves 1 to 9 and 6 to 10 but leaves the seconds format 13 as it is.
    const Case cases[] = {
        {1, 0, L"%x  %X.%ms"},
        {3, Settings::kWithoutDate | Settings::kWithoutNanoseconds, L"%X.%ms%\u00b5s"},
        {3, Settings::kWithoutNanoseconds, L"%x  %X.%ms%\u00b5s"},
        {1, Settings::kDateOnly | Settings::kWithoutDate, L"%x"},
        {0, Settings::kFinestPrecision, L"%x  %X.%ms%\u00b5s%ns"},
        {5, Settings::kFinestPrecision, L"%X.%ms%\u00b5s%ns"},
        {9, Settings::kFinestPrecision, L"%h:%M:%S.%ms%\u00b5s%ns"},
        {12, Settings::kFinestPrecision | Settings::kWithoutNanoseconds, L"%s.%ms%\u00b5s%ns"},  // finest last
        {1, Settings::kTotalHours, L"%h:%M:%S.%ms"},
        {6, Settings::kTotalHours, L"%h:%M:%S.%ms%\u00b5s"},
        {13, Settings::kTotalHours, L"%s.%ms"},
        {2, Settings::kWithoutDate | Settings::kTotalHours, L"%h:%M:%S.%ms%\u00b5s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " flags " << c.flags);
        // Each case sets the format anew, because the flags are passed with the call and the
        // format is the only state behind it.
        Settings settings;
        settings.SetTimeFormat(c.format);
        EXPECT_EQ(settings.GetTimeFormatPattern(c.flags), c.pattern);
    }
    Settings settings;
    // This call takes the format as an argument and ignores the current one. It accepts the
    // relative formats up to 15 as well; an index outside 0 to 15 gives an empty pattern.
    EXPECT_EQ(settings.GetAbsoluteTimePattern(0), L"%x  %X");
    EXPECT_EQ(settings.GetAbsoluteTimePattern(15), L"%s.%ms%\u00b5s%ns");
    EXPECT_EQ(settings.GetAbsoluteTimePattern(16), L"");
    EXPECT_EQ(settings.GetAbsoluteTimePattern(-1), L"");
}

TEST(ViewSettingsPatterns, DurationsUseDaysOnlyForSpansOfADayOrMore) {
    // One hour in nanoseconds: 3600 s times 1,000,000,000.
    constexpr std::int64_t kHour = 3'600'000'000'000;
    struct Case {
        int format;
        int flags;
        std::optional<std::int64_t> span;
        const wchar_t* pattern;
    };
    // Formats with a date or a time of day have no meaning for a duration, so 1 and 5 both turn
    // into hours, minutes and seconds. The 72 hour span is three days and gets the day part, 2
    // hours do not, and an unknown span is treated like a long one. Format 10 keeps its total
    // hours even at 72 hours, and format 15 keeps its seconds.
    const Case cases[] = {
        {1, 0, 2 * kHour, L"%H:%M:%S.%ms"},
        {1, 0, 72 * kHour, L"%D day(s) %H:%M:%S.%ms"},
        {1, 0, std::nullopt, L"%D day(s) %H:%M:%S.%ms"},
        {5, 0, 72 * kHour, L"%D day(s) %H:%M:%S.%ms"},
        {5, 0, 2 * kHour, L"%H:%M:%S.%ms"},
        {3, Settings::kWithoutNanoseconds, 2 * kHour, L"%H:%M:%S.%ms%\u00b5s"},
        {10, 0, 72 * kHour, L"%h:%M:%S.%ms%\u00b5s"},
        {15, Settings::kWithoutNanoseconds, std::nullopt, L"%s.%ms%\u00b5s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        Settings settings;
        settings.SetTimeFormat(c.format);
        EXPECT_EQ(settings.GetDurationPattern(c.flags, c.span), c.pattern);
    }
}

TEST(ViewSettingsPatterns, SwitchingTheModeKeepsEachModesFormat) {
    Settings settings;
    // Setting 2 also prepares the relative partner 8 + 2 = 10, which the switch below then shows.
    settings.SetTimeFormat(2);
    settings.SetRelativeTime(true);
    EXPECT_EQ(settings.GetTimeFormat(), 10);
    EXPECT_EQ(settings.GetTimeFormatPattern(0), L"%h:%M:%S.%ms%\u00b5s");
    // Switching back takes the kept absolute format, so the round trip loses nothing.
    settings.SetRelativeTime(false);
    EXPECT_EQ(settings.GetTimeFormat(), 2);
    EXPECT_FALSE(settings.IsRelativeTime());
}

TEST(ViewSettingsPatterns, TimeResolutionFollowsThePrecision) {
    // The next double after 1. Multiplied by a power of two it gives the next double after that
    // power, without rounding.
    const double justAbove = 1.0 + 0x1p-52;
    // The low two bits of these formats are 0, 1, 2 and 3, and each step raises the exponent by
    // 10: -23, -13, -3 and 7.
    const std::pair<int, double> cases[] = {
        {0, 0x1p-23 * justAbove}, {5, 0x1p-13 * justAbove}, {10, 0x1p-3 * justAbove}, {15, 0x1p7 * justAbove}};
    for (const auto& [format, resolution] : cases) {
        Settings settings;
        settings.SetTimeFormat(format);
        EXPECT_EQ(settings.GetTimeResolution(), resolution) << format;
        // The quotient is the bare power of two, so the resolution has to lie strictly above it
        // and not on it.
        EXPECT_GT(settings.GetTimeResolution(), resolution / justAbove);
    }
}

// A signal reduced to the four texts a header can show. It has no base class, so the label
// functions use it through these member functions alone. The symbol contains '_' and the name
// contains '.', so each rule can cut only its own text.
struct FakeSignal {
    std::wstring GetSymbol() const { return L"Plant_Pump_Speed"; }
    std::wstring GetName() const { return L"DB1.DBW4"; }
    std::wstring GetComment() const { return L"speed of the pump"; }
    std::wstring GetSourceName() const { return L"PLC 1"; }
};

TEST(ViewSettingsLabels, HeaderKindsPickTextAndRule) {
    NameShortening symbolRule;
    symbolRule.split = true;
    NameShortening nameRule;
    nameRule.split = true;
    nameRule.separator = L'.';
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"Plant_Pump_Speed"}, {1, L"DB1.DBW4"}, {2, L"speed of the pump"}, {3, L"PLC 1"}, {4, L""}};
    for (const auto& [kind, text] : cases) {
        Settings settings;
        settings.SetSymbolShortening(symbolRule);
        settings.SetNameShortening(nameRule);
        // The first line stays at the symbol while the second runs through the kinds, so a mix-up
        // of the two lines would show.
        settings.SetPrimaryHdrText(0);
        settings.SetSecondaryHdrText(kind);  // only the second line offers "(none)"
        const Settings::TextAndRule label = settings.GetHeaderTextAndRule(FakeSignal{}, false);
        EXPECT_EQ(label.text, text) << kind;
        // Only the symbol and the name have rules of their own; the other kinds get the default
        // rule, which does not split.
        EXPECT_EQ(label.rule, kind == 0 ? symbolRule : kind == 1 ? nameRule : NameShortening{}) << kind;
        // The full text comes back here: choosing the text does not shorten it.
        EXPECT_EQ(settings.GetHeaderText(FakeSignal{}, true), L"Plant_Pump_Speed") << kind;
    }
    // Default header texts: the first line shows the symbol, the second the name. With no renderer
    // the width of 0 is not applied and only the cut at the separator remains.
    Settings settings;
    settings.SetSymbolShortening(symbolRule);
    settings.SetNameShortening(nameRule);
    EXPECT_EQ(std::wstring(settings.GetShortSymbolicName(FakeSignal{}, nullptr, 0).GetString()), L"Speed");
    EXPECT_EQ(settings.GetShortTechnicalNameW(FakeSignal{}, nullptr, nullptr, 0), L"DBW4");
    // The second line defaults to kind 1, so this takes the name and its rule: "DB1.DBW4" cut at
    // the point.
    EXPECT_EQ(std::wstring(settings.GetShortHeaderText(FakeSignal{}, false, nullptr, 0).GetString()), L"DBW4");
}

}  // namespace

}  // namespace settings_test
