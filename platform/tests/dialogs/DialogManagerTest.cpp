/*
 * Exercises the dialog manager against real windows: dialogs built from compiled templates, modal
 * dialogs that disable their owner, and keys routed through IsDialogMessageW. The tests share the
 * DialogTest fixture, which supplies the owner window, the compiled module and the message box
 * answerer. Keyboard tests put simulated keys through KeysThrough, and window or dialog procedures
 * record the resulting clicks in file-level vectors. Those vectors outlive a single test, so they
 * are cleared before the keys under test are sent. Many checks are tables of cases run in a loop,
 * where each case sets up its own starting state.
 */
#include "DialogTest.h"

#include "platform/user/simulate.h"
#include "platform/win32/dialog_template.h"
#include "tests/support/PumpMessages.h"

namespace dialogs_test {
namespace {

// One dialog with a control by ordinal (the edit) and one by class name (the progress bar).
std::string LayoutScript(int points) {
    // The font size is the one part that varies. The rectangles in dialog units stay the same, so
    // a difference in pixels between two compiled scripts comes from the font.
    return "100 DIALOGEX 10, 10, 200, 100\n"
           "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
           "CAPTION \"Layout\"\n"
           "FONT " + std::to_string(points) + ", \"MS Shell Dlg\", 400, 0, 0x1\n"
           "BEGIN\n"
           "    EDITTEXT 1001, 10, 20, 80, 14\n"
           "    CONTROL \"\", 1002, \"msctls_progress32\", 0, 10, 40, 180, 10\n"
           "    DEFPUSHBUTTON \"OK\", IDOK, 140, 80, 50, 14\n"
           "END\n";
}

// Each font size is laid out twice, from the extended template and from its classic rewrite, and
// the two must agree. The extended results are then compared across the sizes.
TEST_F(DialogTest, TemplateIsLaidOutInItsFontsDialogUnitsInEitherForm) {
    struct Laid {
        RECT edit, progress, client;
    };
    auto layOut = [&](HINSTANCE module, const void* bytes) {
        // There is no dialog procedure, so the layout measured is the dialog manager's own.
        HWND dialog = CreateDialogIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(bytes), owner_, nullptr, 0);
        EXPECT_NE(dialog, nullptr);
        wchar_t cls[32] = {};
        GetClassNameW(GetDlgItem(dialog, 1002), cls, 32);
        // Reading the class back shows that the control named by a string became that class; a
        // missing control would leave the buffer empty and fail here.
        EXPECT_STREQ(cls, L"msctls_progress32");
        Laid laid{RectIn(dialog, 1001), RectIn(dialog, 1002), {}};
        GetClientRect(dialog, &laid.client);
        // The controls are where MapDialogRect puts their template rectangles.
        RECT expected{10, 20, 90, 34};
        // MapDialogRect takes edges while the template gives sizes, so 10, 20, 80, 14 became right
        // 10 + 80 = 90 and bottom 20 + 14 = 34. The call converts them in place to pixels, using
        // this dialog's font.
        MapDialogRect(dialog, &expected);
        EXPECT_EQ(laid.edit.left, expected.left);
        EXPECT_EQ(laid.edit.bottom, expected.bottom);
        DestroyWindow(dialog);
        return laid;
    };
    std::vector<Laid> sizes;
    for (int points : {8, 16}) {
        gdi_test::ResourceModule resources;
        HINSTANCE module = resources.Compile(LayoutScript(points));
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(100), RT_DIALOG);
        // LockResource gives a pointer into the module's resource data, not a copy, so the module
        // has to stay loaded while these bytes are used below.
        const void* bytes = LockResource(LoadResource(module, found));
        Laid extended = layOut(module, bytes);
        // The same template in the classic form lays out the same.
        platform::DialogTemplate parsed;
        ASSERT_TRUE(platform::ReadDialogTemplate(bytes, SizeofResource(module, found), &parsed));
        // An extended template is marked by its version and signature fields. With both zero, the
        // structure is written back as a plain DLGTEMPLATE.
        parsed.version = parsed.signature = 0;
        std::vector<BYTE> classic = platform::WriteDialogTemplate(parsed);
        Laid fromClassic = layOut(module, classic.data());
        EXPECT_TRUE(EqualRect(&extended.edit, &fromClassic.edit));
        EXPECT_TRUE(EqualRect(&extended.client, &fromClassic.client));
        sizes.push_back(extended);
    }
    // Twice the font: about twice the pixels for the same dialog units.
    const int small = sizes[0].progress.right - sizes[0].progress.left;
    const int large = sizes[1].progress.right - sizes[1].progress.left;
    // The limit is one and a half times, not exactly twice, because font metrics are rounded to
    // whole pixels. A small width of 270, for example, asks for more than 405.
    EXPECT_GT(large, small * 3 / 2);
    EXPECT_GT(sizes[1].client.bottom, sizes[0].client.bottom * 3 / 2);
}

