// The TIME data type: duration texts in both forms, its "Format" group and
// its settings.
#include "datatypes/CTimePlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "datatypes/PluginContext.h"
#include "foundation/XmlString.h"

namespace time_plugin_test {

namespace {

using plugins::CTimePlugin;
using plugins::FormatDuration;

// All four are 32-bit, as a TIME sample is; kDay is 86,400,000, so 24 whole days still fit and 25
// do not.
constexpr std::int32_t kHour = 3'600'000, kMinute = 60'000, kSecond = 1000, kDay = 24 * kHour;

TEST(TimePlugin, DurationTexts) {
    struct Case {
        std::int32_t ms;
        std::wstring plain;
        std::wstring clock;
    };
    // Plain texts stay in milliseconds below one second of magnitude and turn to seconds with
    // three decimals from there: 3,723,004 ms is 3600 + 120 + 3 seconds and 4 ms. Clock texts gain
    // a day count only when it isn't zero, and one sign leads the whole text. The largest value is
    // 24 days (2,073,600 s) plus 73,883.647 s, which is 20:31:23.647.
    const Case cases[] = {
        {0, L"0 ms", L"00:00:00.000"},
        {999, L"999 ms", L"00:00:00.999"},
        {-999, L"-999 ms", L"-00:00:00.999"},
        {1000, L"1.000 s", L"00:00:01.000"},
        {-1500, L"-1.500 s", L"-00:00:01.500"},
        {kHour + 2 * kMinute + 3 * kSecond + 4, L"3723.004 s", L"01:02:03.004"},
        {kDay + kHour + kMinute + kSecond + 1, L"90061.001 s", L"1d 01:01:01.001"},
        {-61 * kSecond, L"-61.000 s", L"-00:01:01.000"},
        {std::numeric_limits<std::int32_t>::max(), L"2147483.647 s", L"24d 20:31:23.647"},
        // its magnitude does not fit in 32 bits
        {std::numeric_limits<std::int32_t>::min(), L"-2147483.648 s", L"-24d 20:31:23.648"},
    };
    PluginContext context;
    DataTypeViewSettings settings;
    context.UseViewSettings(settings);
    // Declared after the context and the settings, so it is destroyed before both.
    CTimePlugin plugin(&context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(FormatDuration(c.ms, false).GetString(), c.plain);
        EXPECT_EQ(FormatDuration(c.ms, true).GetString(), c.clock);
        // The block one byte past an aligned address, as a block's samples may lie.
        alignas(4) unsigned char bytes[1 + 2 * sizeof(std::int32_t)] = {};
        // The tested value is the second sample and 7 the first, so a wrong index or step through
        // the block shows up as a different text.
        const std::int32_t values[2] = {7, c.ms};
        // Copied as bytes, because writing through an int32 pointer to an odd address would be
        // undefined.
        std::memcpy(bytes + 1, values, sizeof values);
        const void* block = bytes + 1;
        plugin.GetClockFormatProperty()->SetValue(false);
        // The two flags are true here and false in the clock call below; the expected text depends
        // on the clock choice alone.
        EXPECT_EQ(plugin.FormatValue(block, 1, true, true, nullptr, nullptr).GetString(), c.plain);
        plugin.GetClockFormatProperty()->SetValue(true);
        EXPECT_EQ(plugin.FormatValue(block, 1, false, false, nullptr, nullptr).GetString(), c.clock);
    }
}

// Names come back in the group's order, so comparing two results checks the order too.
std::vector<std::wstring> Names(CPropertyGroup& group) {
    std::vector<std::wstring> names;
    // GetNextProperty moves pos on and leaves it null after the last property, hence no step in
    // the loop header.
    for (POSITION pos = group.GetHeadPosition(); pos != nullptr;)
        names.push_back(group.GetNextProperty(pos)->GetName().GetString());
    return names;
}

TEST(TimePlugin, TheFormatGroupHoldsOnlyTheClockChoice) {
    PluginContext context;
    DataTypeViewSettings settings;
    context.UseViewSettings(settings);
    CTimePlugin time(&context);
    plugins::CDintPlugin dint(&context);
    // Every other group is the DINT plug-in's.
    std::vector<std::wstring> timeGroups, dintGroups;
    for (POSITION pos = time.GetPropertyTree()->GetHeadPosition(); pos != nullptr;) {
        CPropertyGroup* group = time.GetPropertyTree()->GetNextGroup(pos);
        timeGroups.push_back(group->GetName().GetString());
        if (timeGroups.back() == L"Format")
            EXPECT_EQ(Names(*group), (std::vector<std::wstring>{L"HH:MM:SS"}));
        else
            EXPECT_EQ(Names(*group), Names(*dint.GetPropertyTree()->FindGroup(group->GetName())));
    }
    for (POSITION pos = dint.GetPropertyTree()->GetHeadPosition(); pos != nullptr;)
        dintGroups.push_back(dint.GetPropertyTree()->GetNextGroup(pos)->GetName().GetString());
    // The loop above walks only the TIME groups; comparing both lists also catches a DINT group
    // that TIME lacks, or a different order.
    EXPECT_EQ(timeGroups, dintGroups);
    EXPECT_FALSE(time.GetClockFormatProperty()->GetValue());
    // It still takes changes and brings itself up to date without its
    // number format.
    time.UpdateProperties();
    time.ResetAutoRange();
}

TEST(TimePlugin, SettingsCarryTheClockChoiceAndNoNumberFormat) {
    PluginContext context;
    DataTypeViewSettings settings;
    context.UseViewSettings(settings);
    CTimePlugin saved(&context);
    // The opposite of the initial false, so the 1 in the text must come from this change.
    saved.GetClockFormatProperty()->SetValue(true);
    DM::XmlString writer(false);
    // The caller opens and closes the enclosing element; SaveSettings writes its settings inside
    // it.
    writer.OpenElement("Plugin", true);
    saved.SaveSettings(writer);
    writer.CloseElement(true);
    const std::string text = writer.GetText();
    EXPECT_NE(text.find("<Format>1</Format>"), std::string::npos) << text;
    for (const char* absent : {"<NumSys>", "<Prefix>", "<Group>", "<Separator>"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    // The last record has no Format element, and the choice set before loading must survive it.
    for (const auto& [record, clock] : std::vector<std::pair<std::string, bool>>{
             {"<Plugin><Format>1</Format></Plugin>", true},
             {"<Plugin><Format>0</Format></Plugin>", false},
             {"<Plugin></Plugin>", true}}) {
        SCOPED_TRACE(record);
        CTimePlugin loaded(&context);
        // Starting from true, the 0 record has to change the value and the empty one has to leave
        // it alone.
        loaded.GetClockFormatProperty()->SetValue(true);
        DM::XmlString reader = DM::XmlString::XmlStringFromText(record.c_str(), true);
        reader.FindElement("Plugin", false, true);
        // The reader must stand inside Plugin before LoadSettings, matching how the settings were
        // saved.
        reader.EnterElement(reader, true);
        loaded.LoadSettings(reader);
        EXPECT_EQ(loaded.GetClockFormatProperty()->GetValue(), clock);
    }
}

}  // namespace

}  // namespace time_plugin_test
