// The settings container and its "misc" group: registry values, settings
// files, snapshots; and the answers of the shell while it has no frames or
// tool boxes.
#include <gtest/gtest.h>

#include <string>

#include "app/CChildFrame.h"
#include "datatypes/PluginContext.h"
#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "tests/app/ProgramProfile.h"
#include "views/COrvalenView.h"

namespace program_settings_test {

namespace {

// Each row starts from a new MiscSettings, writes three raw integers and loads them, so clamping
// is checked on the way in and not on the way out.
TEST(MiscSettings, RegistryValuesAreClampedToTheirRange) {
    struct Case {
        int largeIcons;
        int rightClick;
        int shade;
        std::int32_t expectedLargeIcons;
        std::int32_t expectedRightClick;
        bool expectedShade;
    };
    // The numbers lie on both sides of the range 0 to 1: large icons 5 loads as 1 and -1 as 0,
    // right click -3 as 0 and 2 as 1. The shade value is a flag, so 7 loads as true just as 1
    // does.
    const Case cases[] = {{5, -3, 7, 1, 0, true}, {0, 1, 0, 0, 1, false}, {-1, 2, 1, 0, 1, true}};
    for (const Case& c : cases) {
        CRegistryProfile profile = ProgramProfile();
        ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LargeIcons", c.largeIcons));
        ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"RightClickBehaviour", c.rightClick));
        ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"ShadeBetweenCursors", c.shade));
        MiscSettings misc;
        misc.LoadFromRegistry(profile);
        EXPECT_EQ(misc.largeIcons, c.expectedLargeIcons) << c.largeIcons;
        EXPECT_EQ(misc.rightClickBehaviour, c.expectedRightClick) << c.rightClick;
        EXPECT_EQ(misc.shadeBetweenCursors, c.expectedShade) << c.shade;
    }
}

TEST(MiscSettings, SavedValuesLoadBack) {
    CRegistryProfile profile = ProgramProfile();
    MiscSettings saved;
    saved.largeIcons = 1;
    saved.rightClickBehaviour = 1;
    saved.shadeBetweenCursors = true;
    saved.SaveToRegistry(profile);
    MiscSettings loaded;
    // Set to the opposite of the saved value, so the 1 expected below can only come from the
    // registry, whatever a new MiscSettings starts with.
    loaded.largeIcons = 0;
    loaded.LoadFromRegistry(profile);
    EXPECT_EQ(loaded.largeIcons, 1);
    EXPECT_EQ(loaded.rightClickBehaviour, 1);
    EXPECT_TRUE(loaded.shadeBetweenCursors);
}

DM::XmlString Parsed(const std::string& text) { return DM::XmlString::XmlStringFromText(text.c_str(), true); }

TEST(ProgramSettings, ASettingsFileReadsBackWhatWasWritten) {
    app::ProgramSettings written;
    written.GetMiscSettings().largeIcons = 1;
    written.GetMiscSettings().rightClickBehaviour = 1;
    written.GetMiscSettings().shadeBetweenCursors = true;
    written.GetVisSettings().SetCompactGraphView(true);
    DM::XmlString writer(true);
    written.WriteToFile(writer);
    // The groups in the order of their names.
    const std::string text = writer.GetText();
    // Stops here when the group is missing: npos is the largest size_t, so the order below means
    // something only for a position that was found.
    ASSERT_NE(text.find("<misc>"), std::string::npos) << text;
    EXPECT_LT(text.find("<misc>"), text.find("<vis>")) << text;
    // One XmlString serves both directions: it is reparsed after the writing and before
    // ReadFromFile gets it.
    writer.Reparse();

    app::ProgramSettings read;
    read.GetMiscSettings().largeIcons = 0;
    read.ReadFromFile(writer);
    EXPECT_EQ(read.GetMiscSettings().largeIcons, 1);
    EXPECT_EQ(read.GetMiscSettings().rightClickBehaviour, 1);
    EXPECT_TRUE(read.GetMiscSettings().shadeBetweenCursors);
    EXPECT_TRUE(read.GetVisSettings().GetCompactGraphView());
}

