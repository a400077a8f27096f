// A message box shown from a modal dialog, on a real X server: placed over
// its owner, a window of the program with only a close button, and once it is
// closed the dialog is modal as before: it takes clicks and keys (Escape
// cancels it) while its owner stays disabled.
#include "X11Test.h"

#include "platform/tests/gdi/ResourceModule.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace message_box_on_x11_test {
namespace {

using x11_test::Key;

constexpr int kList = 1001;
constexpr int kApply = 1002;
constexpr UINT_PTR kDriveTimer = 7;

const char kModalDialog[] = R"(
100 DIALOGEX 20, 20, 200, 120
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Options"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LISTBOX         1001, 10, 10, 120, 80, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP
    PUSHBUTTON      "Apply", 1002, 140, 60, 50, 14
    DEFPUSHBUTTON   "OK", IDOK, 140, 80, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 140, 100, 50, 14
END
)";

constexpr wchar_t kBoxCaption[] = L"Notice";

// What the dialog's procedure saw, step by step: the test drives the dialog
// from its own timer, since the box and the dialog run their own loops.
struct Session {
    x11_test::Desktop* screen = nullptr;
    HWND ownerList = nullptr;         // the owner's list, which had the focus
    int step = 0;
    std::chrono::steady_clock::time_point stepStarted;
    std::optional<RECT> box;          // where the server showed the box
    DWORD boxStyle = 0;               // the box's window style
    RECT dialog{};                    // where the box's owner, the dialog, was
    bool dialogEnabledAfterBox = false;
    bool ownerDisabledAfterBox = false;
    bool focusBackOnApply = false;    // the control that had the focus has it again
    int ownerSelection = -1;          // the owner's list after Down
    int clickedSelection = -1;        // the dialog's list after the click
};
Session* g_run = nullptr;

void NextStep(Session& run) {
    ++run.step;
    run.stepStarted = std::chrono::steady_clock::now();
}

std::chrono::milliseconds InStep(const Session& run) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run.stepStarted);
}

