/*
 * Runs dialogs of the class library from one resource script, compiled at run time by each test,
 * and checks both what their windows show and what their members hold afterwards. For a modal
 * dialog the test first registers a callback with Answer, then calls DoModal; the callback
 * receives the dialog's window, works its controls by messages and returns the id of the button to
 * press, or 0 for none. Modeless dialogs are created, inspected and destroyed directly. Wrappers
 * attached to the fixture's owner window are detached at the end, since a CWnd destroys the window
 * it still holds.
 */
#include "DialogTest.h"

#include "platform/win32/dialog_template.h"

#include <optional>

namespace dialogs_test {
namespace {

constexpr UINT IDD_OPTIONS = 100;
// The script spells these ids as plain numbers, so a change here must be repeated there.
constexpr int IDC_NAME = 1001, IDC_COUNT = 1002, IDC_BACKUP = 1003, IDC_VERIFY = 1004, IDC_FAST = 1005,
              IDC_SAFE = 1006, IDC_THOROUGH = 1007, IDC_LIST = 1008, IDC_COMBO = 1009;

// Edit fields, check boxes, a radio group, a list, a combo box and a default button.
const char kOptionsScript[] = R"(
100 DIALOGEX 0, 0, 220, 150
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Options"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "&Name:", IDC_STATIC, 7, 9, 40, 8
    EDITTEXT        1001, 50, 7, 100, 14, ES_AUTOHSCROLL
    EDITTEXT        1002, 160, 7, 40, 14, ES_AUTOHSCROLL
    AUTOCHECKBOX    "&Backup", 1003, 7, 26, 60, 10
    AUTOCHECKBOX    "&Verify", 1004, 70, 26, 60, 10
    AUTORADIOBUTTON "&Fast", 1005, 7, 42, 50, 10, WS_GROUP
    AUTORADIOBUTTON "&Safe", 1006, 60, 42, 50, 10
    AUTORADIOBUTTON "&Thorough", 1007, 113, 42, 60, 10
    LISTBOX         1008, 7, 58, 90, 50, WS_VSCROLL | WS_TABSTOP | WS_GROUP
    COMBOBOX        1009, 110, 58, 90, 60, CBS_DROPDOWNLIST | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 110, 129, 50, 14, WS_GROUP
    PUSHBUTTON      "Cancel", IDCANCEL, 163, 129, 50, 14
END
)";

// Carries values between members and controls by two routes. DoDataExchange moves the text, checks
// and radio choice in both directions, while the list and combo selections are set in OnInitDialog
// and read back in OnOK. Members set before DoModal appear in the controls; they are read back
// when OK is accepted.
class OptionsDialog : public CDialog {
public:
    explicit OptionsDialog(CWnd* parent) : CDialog(IDD_OPTIONS, parent) {}

    CString m_name;
    int m_count = 0;
    int m_backup = BST_UNCHECKED;
    int m_verify = BST_UNCHECKED;
    // Zero-based position within the radio group that starts at IDC_FAST, so 2 is IDC_THOROUGH; -1
    // leaves every button of the group clear.
    int m_speed = -1;
    int m_file = -1;    // the list's selection
    int m_format = -1;  // the combo box's selection
    CListBox m_list;
    CComboBox m_combo;

protected:
    BOOL OnInitDialog() override {
        // Must come first: the base class runs DoDataExchange, which binds m_list and m_combo to
        // their windows. Before that, AddString would have no window to talk to.
        CDialog::OnInitDialog();
        for (const wchar_t* item : {L"first.trace", L"second.trace", L"third.trace"})
            m_list.AddString(item);
        for (const wchar_t* item : {L"Binary", L"Text", L"Packed"})
            m_combo.AddString(item);
        // Selections are indexes, so they can be set only once the strings are in. An index of -1
        // selects nothing.
        m_list.SetCurSel(m_file);
        m_combo.SetCurSel(m_format);
        // TRUE lets the dialog manager focus the first tab stop, the name field, which the first
        // test relies on.
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Control(pDX, IDC_COMBO, m_combo);
        DDX_Text(pDX, IDC_NAME, m_name);
        // On the way back, text that is no integer brings up a message, puts the focus on this
        // field and abandons the rest of the exchange.
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_BACKUP, m_backup);
        DDX_Check(pDX, IDC_VERIFY, m_verify);
        // Takes the first button of the group and walks on until the next control with WS_GROUP.
        // The list box carries that style in the script to end the group after IDC_THOROUGH.
        DDX_Radio(pDX, IDC_FAST, m_speed);
    }
    void OnOK() override {
        // Read here because DoDataExchange only binds these two controls and does not transfer
        // their selections. If the base class then rejects a field, the dialog stays open and the
        // next OK reads them again.
        m_file = m_list.GetCurSel();
        m_format = m_combo.GetCurSel();
        CDialog::OnOK();
    }
};