TEST(ProgramSettings, FileValuesAreClampedAndMissingGroupsKeepTheirValues) {
    struct Case {
        const char* text;
        std::int32_t rightClick;
        bool shade;
    };
    // By row: 2 is clamped to 1, and misc is found even behind vis; a file without misc changes
    // nothing; under another root element the 1 is not taken over, so right click stays 0; the
    // last row changes the shade flag alone.
    const Case cases[] = {
        {"<settings><vis /><misc><RightClickBehaviour>2</RightClickBehaviour></misc></settings>", 1, true},
        {"<settings><folder /></settings>", 0, true},
        {"<other><misc><RightClickBehaviour>1</RightClickBehaviour></misc></other>", 0, true},
        {"<settings><misc><ShadeBetweenCursors>0</ShadeBetweenCursors></misc></settings>", 0, false},
    };
    for (const Case& c : cases) {
        app::ProgramSettings settings;
        // Set before reading, so that true in the first three rows means a kept value. The first
        // row shows this holds for a single element missing inside a misc group that is present.
        settings.GetMiscSettings().shadeBetweenCursors = true;
        DM::XmlString reader = Parsed(c.text);
        settings.ReadFromFile(reader);
        EXPECT_EQ(settings.GetMiscSettings().rightClickBehaviour, c.rightClick) << c.text;
        EXPECT_EQ(settings.GetMiscSettings().shadeBetweenCursors, c.shade) << c.text;
    }
}

TEST(ProgramSettings, ASnapshotRestoresTheValues) {
    app::ProgramSettings live;
    live.GetMiscSettings().rightClickBehaviour = 1;
    live.GetVisSettings().SetCompactGraphView(true);
    app::ProgramSettings snapshot(live);
    live.ResetAll();
    // Proves that the reset changed the live values; otherwise the restore below could pass
    // without doing anything.
    EXPECT_EQ(live.GetMiscSettings().rightClickBehaviour, 0);
    EXPECT_FALSE(live.GetVisSettings().GetCompactGraphView());
    // The copy's groups are its own: writing it shows its values, not the live ones.
    DM::XmlString writer(false);
    snapshot.WriteToFile(writer);
    EXPECT_NE(writer.GetText().find("<RightClickBehaviour>1</RightClickBehaviour>"), std::string::npos);
    // Assignment copies back into a container that already has its groups. Live holds 0 and false
    // by now, so the 1 and true expected next must come from the snapshot.
    live = snapshot;
    EXPECT_EQ(live.GetMiscSettings().rightClickBehaviour, 1);
    EXPECT_TRUE(live.GetVisSettings().GetCompactGraphView());
}

TEST(ProgramSettings, TheProgramHasOneContainer) {
    app::ProgramSettings* settings = app::ProgramSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(app::ProgramSettings::Instance(), settings);
    // Expects the shared container still at its defaults. The tests above change only local
    // containers; one that changes this instance in the same process has to put the value back.
    EXPECT_EQ(settings->GetVisSettings().GetAutoFormat().GetBits(), AutoFormatFlags::GetDefault());
}

TEST(ShellAnswers, NoFramesAndNoToolBoxesYet) {
    for (int id : {2999, 3000, 3001, 3002, 3003, 3004, 3005, 3006})
        EXPECT_EQ(GetToolBox(id), nullptr) << id;
    EXPECT_EQ(ShowToolBox(nullptr, kFlagsToolBox, true), nullptr);
    // Returns nothing to compare: the check is that the call comes back with no tool box to
    // notify.
    NotifyToolBoxes(kSignalsToolBox, nullptr, false);
    EXPECT_EQ(GetActiveChildFrame(), nullptr);
    EXPECT_EQ(GetActiveOrvalenDoc(), nullptr);
    EXPECT_EQ(GetActiveOrvalenView(), nullptr);
    EXPECT_EQ(ReturnNull<CWnd>(), nullptr);
    // A new document takes its default marker style from the Properties box.
    auto* properties = dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox));
    // A dynamic_cast of a null pointer gives null, so without a Properties box the conditional
    // picks kNoMarkerStyle, which has to be 11.
    EXPECT_EQ(properties ? properties->GetDefaultMarkerStyle() : PluginContext::kNoMarkerStyle, 11);
}

}  // namespace

}  // namespace program_settings_test
