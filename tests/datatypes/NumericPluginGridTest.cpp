// A DINT plug-in's tree shown in the property grid of a test window and
// edited there as a person would, with the window's owner bringing the
// plug-in up to date after each committed value, as the properties tool box
// does. Set ORVALEN_GRID_LOOK_MS to keep the window on the screen that long
// at the end (for a look under a real display); tests leave it unset.
#include <memory>

#include "NumericPluginCases.h"
#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "tests/controls/GridFixture.h"
#include "tests/controls/LookAtIt.h"
#include "tests/support/PrintStrings.h"

namespace numeric_plugin_grid_test {

using namespace grid_test;
using namespace numeric_test;

namespace {

class DintInGrid : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        plugin.reset(CreateSignalTypePlugin<plugins::CDintPlugin>(&document.context));
        parent.onNotify = [this](UINT code) {
            if (code == OCN_VALUECHANGED) {
                plugin->UpdateProperties();
                grid.Invalidate();
            }
        };
        Show(plugin->GetPropertyTree());
    }
    void TearDown() override {
        grid.SetPropertyTree(nullptr);
        GridFixture::TearDown();
    }

    // Types a letter that opens a drop-down list and then presses the keys
    // in it: all are queued before the list opens, and its loop takes the
    // keys after the letter, as from a quick typist.
    void TypeIntoList(wchar_t letter, std::initializer_list<int> keys) {
        const std::wstring_view text(&letter, 1);
        platform::SimulateKey(letter - L'a' + 'A', true, text);
        platform::SimulateKey(letter - L'a' + 'A', false, text);
        for (int vk : keys) {
            platform::SimulateKey(vk, true);
            platform::SimulateKey(vk, false);
        }
        Pump();
    }

    PluginDocument document;
    std::unique_ptr<CSignalTypePlugin> plugin;
};

TEST_F(DintInGrid, TheTreeIsEditedInTheGridAndTheOwnerKeepsItConsistent) {
    // Rows: Display 0, Autoformat 1, Height 2, ...; the value range and the
    // format follow once Display is collapsed.
    auto* height = Get<CIntProperty>(*plugin, L"Height");
    Click(ValueCell(2));
    Type(L"200");
    Key(VK_RETURN);
    EXPECT_EQ(height->GetValue(), 200);

    Click(CPoint(5, RowMiddle(0)));  // Display's expand box
    ASSERT_TRUE(plugin->GetPropertyTree()->FindGroup(L"Display")->IsCollapsed());
    // Rows: Display 0, Value Range 1, Enumeration 2, Automatic Scaling 3,
    // Max 4, Min 5, Format 6, Number System 7, Show Prefix 8, Group Digits 9,
    // Separator 10.
    CFloatProperty* min = plugin->GetMinProperty();
    EXPECT_TRUE(min->IsReadOnly());
    Click(ValueCell(5));  // read-only: no editor
    EXPECT_EQ(Editor(), nullptr);

    Click(ValueCell(3, 5));  // the check box of "Automatic Scaling"
    EXPECT_FALSE(plugin->GetAutoRangeProperty()->GetValue());
    EXPECT_FALSE(min->IsReadOnly());
    Click(ValueCell(5));
    Type(L"-50");
    Key(VK_RETURN);
    EXPECT_EQ(min->GetValue(), -50.0);
    EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), 2147483647.0);

    // "Number System" from the keyboard: a key opens its list at the
    // selection, Down moves to "Hexadecimal", Enter picks it.
    auto* separator = Get<CTextChoiceProperty>(*plugin, L"Separator");
    EXPECT_TRUE(separator->IsReadOnly());
    Click(NameCell(7));
    TypeIntoList(L'h', {VK_DOWN, VK_RETURN});
    EXPECT_EQ(Get<CTextChoiceProperty>(*plugin, L"Number System")->GetText(), L"Hexadecimal");
    EXPECT_EQ(Get<CIntProperty>(*plugin, L"Group Digits")->GetValue(), 2);
    EXPECT_FALSE(separator->IsReadOnly());
    control_test::LookAtIt("ORVALEN_GRID_LOOK_MS");
}

}  // namespace

}  // namespace numeric_plugin_grid_test