TEST_F(DialogTest, DialogFromAResourceScriptRunsModalAnsweredThroughItsControlsWithDataBothWays) {
    Compile(kOptionsScript);
    CWnd owner;
    owner.Attach(owner_);
    OptionsDialog dialog(&owner);
    dialog.m_name = L"trace 7";
    dialog.m_count = 12;
    dialog.m_backup = BST_CHECKED;
    dialog.m_speed = 2;
    dialog.m_file = 1;
    dialog.m_format = 0;
    Answer([&](const platform::MessageBoxRequest& r) {
        // Runs while DoModal is in progress, so the controls exist and already show the members'
        // values.
        HWND d = r.dialog;
        // Members to controls.
        EXPECT_FALSE(IsWindowEnabled(owner_));
        EXPECT_EQ(r.caption, L"Options");
        EXPECT_EQ(Text(d, IDC_NAME), L"trace 7");
        EXPECT_EQ(Text(d, IDC_COUNT), L"12");
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_BACKUP), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_VERIFY), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_THOROUGH), BST_CHECKED);
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_LIST, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
        // A person's changes, through the controls.
        SetDlgItemTextW(d, IDC_NAME, L"renamed");
        // The blanks around the number are deliberate: the conversion must skip them and yield 40.
        SetDlgItemTextW(d, IDC_COUNT, L" 40 ");
        // BM_CLICK toggles an automatic check box, so Backup goes from checked to clear and Verify
        // from clear to checked.
        SendDlgItemMessageW(d, IDC_BACKUP, BM_CLICK, 0, 0);
        SendDlgItemMessageW(d, IDC_VERIFY, BM_CLICK, 0, 0);
        // Clicking the second button of the group clears Thorough, and m_speed comes back as 1.
        SendDlgItemMessageW(d, IDC_SAFE, BM_CLICK, 0, 0);
        SendDlgItemMessageW(d, IDC_LIST, LB_SETCURSEL, 2, 0);
        SendDlgItemMessageW(d, IDC_COMBO, CB_SETCURSEL, 2, 0);
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // Controls to members.
    EXPECT_EQ(CString(dialog.m_name), CString(L"renamed"));
    EXPECT_EQ(dialog.m_count, 40);
    EXPECT_EQ(dialog.m_backup, BST_UNCHECKED);
    EXPECT_EQ(dialog.m_verify, BST_CHECKED);
    EXPECT_EQ(dialog.m_speed, 1);
    EXPECT_EQ(dialog.m_file, 2);
    EXPECT_EQ(dialog.m_format, 2);
    // The dialog itself counts as the single request; a rejected field would have added a second
    // for its message.
    ASSERT_EQ(asked_.size(), 1u);
    owner.Detach();
}

TEST_F(DialogTest, AValueThatIsNoNumberKeepsTheDialogOpenWithTheFocusOnIt) {
    Compile(kOptionsScript);
    OptionsDialog dialog(nullptr);
    dialog.m_count = 3;
    bool focusOnCount = false;
    // Called twice, the second time nested within the first: the message raised by the bad number
    // arrives with no dialog window while the outer call is still inside SendMessageW.
    Answer([&](const platform::MessageBoxRequest& r) {
        if (!r.dialog)
            return IDOK;  // the complaint about the number
        SetDlgItemTextW(r.dialog, IDC_COUNT, L"12x");
        // Sent rather than posted, so that the failed exchange and its message are over before the
        // focus is examined.
        SendMessageW(r.dialog, WM_COMMAND, IDOK, 0);
        focusOnCount = GetDlgCtrlID(GetFocus()) == IDC_COUNT;
        // Replaces the bad text so that the IDOK returned next passes the exchange and closes the
        // dialog.
        SetDlgItemTextW(r.dialog, IDC_COUNT, L"5");
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(focusOnCount);
    EXPECT_EQ(dialog.m_count, 5);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1].dialog, nullptr);
    EXPECT_EQ(asked_[1].text, L"Please enter an integer.");
}

TEST_F(DialogTest, ModelessDialogStaysUntilDestroyedAndDrivesItsKeys) {
    Compile(kOptionsScript);
    OptionsDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Create(IDD_OPTIONS, nullptr));
    EXPECT_TRUE(IsWindowVisible(dialog.m_hWnd));
    EXPECT_TRUE(asked_.empty());
    // The default button is reported as a pair: a flag in the high word says there is one, and the
    // low word holds its id.
    EXPECT_EQ(HIWORD(dialog.GetDefID()), DC_HASDEFID);
    EXPECT_EQ(LOWORD(dialog.GetDefID()), IDOK);
    // The class library's translation hands keys to the dialog manager.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_NAME));
    // A hand-made key press stands in for a message loop. PreTranslateMessage returns TRUE because
    // the dialog manager consumed the Tab, moving the focus to the next tab stop.
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(dialog.PreTranslateMessage(&tab));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COUNT);
    dialog.DestroyWindow();
}

