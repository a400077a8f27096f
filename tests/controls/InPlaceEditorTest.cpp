// The in-place editor: it ends exactly once, by commit or cancel, tells its
// parent last, filters typed characters and keeps the wheel to itself.
#include <memory>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "controls/CFloatProperty.h"
#include "controls/CInPlaceEditor.h"
#include "controls/CIntProperty.h"

namespace in_place_editor_test {

using namespace grid_test;

namespace {

// Commits reach ApplyText and cancels do not, so the size of applied tells how often an edit was
// committed. AcceptChar refuses only "z", which turns a typed "azb" into "ab".
class RecordingFilter : public IInPlaceEditInputFilter {
public:
    std::vector<CString> applied;
    void ApplyText(CString text) override { applied.push_back(text); }
    bool AcceptChar(UINT ch, UINT, UINT) override { return ch != L'z'; }
};

std::wstring WindowText(HWND hwnd) {
    // Larger than the editor's limit of a thousand characters, so a text that went past the limit
    // would show here instead of being cut to fit.
    wchar_t buffer[1100] = {};
    ::GetWindowTextW(hwnd, buffer, 1100);
    return buffer;
}

using InPlaceEditor = GridFixture;

TEST_F(InPlaceEditor, EndsOnceByCommitOrCancelAndTellsItsParent) {
    enum class End { Enter, Escape, FocusLoss, EnterThenFocusLoss };
    struct Case {
        const char* what;
        // Whether the initial text already counts as a change. When false, losing the focus
        // without typing ends as a cancel.
        bool modified;
        bool cancelOnFocusLoss;
        const wchar_t* typed;
        End end;
        // Also says how the edit ended: OCN_VALUECHANGED stands for a commit, which hands the
        // filter one text, and OCN_STATECHANGED for a cancel, which hands it none.
        UINT code;
        const wchar_t* text;  // the editor's and the last edit text afterwards
    };
    const Case cases[] = {
        {"enter untouched", true, false, L"", End::Enter, OCN_VALUECHANGED, L"start"},
        {"typing replaces the selected text", true, false, L"ab", End::Enter, OCN_VALUECHANGED, L"ab"},
        {"the filter drops z", true, false, L"azb", End::Enter, OCN_VALUECHANGED, L"ab"},
        {"escape keeps the initial text", true, false, L"ab", End::Escape, OCN_STATECHANGED, L"start"},
        {"leaving commits when modified", true, false, L"", End::FocusLoss, OCN_VALUECHANGED, L"start"},
        {"the initial text is no change", false, false, L"", End::FocusLoss, OCN_STATECHANGED, L"start"},
        {"typing modifies", false, false, L"ab", End::FocusLoss, OCN_VALUECHANGED, L"ab"},
        {"leaving cancels when asked to", true, true, L"ab", End::FocusLoss, OCN_STATECHANGED, L"start"},
        {"enter, then the closing's focus loss", true, false, L"ab", End::EnterThenFocusLoss, OCN_VALUECHANGED,
         L"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the editor, which is given its address, so that it is destroyed after
        // the editor.
        RecordingFilter filter;
        CInPlaceEditor editor;
        ASSERT_TRUE(editor.Create(CRect(20, 20, 200, 44), &parent, 5, L"start", true, c.cancelOnFocusLoss, c.modified, 0));
        editor.SetInputFilter(&filter);
        Pump();
        EXPECT_EQ(::GetFocus(), editor.m_hWnd);
        // Drops whatever creation and focusing sent, so that the comparison below sees the notices
        // of the ending alone.
        parent.notices.clear();
        Type(c.typed);
        switch (c.end) {
            case End::Enter: Key(VK_RETURN); break;
            case End::Escape: Key(VK_ESCAPE); break;
            case End::FocusLoss: parent.SetFocus(); break;
            case End::EnterThenFocusLoss:
                // Sent directly and not pumped, so the focus leaves before any queued message of
                // the closing is handled. The second reason to end must add neither a notice nor
                // an applied text.
                editor.SendMessage(WM_CHAR, VK_RETURN, 1);
                parent.SetFocus();
                break;
        }
        Pump();
        EXPECT_FALSE(editor.IsActive());
        // Comparing the whole list also catches a second notice. The 5 is the id passed to Create.
        EXPECT_EQ(parent.notices, std::vector<Notice>{(Notice{5, c.code})});
        EXPECT_EQ(filter.applied.size(), c.code == OCN_VALUECHANGED ? 1u : 0u);
        if (!filter.applied.empty()) {
            EXPECT_EQ(filter.applied[0], CString(c.text));
        }
        // The text can still be read after the edit has ended; a cancel puts the initial text
        // back, so "ab" followed by Escape reads "start".
        EXPECT_EQ(editor.GetText(), CString(c.text));
        EXPECT_EQ(CInPlaceEditor::GetLastEditText(), CString(c.text));
    }
}

TEST_F(InPlaceEditor, TextIsLimitedToAThousandCharacters) {
    CInPlaceEditor editor;
    ASSERT_TRUE(editor.Create(CRect(20, 20, 200, 44), &parent, 5, L"", true, false, true, 0));
    Pump();
    editor.SetWindowText(std::wstring(999, L'a').c_str());
    // An empty selection at the end makes typing append; a selected text would be replaced. Only
    // "b" still fits, as 999 + 1 = 1000, and "c" and "d" are dropped.
    editor.SetSel(999, 999);
    Type(L"bcd");
    EXPECT_EQ(WindowText(editor.m_hWnd), std::wstring(999, L'a') + L"b");
    editor.EndEdit(false);
    Pump();
}

TEST_F(InPlaceEditor, CreatedAtAPointItFitsItsText) {
    CInPlaceEditor editor;
    ASSERT_TRUE(editor.CreateAtPoint(CPoint(30, 40), &parent, 5, L"Some text", false, false, true, 0));
    CRect rect;
    editor.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while the point given to CreateAtPoint is in
    // the parent's.
    parent.ScreenToClient(&rect);
    CClientDC screen(nullptr);
    // The extent depends on the selected font, so the text is measured in the interface font, and
    // the old font goes back before the device context is destroyed.
    CFont* previous = screen.SelectObject(GraphEx_GetUIFont());
    const CSize size = screen.GetTextExtent(CString(L"Some text"));
    screen.SelectObject(previous);
    EXPECT_EQ(rect, CRect(30, 40, 30 + size.cx + 25, 40 + size.cy + 4));
    editor.EndEdit(false);
    Pump();
}

class EditorOverGrid : public GridFixture {
protected:
    // Set in the constructor, so the height is in place before GridFixture::SetUp runs. It is far
    // too low for all the rows, which gives the grid something to scroll.
    EditorOverGrid() { gridHeight = 80; }

    void SetUp() override {
        GridFixture::SetUp();
        auto* group = new CPropertyGroup(L"G");
        // Row 1, below the heading in row 0; the float properties follow from row 2.
        integer = new CIntProperty(L"Integer", L"", 5, false);
        group->AddProperty(integer);
        for (int i = 0; i < 20; ++i)
            group->AddProperty(new CFloatProperty(L"Float", L"", 1.5, false));
        tree.AddGroup(group);
        Show(&tree);
    }

    CPropertyTree tree;
    CIntProperty* integer = nullptr;
};

TEST_F(EditorOverGrid, TheWheelOverAnOpenEditorScrollsNothing) {
    Click(ValueCell(2));
    const HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid.IsEditing());
    CRect rect;
    ::GetWindowRect(editor, &rect);
    platform::SimulateMouseMove(rect.CenterPoint());
    // One notch towards the user, which would scroll the grid down if the editor let it through.
    platform::SimulateMouseWheel(-120, rect.CenterPoint());
    Pump();
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
    // Nor does the grid's own scroll bar while the editor lies over a cell.
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
    Key(VK_ESCAPE);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(Editor(), nullptr);
    // The same message that did nothing above now moves one row, so the editor was what held the
    // grid still, not a lack of rows to scroll.
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), grid.GetRowHeight());
}

TEST_F(EditorOverGrid, AnIntegerTakesAtMostThirtyEightCharacters) {
    Click(ValueCell(1));
    ASSERT_NE(Editor(), nullptr);
    // Forty digits, of which the last two are refused. The 38 that remain are more than a 64-bit
    // integer can hold, yet the property returns them unchanged after the commit.
    Type(L"1234567890123456789012345678901234567890");
    EXPECT_EQ(WindowText(Editor()), L"12345678901234567890123456789012345678");
    Key(VK_RETURN);
    EXPECT_EQ(integer->GetText(), CString(L"12345678901234567890123456789012345678"));
    // Only the last notice is compared, since the click that opened the editor may have sent
    // others.
    EXPECT_EQ(parent.notices.back(), (Notice{kGridId, OCN_VALUECHANGED}));
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
}

}  // namespace

}  // namespace in_place_editor_test
