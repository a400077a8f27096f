/*
 * Drives drop-down combo boxes with pointer clicks and key strokes sent through the X server, then
 * checks the outcome by window messages, by the commands the dialog received and by pixels on the
 * screen. Most tests build a dialog from the template text, fill a combo box and open its list;
 * one puts a class library combo box in a dialog of its own. Input arrives asynchronously, so each
 * click or key whose effect matters is followed by pumping messages until the state changes. The
 * list has to be open and settled before an entry in it can be clicked.
 */
#include "X11Test.h"

#include "controls/CMarkerStyleComboBox.h"

#include <algorithm>

namespace combo_box_on_x11_test {
namespace {

using x11_test::Command;
using x11_test::Key;

// These repeat the numbers written in the template text below; change both together.
constexpr int kDialog = 100, kPlain = 1001, kScrolled = 1002;

// Two drop-down lists of one size, the second with WS_VSCROLL as templates
// often give it, and the dialog's buttons.
const char kComboDialog[] = R"(
100 DIALOGEX 30, 30, 220, 110
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Combo boxes"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    COMBOBOX        1001, 10, 10, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP
    COMBOBOX        1002, 110, 10, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 110, 90, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 163, 90, 50, 14
END
)";

// Fill indexes this array without a bound check, so its count must not exceed nine.
const wchar_t* const kEntries[] = {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo",
                                   L"Foxtrot", L"Golf", L"Hotel", L"India"};

// Selecting by CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so one heard later comes from the
// user's input.
void Fill(HWND combo, int count) {
    for (int i = 0; i < count; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEntries[i]));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

bool Dropped(HWND combo) { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }

// The drop-down list is a window of its own, not a dialog item, so GetDlgItem can't find it.
// GetComboBoxInfo needs cbSize set beforehand.
HWND ListOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(combo, &info);
    return info.hwndList;
}

// Looks for the exact pair of id and code, whatever its position or number of occurrences.
bool Heard(const std::vector<Command>& commands, int id, int code) {
    return std::find(commands.begin(), commands.end(), Command{id, code}) != commands.end();
}

class ComboBoxOnX11 : public x11_test::OnX11 {
protected:
    // Opens the list with a click on the combo's button, as a person does.
    void OpenByMouse(HWND combo) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        // rcButton is in the combo's client coordinates, while the pointer needs a screen
        // position.
        const POINT button = OnScreen(combo, POINT{(info.rcButton.left + info.rcButton.right) / 2,
                                                   (info.rcButton.top + info.rcButton.bottom) / 2});
        Screen().Click(button);
        ASSERT_TRUE(PumpUntil([&] { return Dropped(combo); })) << "the click on the button opens the list";
        PumpFor(300);  // the list is mapped and shown by the server
        ASSERT_TRUE(Dropped(combo)) << "the list stays open once the window manager has seen it";
    }

    // Opens the list and clicks the entry `index` in it.
    void PickByMouse(HWND combo, int index) {
        // A fatal assertion leaves only the function it stands in; this wrapper also stops the
        // pick when the list didn't open.
        ASSERT_NO_FATAL_FAILURE(OpenByMouse(combo));
        HWND list = ListOf(combo);
        RECT item{};
        // The rectangle is relative to the list and follows its scroll position, so the entry must
        // be in view for the click to hit it.
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        Screen().Click(OnScreen(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
        EXPECT_TRUE(PumpUntil([&] { return !Dropped(combo); })) << "the click on an entry closes the list";
    }
};

TEST_F(ComboBoxOnX11, AnEntryClickedInTheOpenListBecomesTheSelection) {
    HWND dialog = OpenDialog(kComboDialog, kDialog);
    HWND combo = GetDlgItem(dialog, kPlain);
    Fill(combo, 5);

    PickByMouse(combo, 2);

    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    const std::vector<Command>& heard = CommandsOf(dialog);
    EXPECT_TRUE(Heard(heard, kPlain, CBN_SELENDOK));
    EXPECT_TRUE(Heard(heard, kPlain, CBN_SELCHANGE));
    EXPECT_FALSE(Heard(heard, kPlain, CBN_SELENDCANCEL));
    // The list window outlives its closing and is only hidden, so its handle can still be asked.
    EXPECT_FALSE(IsWindowVisible(ListOf(combo)));
    EXPECT_EQ(GetFocus(), combo);
}

// The Properties tool box's marker styles: an owner-drawn combo box of the
// class library in a dialog of it.
class MarkerDialog : public CDialog {
public:
    MarkerDialog() : CDialog(kDialog) {}
    CMarkerStyleComboBox styles;

protected:
    // Puts the marker combo box where the template's plain one stands and hides that one. No
    // entries are added here, so the test relies on the control bringing its own.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        RECT r{};
        GetDlgItem(kPlain)->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, but a child is created in its parent's client
        // coordinates.
        ScreenToClient(&r);
        GetDlgItem(kPlain)->ShowWindow(SW_HIDE);
        // The height given to a drop-down combo box at creation includes its open list, hence the
        // extra room.
        r.bottom += 120;
        styles.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, r, this, 1003);
        // Starts at entry 0, so that ending at 3 proves the click changed it.
        styles.SetCurSel(0);
        return TRUE;
    }
};