int SelectionOf(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

// Clicks the list's item as a person would.
void ClickItem(const Session& run, HWND list, int item) {
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    POINT at{10, item * itemHeight + itemHeight / 2};
    ClientToScreen(list, &at);
    run.screen->Click(at);
}

void Drive(HWND dialog) {
    Session& run = *g_run;
    if (InStep(run) > std::chrono::seconds(10)) {
        ADD_FAILURE() << "step " << run.step << " did not finish";
        EndDialog(dialog, -1);
        return;
    }
    HWND list = GetDlgItem(dialog, kList);
    switch (run.step) {
    case 0: {  // the dialog shows and has the keyboard: a click on Apply shows the box
        if (!run.screen->ScreenRectOf(L"Options") || run.screen->FocusedTitle() != L"Options")
            return;
        RECT apply{};
        GetWindowRect(GetDlgItem(dialog, kApply), &apply);
        NextStep(run);
        run.screen->Click(POINT{(apply.left + apply.right) / 2, (apply.top + apply.bottom) / 2});
        return;
    }
    case 1:  // the box is up: note where, and close it with Return
        run.box = run.screen->ScreenRectOf(kBoxCaption);
        if (!run.box)
            return;
        GetWindowRect(dialog, &run.dialog);
        if (HWND shown = FindWindowW(nullptr, kBoxCaption))
            run.boxStyle = static_cast<DWORD>(GetWindowLongW(shown, GWL_STYLE));
        run.screen->Tap(Key::Return);
        NextStep(run);
        return;
    case 3:  // the box closed and the dialog has the keyboard again: Down goes
             // to the dialog (the focus moves on from Apply), not to the owner's list
        if (run.screen->FocusedTitle() != L"Options")
            return;
        run.screen->Tap(Key::Down);
        NextStep(run);
        return;
    case 4:  // Down arrived, wherever it went
        if (GetFocus() == GetDlgItem(dialog, kApply) && SelectionOf(run.ownerList) == 0)
            return;
        run.ownerSelection = SelectionOf(run.ownerList);
        ClickItem(run, list, 2);
        NextStep(run);
        return;
    case 5:  // clicked: then Escape cancels the dialog
        run.clickedSelection = SelectionOf(list);
        if (run.clickedSelection != 2)
            return;
        run.screen->Tap(Key::Escape);
        NextStep(run);
        return;
    default:
        return;
    }
}

INT_PTR CALLBACK ModalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (const wchar_t* item : {L"Display", L"Folders", L"Files", L"Integration"})
            SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
        SetTimer(dialog, kDriveTimer, 100, nullptr);
        g_run->stepStarted = std::chrono::steady_clock::now();
        return TRUE;
    case WM_TIMER:
        if (wParam == kDriveTimer)
            Drive(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kApply && HIWORD(wParam) == BN_CLICKED) {
            MessageBoxW(dialog, L"The new icons show after the next start.", kBoxCaption,
                        MB_OK | MB_ICONINFORMATION);
            g_run->dialogEnabledAfterBox = IsWindowEnabled(dialog) != FALSE;
            g_run->ownerDisabledAfterBox = IsWindowEnabled(GetParent(g_run->ownerList)) == FALSE;
            g_run->focusBackOnApply = GetFocus() == GetDlgItem(dialog, kApply);
            NextStep(*g_run);
        } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            KillTimer(dialog, kDriveTimer);
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

using MessageBoxOnX11 = x11_test::OnX11;

// As the program's options sheet over its main window, whose signal list had
// the focus.
TEST_F(MessageBoxOnX11, ABoxFromAModalDialogLeavesTheDialogModalAndWorking) {
    HWND owner = Keep(CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 700, 500,
                                      nullptr, nullptr, nullptr, nullptr));
    HWND ownerList = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 200, 200, owner,
                                     nullptr, nullptr, nullptr);
    for (const wchar_t* item : {L"Signal 1", L"Signal 2", L"Signal 3"})
        SendMessageW(ownerList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(ownerList, LB_SETCURSEL, 0, 0);
    SetActiveWindow(owner);
    SetFocus(ownerList);
    ASSERT_TRUE(PumpUntil([&] { return Screen().ScreenRectOf(L"Owner").has_value(); }));
    gdi_test::ResourceModule module;
    HINSTANCE resources = module.Compile(kModalDialog);
    Session run;
    run.screen = &Screen();
    run.ownerList = ownerList;
    g_run = &run;
    const INT_PTR ended = DialogBoxParamW(resources, MAKEINTRESOURCEW(100), owner, ModalProc, 0);
    g_run = nullptr;

    EXPECT_EQ(ended, IDCANCEL) << "Escape cancels the dialog after the box";
    EXPECT_TRUE(run.focusBackOnApply) << "the dialog's focus is where it was";
    EXPECT_EQ(run.ownerSelection, 0) << "not the owner's list behind the modal dialog";
    EXPECT_EQ(run.clickedSelection, 2) << "a click reaches the dialog's list after the box";
    EXPECT_TRUE(run.dialogEnabledAfterBox);
    EXPECT_TRUE(run.ownerDisabledAfterBox) << "the dialog is still modal";
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner works again once the dialog ended";
    ASSERT_TRUE(run.box.has_value()) << "the box was never shown";
    const RECT& box = *run.box;
    EXPECT_GE(box.top, 0) << "its caption is on the screen";
    EXPECT_LE(std::abs((box.left + box.right) - (run.dialog.left + run.dialog.right)) / 2, 40)
        << "centred on its owner, the dialog";
    // A window of the program, whose caption shows the buttons its style asks
    // for: close alone.
    EXPECT_EQ(run.boxStyle & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(run.boxStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
}

}  // namespace
}  // namespace message_box_on_x11_test
