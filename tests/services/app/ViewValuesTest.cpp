// The view values of the section "Settings": the three "Align at" switches in
// one number and the custom colours from at most 64 bytes.
#include <gtest/gtest.h>

#include <vector>

#include "controls/CColorChooser.h"
#include "platform/mfc/registry_profile.h"
#include "services/app/ViewValues.h"
#include "tests/app/ProgramProfile.h"

namespace view_values_test {

namespace {

// Loads and saves the view values that share the registry section with the settings. Each test
// prepares the stored entries, loads them into a new ViewValues and checks the members. The custom
// colours are the exception: loading writes them into the array of the colour chooser, which all
// tests share, so that array is filled before every load.
TEST(ViewValues, FlagAlignmentBitsSwitchTheThreeAlignments) {
    struct Case {
        int stored;
        bool features, flags, samples;
        int written;
    };
    // Bit 1 stands for features, 2 for flags and 4 for samples: 5 = 1 + 4 switches on features and
    // samples. Other bits are dropped on saving, so 255 comes back as 7 and 10 = 8 + 2 as 2.
    const Case cases[] = {{255, true, true, true, 7}, {5, true, false, true, 5}, {0, false, false, false, 0},
                          {10, false, true, false, 2}};
    for (const Case& c : cases) {
        CRegistryProfile profile = ProgramProfile();
        ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"FlagAlignment", c.stored));
        ViewValues values;
        values.Load(profile);
        EXPECT_EQ(values.alignAtFeatures, c.features) << c.stored;
        EXPECT_EQ(values.alignAtFlags, c.flags) << c.stored;
        EXPECT_EQ(values.alignAtSamples, c.samples) << c.stored;
        values.Save(profile);
        // The fallback of -1 matches no case, so an entry that was not written cannot pass.
        EXPECT_EQ(static_cast<int>(profile.GetProfileInt(L"Settings", L"FlagAlignment", -1)), c.written);
    }
}

TEST(ViewValues, CustomColoursComeFromAtMostTheFirst64Bytes) {
    struct Case {
        int storedColours;
        int changedColours;
    };
    // 20 colours take 80 bytes, of which the first 64 fill the 16 places; 3 colours take 12 bytes
    // and leave the other 13 places alone.
    for (const Case& c : {Case{20, 16}, Case{3, 3}}) {
        COLORREF* colours = CColorChooser::GetCustomColors();
        // White marks the places that loading did not touch.
        std::fill(colours, colours + 16, RGB(255, 255, 255));
        std::vector<COLORREF> stored;
        for (int i = 0; i < c.storedColours; ++i)
            stored.push_back(RGB(i, 1, 2));
        CRegistryProfile profile = ProgramProfile();
        ASSERT_TRUE(profile.WriteProfileBinary(L"Settings", L"CustomColors", reinterpret_cast<LPBYTE>(stored.data()),
                                               static_cast<UINT>(stored.size() * sizeof(COLORREF))));
        ViewValues values;
        values.Load(profile);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(colours[i], i < c.changedColours ? RGB(i, 1, 2) : RGB(255, 255, 255)) << i;
    }
}

TEST(ViewValues, MissingValuesKeepTheDefaults) {
    CRegistryProfile profile = ProgramProfile();
    // Writing a null string deletes the entry, so the load finds none of the four.
    for (const wchar_t* name : {L"InitialTabBarWidth", L"FlagAlignment", L"ValueColumn", L"CustomColors"})
        profile.WriteProfileString(L"Settings", name, nullptr);
    ViewValues values;
    values.Load(profile);
    EXPECT_EQ(values.initialTabBarWidth, 200);
    EXPECT_TRUE(values.valueColumn);
    EXPECT_EQ(values.FlagAlignmentBits(), 7);
}

}  // namespace

}  // namespace view_values_test