TEST_F(ComboBoxOnX11, AMarkerStyleClickedInTheOpenListBecomesTheSelection) {
    gdi_test::ResourceModule module;
    // Must come before Create, which looks up the dialog template in this module.
    AfxSetResourceHandle(module.Compile(kComboDialog));
    MarkerDialog dialog;
    ASSERT_TRUE(dialog.Create(kDialog, nullptr));
    // The template has no WS_VISIBLE, so Create leaves the dialog hidden.
    dialog.ShowWindow(SW_SHOW);
    PumpFor(300);

    PickByMouse(dialog.styles.GetSafeHwnd(), 3);

    EXPECT_EQ(dialog.styles.GetCurSel(), 3);
    dialog.DestroyWindow();
}

TEST_F(ComboBoxOnX11, ComboBoxWithVerticalScrollStyleShowsNoScrollBarBesideItsField) {
    HWND dialog = OpenDialog(kComboDialog, kDialog);
    HWND plain = GetDlgItem(dialog, kPlain), scrolled = GetDlgItem(dialog, kScrolled);
    Fill(plain, 3);
    Fill(scrolled, 3);
    SetFocus(GetDlgItem(dialog, IDOK));  // neither shows the focus

    RECT plainClient{}, scrolledClient{};
    GetClientRect(plain, &plainClient);
    GetClientRect(scrolled, &scrolledClient);
    // A scroll bar on the combo box itself would narrow its client area.
    EXPECT_EQ(scrolledClient.right, plainClient.right);
    EXPECT_TRUE(PumpUntilShown(scrolled, SettledShot(plain)))
        << "the two combo boxes look alike on the screen; "
        << x11_test::DifferentPixels(Shot(scrolled), Shot(plain)) << " pixels differ";
}

TEST_F(ComboBoxOnX11, OpenListOfNineEntriesShowingSixHasItsScrollBar) {
    HWND dialog = OpenDialog(kComboDialog, kDialog);
    HWND combo = GetDlgItem(dialog, kScrolled);
    Fill(combo, 9);
    // Six of nine entries fit, so the list needs to scroll.
    SendMessageW(combo, CB_SETMINVISIBLE, 6, 0);

    OpenByMouse(combo);

    HWND list = ListOf(combo);
    RECT window{}, client{};
    GetWindowRect(list, &window);
    GetClientRect(list, &client);
    const int itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    // Counts whole entries: with 13-pixel items a client height of 90 gives 6 and passes, 91 gives
    // 7 and fails.
    EXPECT_LE(client.bottom / itemHeight, 6);
    // For example, a 135-pixel window with a 116-pixel client area leaves 135 - 116 - 2 = 17 for
    // the bar.
    EXPECT_EQ(window.right - window.left - client.right - 2, GetSystemMetrics(SM_CXVSCROLL))
        << "the list's scroll bar takes its width beside the entries";
    // The bar on the screen: its track is not the entries' background.
    const RECT inside = ClientOnScreen(list);
    // Captures a single pixel. A rectangle's right edge is exclusive, so inside.right is already
    // the first column beyond the entries, taken at half height.
    const x11_test::Picture bar = Screen().Capture(
        RECT{inside.right, inside.top + (inside.bottom - inside.top) / 2, inside.right + 1,
             inside.top + (inside.bottom - inside.top) / 2 + 1});
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    // COLORREF keeps red in its low byte, while the captured pixels have it on top: RGB(255, 0, 0)
    // is 0x0000FF there and 0xFF0000 here.
    const std::uint32_t backgroundRgb =
        (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    ASSERT_EQ(bar.pixels.size(), 1u);
    EXPECT_NE(bar.pixels[0], backgroundRgb);
    Screen().Tap(Key::Escape);
    EXPECT_TRUE(PumpUntil([&] { return !Dropped(combo); }));
}

// Alt+Down opens the list; Escape closes it. Neither leaves the dialog's
// system menu waiting for the arrows and Return that follow.
TEST_F(ComboBoxOnX11, AltDownThenEscapeLeavesTheFollowingKeysToTheComboBoxAndTheDialog) {
    HWND dialog = OpenDialog(kComboDialog, kDialog);
    HWND combo = GetDlgItem(dialog, kPlain);
    Fill(combo, 5);
    // Key strokes go to the focused window, so the combo box needs the focus before Alt is
    // pressed.
    SetFocus(combo);
    PumpFor(100);

    Screen().KeyDown(Key::Alt);
    Screen().Tap(Key::Down);
    Screen().KeyUp(Key::Alt);
    ASSERT_TRUE(PumpUntil([&] { return Dropped(combo); })) << "Alt+Down opens the list";
    PumpFor(200);
    Screen().Tap(Key::Escape);
    ASSERT_TRUE(PumpUntil([&] { return !Dropped(combo); })) << "Escape closes the list";
    PumpFor(100);
    // Zero means that the dialog hasn't ended; an Escape reaching it would have ended it with
    // IDCANCEL.
    EXPECT_EQ(EndedWith(dialog), 0) << "Escape went to the list, not to the dialog";

    // From entry 0 two Downs lead to entry 2, and Return presses the default button, OK. Keys
    // caught by a menu would leave the selection at 0.
    Screen().Tap(Key::Down);
    Screen().Tap(Key::Down);
    Screen().Tap(Key::Return);
    ASSERT_TRUE(PumpUntil([&] { return EndedWith(dialog) != 0; }));
    EXPECT_EQ(EndedWith(dialog), IDOK);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

}  // namespace
}  // namespace combo_box_on_x11_test
