/*
 * Holds the space bar down on a button of a dialog through the X server and checks that the
 * repeats produce a single click, on release. During the hold the button's window procedure is
 * replaced by one that notes the space key's messages in g_keys and passes them on to the
 * procedure saved in g_buttonProc. Afterwards the test compares the dialog's commands, the check
 * state and the recorded messages.
 */
#include "X11Test.h"

#include <algorithm>

namespace key_repeat_on_x11_test {
namespace {

using x11_test::Command;
using x11_test::Key;

// The dialog text below repeats these numbers as literals, so they change together.
constexpr int kDialog = 100, kPush = 1001, kCheck = 1002;

const char kButtonsDialog[] = R"(
100 DIALOGEX 30, 30, 200, 60
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Held keys"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    PUSHBUTTON      "&Apply", 1001, 10, 10, 60, 14
    AUTOCHECKBOX    "&Follow", 1002, 80, 12, 60, 10
    DEFPUSHBUTTON   "OK", IDOK, 140, 40, 50, 14
END
)";

// The key messages a button got, in order.
struct KeyMessage {
    UINT message;
    // Bit 30 says whether the key was already down; the low 16 bits are the repeat count.
    LPARAM lParam;
};
std::vector<KeyMessage> g_keys;
WNDPROC g_buttonProc = nullptr;

LRESULT CALLBACK RecordingButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_SPACE)
        g_keys.push_back(KeyMessage{message, lParam});
    return CallWindowProcW(g_buttonProc, hwnd, message, wParam, lParam);
}

struct HeldKeyCase {
    int id;
    UINT checkAfter;  // BM_GETCHECK once the key is up
};

class HeldSpaceOnX11 : public x11_test::OnX11, public ::testing::WithParamInterface<HeldKeyCase> {};

// Space held for a second repeats a dozen times and more; the button is
// clicked once, when the key goes up, and a check box toggles once.
TEST_P(HeldSpaceOnX11, ClicksTheButtonOnceWhenTheKeyGoesUp) {
    HWND dialog = OpenDialog(kButtonsDialog, kDialog);
    HWND button = GetDlgItem(dialog, GetParam().id);
    // The list is global and would otherwise still hold the previous case's messages.
    g_keys.clear();
    g_buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingButtonProc)));
    SetFocus(button);
    PumpFor(100);

    Screen().KeyDown(Key::Space);
    PumpFor(1000);
    Screen().KeyUp(Key::Space);
    // The release arrives by way of the server, so wait until it is the last message recorded.
    PumpUntil([] { return !g_keys.empty() && g_keys.back().message == WM_KEYUP; });
    PumpFor(100);
    SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_buttonProc));

    const std::vector<Command>& heard = CommandsOf(dialog);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Command{GetParam().id, BN_CLICKED}), 1);
    // A push button has no check state and answers 0, which is BST_UNCHECKED, so both cases share
    // this line.
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(GetParam().checkAfter));
    // Six means the first press, at least four repeats and the release.
    ASSERT_GE(g_keys.size(), 6u) << "the held key repeats";
    EXPECT_EQ(g_keys.front().message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_keys.front().lParam & (1 << 30), 0) << "the first press was up before";
    // Skips the first press and the final release: of six messages it checks 1 to 4. X by default
    // reports a repeat as a release and a press, and a release passed on as WM_KEYUP would fail
    // here.
    for (std::size_t i = 1; i + 1 < g_keys.size(); ++i) {
        EXPECT_EQ(g_keys[i].message, static_cast<UINT>(WM_KEYDOWN)) << "a repeat is a key-down alone, at " << i;
        EXPECT_NE(g_keys[i].lParam & (1 << 30), 0) << "a repeat was down before, at " << i;
        EXPECT_GE(g_keys[i].lParam & 0xFFFF, 1) << "its repeat count, at " << i;
    }
    EXPECT_EQ(g_keys.back().message, static_cast<UINT>(WM_KEYUP));
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeldSpaceOnX11,
                         ::testing::Values(HeldKeyCase{kPush, BST_UNCHECKED}, HeldKeyCase{kCheck, BST_CHECKED}));

}  // namespace
}  // namespace key_repeat_on_x11_test