// An icon named by an ordinal the module lacks is the system's icon of that
// number (IDI_INFORMATION here); one that neither has stays empty.
TEST_F(DialogTest, IconByOrdinalFallsBackToTheSystemIcons) {
    // The two icons differ in their ordinal: neither is defined in this script, but 32516 is a
    // system icon number and 4711 is not.
    HINSTANCE module = Compile("100 DIALOGEX 10, 10, 100, 50\n"
                               "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\n"
                               "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"
                               "BEGIN\n"
                               "    ICON 32516, 1001, 7, 7, 21, 20\n"
                               "    ICON 4711, 1002, 40, 7, 21, 20\n"
                               "END\n");
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(100), owner_, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    // STM_GETICON returns 0 for a static control that holds no icon, which tells the two outcomes
    // apart without looking at pixels.
    EXPECT_NE(SendDlgItemMessageW(dialog, 1001, STM_GETICON, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1002, STM_GETICON, 0, 0), 0);
    DestroyWindow(dialog);
}

// The dialog of the modal tests: it ends on IDOK and IDCANCEL with their ids.
INT_PTR CALLBACK EndingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // The results 42 and 7 differ from the button ids, from the 0 expected for a destroyed dialog
    // and from the -1 of a failed creation, so a result shows which path ended the dialog.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : 7);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// Each case ends the same dialog in a different way and checks both the value DialogBoxParamW
// returns and the owner's enabled state, during and after the call.
TEST_F(DialogTest, OwnerIsDisabledWhileModalAndEnabledAgainHoweverTheDialogEnds) {
    HINSTANCE module = Compile(LayoutScript(8));
    struct Case {
        const char* name;
        // When false, no answerer is installed and the answer function is null; it must not be
        // called.
        bool answerer;
        std::function<int(HWND dialog)> answer;
        INT_PTR result;
    };
    const Case cases[] = {
        {"the answer presses OK", true, [](HWND) { return IDOK; }, 42},
        {"the answerer clicks Cancel itself", true,
         [](HWND d) {
             // SendMessageW runs EndingProc before it returns, so the dialog has already ended
             // with 7 when IDOK is returned. Expecting 7 and not 42 checks that the later answer
             // does not replace the first result.
             SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
             return IDOK;
         },
         7},
        {"the dialog is destroyed", true,
         [](HWND d) {
             // Nothing calls EndDialog here, so there is no result to pass on and the modal call
             // must still return, with 0.
             DestroyWindow(d);
             return IDOK;
         },
         0},
        {"offscreen without an answerer it is cancelled", false, nullptr, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start with values the checks below reject, so a case whose answerer was never
        // called fails instead of passing by accident.
        bool ownerEnabledMeanwhile = true;
        int focusMeanwhile = 0;
        if (c.answerer)
            Answer([&](const platform::MessageBoxRequest& r) {
                ownerEnabledMeanwhile = IsWindowEnabled(owner_);
                focusMeanwhile = GetDlgCtrlID(GetFocus());
                EXPECT_EQ(r.caption, L"Layout");
                return c.answer(r.dialog);
            });
        else
            platform::SetMessageBoxAnswerer(nullptr);
        // The dialog is given a child as its parent. The window that has to be disabled is the
        // top-level one above it, which is why the checks look at owner_ and not at the child.
        HWND child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_, nullptr,
                                     nullptr, nullptr);
        EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(100), child, &EndingProc, 0), c.result);
        EXPECT_TRUE(IsWindowEnabled(owner_));
        if (c.answerer) {
            EXPECT_FALSE(ownerEnabledMeanwhile);
            // WM_INITDIALOG answered TRUE: the first tab stop, the edit, has the focus.
            EXPECT_EQ(focusMeanwhile, 1001);
        }
        DestroyWindow(child);
    }
    // The script has no dialog 999, so creation fails with -1, and the owner must not be left
    // disabled.
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(999), owner_, &EndingProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// A parent that is no dialog: its commands are recorded.
struct Command {
    UINT id;
    // The handle of the control that sent the command, or 0 when no control did, as for Escape.
    LPARAM lParam;
};
std::vector<Command> g_commands;

