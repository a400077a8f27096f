// A window with a property of each kind, edited by mouse and keys as a person
// would. Set ORVALEN_GRID_LOOK_MS to keep the window on the screen that long
// at the end (for a look under a real display); tests leave it unset.
#include <memory>

#include "GridFixture.h"
#include "LookAtIt.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CStringProperty.h"
#include "platform/commdlg/dialog_answers.h"

namespace grid_window_test {

using namespace grid_test;

namespace {

class GridWindow : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        auto* display = new CPropertyGroup(L"Display");
        fill = new CBooleanProperty(L"Fill", L"Whether the area below the curve is filled", false, false);
        height = new CIntProperty(L"Height", L"The plot's height in pixels", 40, false);
        width = new CFloatProperty(L"Line Width", L"The line width in pixels", 1.5, false);
        color = new CColorProperty(L"Line Color", L"The curve's colour", RGB(0, 0, 255), false);
        display->AddProperty(fill);
        display->AddProperty(height);
        display->AddProperty(width);
        display->AddProperty(color);
        auto* signal = new CPropertyGroup(L"Signal");
        comment = new CStringProperty(L"Comment", L"A description", L"first run", false);
        signal->AddProperty(comment);
        signal->AddProperty(new CStringProperty(L"Technical Name", L"", L"can0.speed", true));
        tree.AddGroup(display);
        tree.AddGroup(signal);
        Show(&tree);
    }

    CPropertyTree tree;
    CBooleanProperty* fill = nullptr;
    CIntProperty* height = nullptr;
    CFloatProperty* width = nullptr;
    CColorProperty* color = nullptr;
    CStringProperty* comment = nullptr;
};

TEST_F(GridWindow, EveryKindIsEditedByMouseAndKeys) {
    // Rows: Display 0, Fill 1, Height 2, Line Width 3, Line Color 4, Signal 5, Comment 6, Technical Name 7.
    Click(ValueCell(1, 5));  // the check box
    EXPECT_TRUE(fill->GetValue());
    Key(VK_DOWN);  // Height, then typing replaces its text
    Type(L"120");
    Key(VK_RETURN);
    EXPECT_EQ(height->GetValue(), 120);
    Click(ValueCell(3));
    Type(L"2.25");
    Key(VK_DOWN);  // the editor's arrow key moves its caret; Enter commits
    Key(VK_RETURN);
    EXPECT_EQ(width->GetValue(), 2.25);
    platform::SetColorDialogAnswerer([](platform::ColorDialogRequest& request) {
        request.color = RGB(200, 0, 0);
        return true;
    });
    Click(ValueCell(4, 5));
    platform::SetColorDialogAnswerer(nullptr);
    EXPECT_EQ(color->GetColor(), RGB(200, 0, 0));
    Click(ValueCell(6));
    Type(L"second run");
    Click(NameCell(7));  // leaving the editor commits
    EXPECT_EQ(comment->GetValue(), CString(L"second run"));
    Type(L"x");  // read-only
    EXPECT_EQ(Editor(), nullptr);
    Click(CPoint(8, RowMiddle(0)));  // close Display
    EXPECT_TRUE(tree.GetFirstGroup()->IsCollapsed());
    Click(CPoint(8, RowMiddle(0)));
    Click(ValueCell(2));  // an editor stays open for the look
    Type(L"7");
    control_test::LookAtIt("ORVALEN_GRID_LOOK_MS");
    Key(VK_ESCAPE);
    EXPECT_EQ(height->GetValue(), 120);
    EXPECT_FALSE(grid.IsEditing());
}

}  // namespace

}  // namespace grid_window_test