// Works in the idle time of its modal loop and ends itself after a number of idle calls.
class IdleDialog : public CDialog {
public:
    IdleDialog(CWnd* parent, int endAfter) : CDialog(IDD_OPTIONS, parent), m_endAfter(endAfter) {}
    int m_idleCalls = 0;
    bool m_ownerEnabledWhileIdle = false;

protected:
    // The modal loop sends WM_KICKIDLE when its queue is empty and stops asking once the result is
    // 0. With m_endAfter at 3, calls 1 and 2 return 1, and call 3 ends the dialog with 55 and
    // returns 0. With 0, the first call already returns 0 and EndDialog is not reached, as the
    // count starts at 1.
    LRESULT OnKickIdle(WPARAM, LPARAM) {
        ++m_idleCalls;
        // Overwritten on every call, so it tells the owner's state at the last one; it is false
        // without a parent.
        m_ownerEnabledWhileIdle = m_pParentWnd && m_pParentWnd->IsWindowEnabled();
        if (m_idleCalls == m_endAfter)
            EndDialog(55);
        return m_idleCalls < m_endAfter;  // more idle time wanted
    }
    DECLARE_MESSAGE_MAP()

private:
    int m_endAfter;
};

BEGIN_MESSAGE_MAP(IdleDialog, CDialog)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST_F(DialogTest, AnswerOfNoButtonLeavesTheDialogToItsIdleWorkAndCancelsItWhenNothingIsLeft) {
    Compile(kOptionsScript);
    CWnd owner;
    owner.Attach(owner_);
    struct Case {
        const char* name;
        int endAfter;  // idle calls until the dialog ends itself; 0: never
        INT_PTR result;
        int idleCalls;
    };
    const Case cases[] = {
        {"the dialog ends itself in its idle time", 3, 55, 3},
        {"a dialog left open with nothing to do is cancelled", 0, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleDialog dialog(&owner, c.endAfter);
        // 0 names no button, so the dialog stays open and its modal loop goes on to the idle
        // calls.
        Answer([](const platform::MessageBoxRequest&) { return 0; });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_idleCalls, c.idleCalls);
        EXPECT_FALSE(dialog.m_ownerEnabledWhileIdle);
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
    owner.Detach();
}

// Where a dialog opens: a modal one centred on its owner, as the class
// library places it after WM_INITDIALOG, unless it placed itself there; a
// modeless one where its template puts it, from its owner's client area.
class PlacedDialog : public CDialog {
public:
    PlacedDialog(CWnd* parent, std::optional<POINT> place) : CDialog(IDD_OPTIONS, parent), m_place(place) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The library compares the window's position before and after initialisation and centres
        // the dialog only if it has not moved. The zero width and height are ignored because of
        // SWP_NOSIZE.
        if (m_place)
            SetWindowPos(nullptr, m_place->x, m_place->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }

private:
    std::optional<POINT> m_place;
};

TEST_F(DialogTest, AModalDialogOpensCentredOnItsOwnerUnlessItPlacedItself) {
    Compile(kOptionsScript);
    CWnd owner;
    owner.Attach(owner_);
    RECT ownerRect{};
    GetWindowRect(owner_, &ownerRect);
    const struct Case {
        const char* name;
        bool modal;
        std::optional<POINT> place;
    } cases[] = {
        {"modal", true, std::nullopt},
        {"modal, placed by itself", true, POINT{5, 7}},
        {"modeless", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedDialog dialog(&owner, c.place);
        RECT shown{};
        POINT client{};  // the top-left corner of its client area
        // Must run while the window exists: within the callback for a modal dialog, before
        // DestroyWindow for a modeless one.
        auto look = [&](HWND hwnd) {
            GetWindowRect(hwnd, &shown);
            client = POINT{0, 0};
            ClientToScreen(hwnd, &client);
        };
        Answer([&](const platform::MessageBoxRequest& r) {
            look(r.dialog);
            return IDCANCEL;
        });
        if (c.modal) {
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        } else {
            ASSERT_TRUE(dialog.Create(IDD_OPTIONS, &owner));
            look(dialog.m_hWnd);
            dialog.DestroyWindow();
        }
        const SIZE size{shown.right - shown.left, shown.bottom - shown.top};
        if (!c.modal) {
            // The template's place (0, 0) is that of its client area, from the owner's.
            POINT ownerClient{0, 0};
            ClientToScreen(owner_, &ownerClient);
            EXPECT_EQ(client.x, ownerClient.x);
            EXPECT_EQ(client.y, ownerClient.y);
            continue;
        }
        // Centring makes the midpoints agree. For an owner from 100 to 500 and a dialog 300 wide,
        // the left edge is (100 + 500 - 300) / 2 = 150, leaving 50 on either side.
        const POINT expected = c.place ? *c.place
                                       : POINT{(ownerRect.left + ownerRect.right - size.cx) / 2,
                                               (ownerRect.top + ownerRect.bottom - size.cy) / 2};
        EXPECT_EQ(shown.left, expected.x);
        EXPECT_EQ(shown.top, expected.y);
    }
    owner.Detach();
}

TEST_F(DialogTest, TemplateTakesANewFontInEitherFormAndKeepsItsControls) {
    HINSTANCE module = Compile(kOptionsScript);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_OPTIONS), RT_DIALOG);
    const void* bytes = LockResource(LoadResource(module, found));
    platform::DialogTemplate original;
    ASSERT_TRUE(platform::ReadDialogTemplate(bytes, SizeofResource(module, found), &original));
    platform::DialogTemplate classicForm = original;
    // Zero version and signature with no font give the older DLGTEMPLATE layout; the compiled
    // script supplies the extended one.
    classicForm.version = classicForm.signature = 0;
    classicForm.hasFont = false;
    const std::vector<BYTE> classic = platform::WriteDialogTemplate(classicForm);
    const std::vector<BYTE> extended(static_cast<const BYTE*>(bytes),
                                     static_cast<const BYTE*>(bytes) + SizeofResource(module, found));
    for (const std::vector<BYTE>* form : {&extended, &classic}) {
        CDialogTemplate t;
        ASSERT_TRUE(t.SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(form->data()), static_cast<UINT>(form->size())));
        // True for a template that names no font of its own, which here is the classic form alone.
        EXPECT_EQ(t.m_bSystemFont, form == &classic);
        // A face longer than the template's, so that everything after it moves.
        ASSERT_TRUE(t.SetFont(L"A Rather Long Interface Face Name", 12));
        CString face;
        WORD points = 0;
        ASSERT_TRUE(t.GetFont(face, points));
        EXPECT_EQ(face, CString(L"A Rather Long Interface Face Name"));
        EXPECT_EQ(points, 12);
        platform::DialogTemplate rewritten;
        // Detach passes ownership of the block to the test, which has to unlock and free it. It
        // must outlive the DoModal below, because the dialog is built straight from it.
        HGLOBAL memory = t.Detach();
        ASSERT_TRUE(platform::ReadDialogTemplate(GlobalLock(memory), GlobalSize(memory), &rewritten));
        EXPECT_EQ(rewritten.signature, form == &extended ? 0xFFFF : 0);
        ASSERT_EQ(rewritten.items.size(), original.items.size());
        // Ids are compared by their low 16 bits: an IDC_STATIC of -1 may read 0xFFFFFFFF in one
        // form and 0xFFFF in the other.
        for (std::size_t i = 0; i < original.items.size(); ++i) {
            // The classic form keeps 16-bit ids.
            EXPECT_EQ(static_cast<WORD>(rewritten.items[i].id), static_cast<WORD>(original.items[i].id));
            EXPECT_EQ(rewritten.items[i].style, original.items[i].style);
            EXPECT_EQ(rewritten.items[i].title.text, original.items[i].title.text);
        }
        EXPECT_EQ(rewritten.title, L"Options");
        // The dialog made from it is laid out in the larger font.
        CDialog larger;
        larger.InitModalIndirect(memory);
        RECT client{};
        Answer([&](const platform::MessageBoxRequest& r) {
            GetClientRect(r.dialog, &client);
            return IDCANCEL;
        });
        EXPECT_EQ(larger.DoModal(), IDCANCEL);
        RECT units{0, 0, 220, 150};
        // Created only to convert the script's 220 by 150 dialog units into pixels under the
        // original font.
        HWND plain = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_OPTIONS), nullptr, nullptr, 0);
        MapDialogRect(plain, &units);
        DestroyWindow(plain);
        // Going from 8 to 12 points should widen the dialog by about half; asking for more than a
        // quarter leaves room for differences between faces. If the plain width were 400 pixels,
        // the new one would have to exceed 500.
        EXPECT_GT(client.right, units.right * 5 / 4);
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
}

}  // namespace
}  // namespace dialogs_test
