// The grid's parent may answer OCN_VALUECHANGED by showing a new tree and
// deleting the old one, as the Properties tool box does, while the property
// that sent it (or its editor) is still on the stack. Nothing may touch the
// deleted tree afterwards; AddressSanitizer reports it if anything does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "controls/CFloatProperty.h"
#include "controls/CIntProperty.h"
#include "controls/CStringProperty.h"
#include "platform/commdlg/dialog_answers.h"

namespace rebuild_on_value_change_test {

using namespace grid_test;

namespace {

// Rows: heading 0, then one property of each kind.
std::unique_ptr<CPropertyTree> EveryKind() {
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Display");
    group->AddProperty(new CBooleanProperty(L"Fill", L"", false, false));
    group->AddProperty(new CIntProperty(L"Height", L"", 20, false));
    group->AddProperty(new CFloatProperty(L"Line Width", L"", 1.5, false));
    group->AddProperty(new CColorProperty(L"Line Color", L"", RGB(0, 0, 255), false));
    group->AddProperty(new CStringProperty(L"Comment", L"", L"note", false));
    tree->AddGroup(group);
    return tree;
}

class Rebuild : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        tree = EveryKind();
        Show(tree.get());
        parent.onNotify = [this](UINT code) {
            if (code != OCN_VALUECHANGED)
                return;
            // The new tree carries the committed value, as the owners' trees would.
            CPropertyGroup* old = tree->GetFirstGroup();
            auto next = EveryKind();
            CPropertyGroup* fresh = next->GetFirstGroup();
            for (POSITION pos = old->GetHeadPosition(); pos;) {
                CProperty* property = old->GetNextProperty(pos);
                fresh->FindProperty(property->GetName())->AssignValue(*property);
            }
            grid.SetPropertyTree(next.get());
            tree = std::move(next);  // deletes the tree that sent the notice
            ++rebuilds;
        };
    }

    CString Value(const wchar_t* name) { return tree->GetFirstGroup()->FindProperty(name)->GetText(); }

    std::unique_ptr<CPropertyTree> tree;
    int rebuilds = 0;
};

TEST_F(Rebuild, EveryKindSurvivesItsTreeBeingReplacedWhileItCommits) {
    struct Case {
        const char* what;
        int row;
        std::function<void(Rebuild&)> edit;
        const wchar_t* property;
        const wchar_t* value;
    };
    const Case cases[] = {
        {"boolean click", 1, [](Rebuild& t) { t.Click(t.ValueCell(1, 5)); }, L"Fill", L"Yes"},
        {"boolean key", 1,
         [](Rebuild& t) {
             t.Click(t.NameCell(1));
             t.Type(L"y");
         },
         L"Fill", L"Yes"},
        {"integer editor", 2,
         [](Rebuild& t) {
             t.Click(t.ValueCell(2));
             t.Type(L"77");
             t.Key(VK_RETURN);
         },
         L"Height", L"77"},
        {"float editor left by a click elsewhere", 1,
         [](Rebuild& t) {
             t.Click(t.NameCell(3));
             t.Type(L"2.5");
             t.Click(t.NameCell(1));
         },
         L"Line Width", L"2.5"},
        {"colour dialog", 4,
         [](Rebuild& t) {
             platform::SetColorDialogAnswerer([](platform::ColorDialogRequest& request) {
                 request.color = RGB(255, 0, 0);
                 return true;
             });
             t.Click(t.ValueCell(4, 5));
             platform::SetColorDialogAnswerer(nullptr);
         },
         L"Line Color", L"#FF0000"},
        {"colour dialog cancelled", 4,
         [](Rebuild& t) {
             platform::SetColorDialogAnswerer([](platform::ColorDialogRequest&) { return false; });
             t.Click(t.ValueCell(4, 5));
             platform::SetColorDialogAnswerer(nullptr);
         },
         L"Line Color", L"#0000FF"},
        {"colour text", 4,
         [](Rebuild& t) {
             t.Click(t.NameCell(4));
             t.Type(L"00ff00");
             t.Key(VK_RETURN);
         },
         L"Line Color", L"#00FF00"},
        {"text, enter with characters still queued", 5,
         [](Rebuild& t) {
             t.Click(t.ValueCell(5));
             t.Type(L"abc");
             // Enter and two more characters arrive before the editor closes.
             const HWND editor = t.Editor();
             ::PostMessageW(editor, WM_CHAR, VK_RETURN, 1);
             ::PostMessageW(editor, WM_CHAR, L'x', 1);
             ::PostMessageW(editor, WM_CHAR, L'y', 1);
             t.Pump();
         },
         L"Comment", L"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = EveryKind();
        Show(fresh.get());
        tree = std::move(fresh);
        rebuilds = 0;
        c.edit(*this);
        Pump();
        EXPECT_EQ(rebuilds, 1);
        EXPECT_EQ(Value(c.property), CString(c.value));
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_EQ(Editor(), nullptr);
        // The grid kept its selection by name in the new tree and paints it.
        EXPECT_EQ(grid.GetSelectedRow(), c.row);
        ASSERT_NE(grid.GetSelectedProperty(), nullptr);
        EXPECT_EQ(grid.GetSelectedProperty(),
                  tree->GetFirstGroup()->FindProperty(grid.GetSelectedProperty()->GetName()));
        grid.Invalidate();
        grid.UpdateWindow();
    }
}

}  // namespace

}  // namespace rebuild_on_value_change_test