LRESULT CALLBACK RecordingParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, so this also lets through the IDCANCEL command that Escape produces. Edit
    // notifications such as EN_CHANGE have a nonzero high word and are left out.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        g_commands.push_back({LOWORD(wParam), lParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Simulated keys, held together, pumped through IsDialogMessageW as a tool
// box's or a modeless dialog's loop does.
void KeysThrough(HWND dialog, const std::vector<int>& keys) {
    // The keys go down in order and come up in reverse, so a modifier listed first encloses the
    // rest: Shift down, Tab down, Tab up, Shift up.
    for (int vk : keys)
        platform::SimulateKey(vk, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        platform::SimulateKey(*it, false);
    // The filter reports TRUE for messages that IsDialogMessageW has handled itself.
    test::PumpMessages([dialog](MSG& msg) { return IsDialogMessageW(dialog, &msg) != FALSE; });
}

// A plain window, not a dialog, filled with controls whose creation order is also their tab order.
// The key cases depend on that order and on the WS_GROUP and WS_TABSTOP styles, so inserting or
// moving a control changes their expected results.
class KeyTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingParent;
        wc.lpszClassName = L"DialogKeyParent";
        // The result is not checked: registering the name again for a later test in the same
        // process fails, and the first registration still serves.
        RegisterClassW(&wc);
        pane_ = CreateWindowExW(0, L"DialogKeyParent", L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        auto make = [&](LPCWSTR cls, LPCWSTR text, DWORD style, int id) {
            // The id sets the vertical position: id 13 gives 260 % 200 = 60, so y is 70. The
            // remainder keeps the controls inside the pane's height.
            return CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, 10, 10 + 20 * id % 200, 80, 18, pane_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        // The label has to come directly before the edit, since its mnemonic passes the focus to
        // the control that follows it.
        make(L"Static", L"&Name:", SS_LEFT, 11);
        make(L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, 12);
        // WS_GROUP starts the radio group here and the next WS_GROUP, on 16, ends it, so the arrow
        // keys move among 13, 14 and 15.
        make(L"Button", L"&Fast", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 13);
        make(L"Button", L"&Safe", BS_AUTORADIOBUTTON, 14);
        make(L"Button", L"S&low", BS_AUTORADIOBUTTON | WS_DISABLED, 15);
        make(L"Button", L"&Backup", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 16);
        // ES_WANTRETURN makes this edit claim Enter for itself; edit 12 lacks it, so Enter there
        // goes to the default button.
        make(L"Edit", L"", WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 17);
        make(L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
        make(L"Button", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
        SetActiveWindow(pane_);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(pane_);
        DialogTest::TearDown();
    }
    void Keys(const std::vector<int>& keys) { KeysThrough(pane_, keys); }
    HWND pane_ = nullptr;
};

TEST_F(KeyTest, KeysMoveTheFocusPressButtonsAndGoToControlsThatAskForThem) {
    struct Case {
        const char* name;
        int focus;               // control id with the focus before
        std::vector<int> keys;   // held together, in order
        int focusAfter;
        int command;             // the BN_CLICKED command the parent hears, 0: none
        bool commandHasButton;   // its lParam is the button
        int checked;             // a radio or check box checked afterwards, 0: none asked
    };
    // The group cases follow from the styles in SetUp. Down from 14 meets the disabled 15 and
    // wraps to 13; Up from 13 wraps to 15, skips it and lands on 14. Tab from IDCANCEL wraps past
    // label 11, which is no tab stop, to edit 12.
    const Case cases[] = {
        {"Tab goes to the next tab stop", 12, {VK_TAB}, 13, 0, false, 0},
        {"Shift+Tab goes back", 13, {VK_SHIFT, VK_TAB}, 12, 0, false, 0},
        {"Tab wraps round from the last tab stop", IDCANCEL, {VK_TAB}, 12, 0, false, 0},
        {"Down moves in the radio group and checks", 13, {VK_DOWN}, 14, 14, true, 14},
        {"Down skips a disabled button and wraps to the group's start", 14, {VK_DOWN}, 13, 13, true, 13},
        {"Up wraps backwards", 13, {VK_UP}, 14, 14, true, 14},
        {"Enter in an edit presses the default button", 12, {VK_RETURN}, 12, IDOK, true, 0},
        {"Enter on a push button presses it", IDCANCEL, {VK_RETURN}, IDCANCEL, IDCANCEL, true, 0},
        {"Enter goes to an edit that wants it", 17, {VK_RETURN}, 17, 0, false, 0},
        {"Escape sends IDCANCEL with lParam 0", 12, {VK_ESCAPE}, 12, IDCANCEL, false, 0},
        {"Alt+mnemonic of a label goes to the control after it", 16, {VK_MENU, 'N'}, 12, 0, false, 0},
        {"Alt+mnemonic of a check box presses it", 12, {VK_MENU, 'B'}, 16, 16, true, 16},
        {"a mnemonic letter presses a button where no characters are taken", 13, {'B'}, 16, 16, true, 16},
        {"a letter typed into an edit stays there", 12, {'B'}, 12, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state, since earlier ones may have moved the radio check,
        // ticked the box or typed into the edit.
        CheckRadioButton(pane_, 13, 15, 13);
        CheckDlgButton(pane_, 16, BST_UNCHECKED);
        SetDlgItemTextW(pane_, 12, L"");
        SetFocus(GetDlgItem(pane_, c.focus));
        Pump();
        // Cleared after the focus change has been pumped, so that a click notification caused by
        // the preparation is not counted as a result of the keys.
        g_commands.clear();
        Keys(c.keys);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter);
        if (c.command) {
            // An assertion, because the lines below index the first entry.
            ASSERT_EQ(g_commands.size(), 1u);
            EXPECT_EQ(g_commands[0].id, static_cast<UINT>(c.command));
            EXPECT_EQ(g_commands[0].lParam != 0, c.commandHasButton);
        } else {
            EXPECT_TRUE(g_commands.empty());
        }
        if (c.checked)
            EXPECT_EQ(IsDlgButtonChecked(pane_, c.checked), BST_CHECKED);
    }
    // This reads what the last case left behind, so the letter case has to stay last in the table.
    // The letter is lower case because no Shift was held.
    EXPECT_EQ(Text(pane_, 12), L"b");
}

TEST_F(KeyTest, DialogNumbersReadWholeOrNotAtAll) {
    struct Case {
        const wchar_t* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // The long numbers sit at the limits: 4294967295 is the largest UINT and one more overflows,
    // while 2147483648 is one above the largest signed value. A refused text yields 0, so the
    // translated flag is what separates it from a real zero.
    const Case cases[] = {
        {L" 42 ", FALSE, 42, TRUE},       {L"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {L"-5", FALSE, 0, FALSE},         {L"12x", TRUE, 0, FALSE},
        {L"", TRUE, 0, FALSE},            {L"4294967295", FALSE, 4294967295u, TRUE},
        {L"4294967296", FALSE, 0, FALSE}, {L"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(pane_, 12, c.text);
        // Starts as the opposite of the expected flag, so a call that never writes it fails.
        BOOL translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(pane_, 12, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
}

// --- Owner-drawn buttons --------------------------------------------------------------

constexpr int kNameEdit = 1001, kPicture = 1002, kFirstOfPair = 1003, kSecondOfPair = 1004, kApply = 1005;
// PicturesProc fills the buttons with this colour and ExpectPictures reads it back from the
// window, so both must use the same constant.
constexpr COLORREF kPictureColor = RGB(200, 30, 40);

// Owner-drawn buttons between an edit and push buttons, two of them in a
// group of their own; the dialog draws each as a picture of one colour.
const char kPicturesDialog[] = R"(
100 DIALOGEX 10, 10, 220, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Pictures"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1001, 10, 10, 80, 14
    CONTROL         "", 1002, "Button", BS_OWNERDRAW | WS_TABSTOP, 100, 8, 30, 20
    CONTROL         "", 1003, "Button", BS_OWNERDRAW | WS_TABSTOP | WS_GROUP, 10, 40, 30, 20
    CONTROL         "", 1004, "Button", BS_OWNERDRAW, 50, 40, 30, 20
    PUSHBUTTON      "Apply", 1005, 100, 40, 50, 14, WS_GROUP
    DEFPUSHBUTTON   "OK", IDOK, 100, 80, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 160, 80, 50, 14
END
)";

std::vector<int> g_pictureCommands;

INT_PTR CALLBACK PicturesProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        HBRUSH brush = CreateSolidBrush(kPictureColor);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    case WM_COMMAND:
        // Clicks are recorded and not acted on. OK therefore leaves the dialog open, and the test
        // can go on after pressing Enter.
        if (HIWORD(wParam) == BN_CLICKED)
            g_pictureCommands.push_back(LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

class OwnerDrawnButtonsInDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Compile(kPicturesDialog);
        dialog_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), owner_, &PicturesProc, 0);
        ASSERT_NE(dialog_, nullptr);
        ShowWindow(dialog_, SW_SHOW);
        Pump();
        // Drops clicks heard while the dialog was being created and shown, because the test
        // compares the whole vector.
        g_pictureCommands.clear();
    }
    void TearDown() override {
        DestroyWindow(dialog_);
        DialogTest::TearDown();
    }
    void Keys(const std::vector<int>& keys) { KeysThrough(dialog_, keys); }
    DWORD TypeOf(int id) const {
        // The button type is a value in the low style bits, not a set of flags, so it is masked
        // out and compared as a whole.
        return static_cast<DWORD>(GetWindowLongW(GetDlgItem(dialog_, id), GWL_STYLE)) & BS_TYPEMASK;
    }
    // The button's answer to WM_GETDLGCODE says whether it is currently the default push button,
    // an ordinary one or neither.
    LRESULT CodeOf(int id) const { return SendDlgItemMessageW(dialog_, id, WM_GETDLGCODE, 0, 0); }
    // Every owner-drawn button is owner-drawn still and shows its picture.
    void ExpectPictures(const char* when) {
        SCOPED_TRACE(when);
        for (int id : {kPicture, kFirstOfPair, kSecondOfPair}) {
            HWND button = GetDlgItem(dialog_, id);
            EXPECT_EQ(TypeOf(id), static_cast<DWORD>(BS_OWNERDRAW)) << id;
            // Forces a fresh paint, so that the pixel read below shows how the button draws itself
            // now and not what was painted before the focus moved.
            InvalidateRect(button, nullptr, TRUE);
            UpdateWindow(button);
            Pump();
            EXPECT_EQ(platform::GetWindowPixel(button, 10, 10), kPictureColor) << id;
        }
    }
    HWND dialog_ = nullptr;
};

// The dialog manager moves the default look to a push button that takes the
// focus and back when it leaves; owner-drawn buttons it reaches by Tab or the
// arrow keys stay owner-drawn (no default look replaces their type), and
// Enter on one presses the default button.
TEST_F(OwnerDrawnButtonsInDialog, KeepTheirTypeAndPictureWhereverTheFocusGoes) {
    // WM_INITDIALOG returned TRUE, so the focus begins on the first tab stop.
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kNameEdit);
    ExpectPictures("at the start");

    Keys({VK_TAB});
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kPicture);
    EXPECT_EQ(CodeOf(IDOK) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON) << "OK stays the default";
    ExpectPictures("Tab reached one");
    Keys({VK_RETURN});
    // Comparing the whole vector also rules out a click from the focused picture button itself.
    EXPECT_EQ(g_pictureCommands, std::vector<int>{IDOK});

    Keys({VK_TAB});
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kFirstOfPair);
    // The second button of the pair has no WS_TABSTOP, so it is reached here by an arrow key
    // within the group.
    Keys({VK_RIGHT});
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSecondOfPair);
    ExpectPictures("an arrow key moved in their group");

    Keys({VK_TAB});
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kApply);
    EXPECT_EQ(CodeOf(kApply) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON) << "the focused push button shows it";
    // The default look has a single holder at a time: while Apply has the focus, OK must report
    // itself as an ordinary push button.
    EXPECT_EQ(CodeOf(IDOK) & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
    Keys({VK_SHIFT, VK_TAB});
    // Going back from Apply passes over the second of the pair, which is no tab stop, and lands on
    // the first.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kFirstOfPair);
    EXPECT_EQ(CodeOf(kApply) & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(CodeOf(IDOK) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON) << "back on OK";
    ExpectPictures("Shift+Tab came back from a push button");

    // A box over the dialog takes the focus; the dialog gives it back.
    SetFocus(GetDlgItem(dialog_, kPicture));
    Answer([](const platform::MessageBoxRequest&) { return IDNO; });
    EXPECT_EQ(MessageBoxW(dialog_, L"Reset all?", L"Pictures", MB_YESNO | MB_ICONWARNING), IDNO);
    // The deactivation is sent while the picture button still has the focus, so that is the
    // control the dialog remembers. Moving the focus to the owner first would leave it nothing of
    // its own to restore.
    SendMessageW(dialog_, WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(owner_);
    SendMessageW(dialog_, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kPicture);
    ExpectPictures("the focus came back after a message box");

    // Not even as the dialog's default id.
    SendMessageW(dialog_, DM_SETDEFID, kPicture, 0);
    // Tab takes the focus off the button just made the default, a point where the dialog manager
    // updates default looks and could overwrite the owner-drawn type.
    Keys({VK_TAB});
    ExpectPictures("made the default id");
}

}  // namespace
}  // namespace dialogs_test
