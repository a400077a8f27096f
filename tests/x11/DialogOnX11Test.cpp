#include "X11Test.h"

#include "platform/user/simulate.h"

#include <string>

namespace dialog_on_x11_test {
namespace {

using x11_test::Key;
using x11_test::Picture;

constexpr int kDialog = 100;

// --- Placement -------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    int x, y;  // the template's position, dialog units
};

class DialogPlacementOnX11 : public x11_test::OnX11, public ::testing::WithParamInterface<PlacementCase> {};

// A captioned dialog of 160 x 60 dialog units with an OK button, at (x, y).
std::string CaptionedDialog(int x, int y, const std::string& caption) {
    return "100 DIALOGEX " + std::to_string(x) + ", " + std::to_string(y) + R"(, 160, 60
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION ")" + caption + R"("
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 100, 40, 50, 14
END
)";
}

// Without an owner the template's position is the screen's; the dialog
// manager moves a dialog that would stick out so that the whole window,
// caption first, is on the work area.
TEST_P(DialogPlacementOnX11, DialogWithoutOwnerOpensWholeOnTheWorkArea) {
    HWND dialog = OpenDialog(CaptionedDialog(GetParam().x, GetParam().y, "Placed"), kDialog);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT r = ScreenRectOf(dialog);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    std::optional<RECT> shown;
    PumpUntil([&] { return (shown = Screen().ScreenRectOf(L"Placed")).has_value(); });
    ASSERT_TRUE(shown.has_value()) << "the window manager lists the dialog";
    EXPECT_EQ(shown->left, r.left);
    EXPECT_EQ(shown->top, r.top) << "the server shows the dialog where the layer placed it";
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogPlacementOnX11,
                         ::testing::Values(PlacementCase{"AtTheOrigin", 0, 0},
                                           PlacementCase{"PastTheBottomRightCorner", 900, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Keyboard ---------------------------------------------------------------------

constexpr int kName = 1001, kOne = 1002, kTwo = 1003, kThree = 1004;

const char kTabDialog[] = R"(
100 DIALOGEX 30, 30, 200, 80
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Tabbing"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1001, 10, 10, 100, 14, ES_AUTOHSCROLL
    AUTOCHECKBOX    "&One", 1002, 10, 32, 50, 10
    PUSHBUTTON      "&Two", 1003, 70, 30, 50, 14
    AUTOCHECKBOX    "T&hree", 1004, 130, 32, 50, 10
    DEFPUSHBUTTON   "OK", IDOK, 140, 60, 50, 14
END
)";

using DialogKeysOnX11 = x11_test::OnX11;

// Tab moves the focus from control to control; the focus rectangle goes with
// it: each control looks, once the focus has left it, as it did before.
TEST_F(DialogKeysOnX11, TabMovesTheFocusRectangleFromControlToControl) {
    HWND dialog = OpenDialog(kTabDialog, kDialog);
    ASSERT_EQ(GetFocus(), GetDlgItem(dialog, kName));
    const int order[] = {kOne, kTwo, kThree};
    Picture before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = SettledShot(GetDlgItem(dialog, order[i]));

    for (int i = 0; i < 3; ++i) {
        HWND control = GetDlgItem(dialog, order[i]);
        Screen().Tap(Key::Tab);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == control; })) << "Tab reaches control " << order[i];
        EXPECT_TRUE(PumpUntil([&] { return Shot(control) != before[i]; }, 2000))
            << "control " << order[i] << " shows that it has the focus";
        if (i > 0) {
            HWND left = GetDlgItem(dialog, order[i - 1]);
            EXPECT_TRUE(PumpUntilShown(left, before[i - 1]))
                << "control " << order[i - 1] << " shows no focus once the focus left it; "
                << x11_test::DifferentPixels(Shot(left), before[i - 1]) << " pixels differ";
        }
    }
}

// --- Owner-drawn buttons ----------------------------------------------------------

constexpr int kPicture = 1002, kPictureTwin = 1003, kApply = 1004;
constexpr COLORREF kPictureColor = RGB(30, 140, 60);
constexpr UINT_PTR kAnswerTimer = 9;
constexpr wchar_t kQuestionCaption[] = L"Question";

// Two owner-drawn buttons in a group of their own, between an edit and push
// buttons, as the options sheet's image buttons stand beside its OK row.
const char kPicturesDialog[] = R"(
100 DIALOGEX 30, 30, 200, 80
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Pictures"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1001, 10, 10, 100, 14, ES_AUTOHSCROLL
    CONTROL         "", 1002, "Button", BS_OWNERDRAW | WS_TABSTOP | WS_GROUP, 10, 32, 30, 20
    CONTROL         "", 1003, "Button", BS_OWNERDRAW, 50, 32, 30, 20
    PUSHBUTTON      "&Apply", 1004, 90, 34, 50, 14, WS_GROUP
    DEFPUSHBUTTON   "OK", IDOK, 140, 60, 50, 14
END
)";

using OwnerDrawnButtonsOnX11 = x11_test::OnX11;

// Real keys move the focus over owner-drawn buttons by Tab, Shift+Tab and
// the arrow keys, and a message box that one of them opens gives the focus
// back: the server shows their pictures all along.
TEST_F(OwnerDrawnButtonsOnX11, KeepTheirPicturesWhenTheFocusReachesThemOrComesBack) {
    int answered = 0;
    auto hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            HBRUSH brush = CreateSolidBrush(kPictureColor);
            FillRect(item->hDC, &item->rcItem, brush);
            DeleteObject(brush);
        } else if (message == WM_COMMAND && LOWORD(wParam) == kPicture && HIWORD(wParam) == BN_CLICKED) {
            SetTimer(dialog, kAnswerTimer, 50, nullptr);
            answered = MessageBoxW(dialog, L"Reset all settings?", kQuestionCaption, MB_YESNO | MB_ICONWARNING);
        } else if (message == WM_TIMER && wParam == kAnswerTimer &&
                   Screen().ScreenRectOf(kQuestionCaption).has_value()) {
            KillTimer(dialog, kAnswerTimer);
            Screen().Tap(Key::Return);
        }
    };
    HWND dialog = OpenDialog(kPicturesDialog, kDialog, nullptr, hook);
    const COLORREF shown = kPictureColor;
    const auto picturesShown = [&] {
        for (int id : {kPicture, kPictureTwin}) {
            HWND button = GetDlgItem(dialog, id);
            if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW)
                return false;
            const Picture shot = Shot(button);
            const std::uint32_t centre = shot.At(shot.width / 2, shot.height / 2);
            if (centre != ((GetRValue(shown) << 16) | (GetGValue(shown) << 8) | GetBValue(shown)))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpUntil(picturesShown)) << "as the dialog opens";

    Screen().Tap(Key::Tab);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dialog, kPicture); }));
    EXPECT_TRUE(PumpUntil(picturesShown)) << "Tab reached one";
    Screen().Tap(Key::Down);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dialog, kPictureTwin); }));
    EXPECT_TRUE(PumpUntil(picturesShown)) << "Down moved in their group";
    Screen().Tap(Key::Tab);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dialog, kApply); }));
    Screen().KeyDown(Key::Shift);
    Screen().Tap(Key::Tab);
    Screen().KeyUp(Key::Shift);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dialog, kPicture); }));
    EXPECT_TRUE(PumpUntil(picturesShown)) << "Shift+Tab came back from a push button";

    Screen().Tap(Key::Space);
    ASSERT_TRUE(PumpUntil([&] { return answered != 0; }, 10000)) << "the question was answered";
    EXPECT_EQ(answered, IDYES);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dialog, kPicture); }))
        << "the focus is back on the button";
    EXPECT_TRUE(PumpUntil(picturesShown)) << "after the message box";
}

// --- Sizing -----------------------------------------------------------------------

constexpr int kGroup = 1001, kChoice = 1002;

const char kSizableDialog[] = R"(
100 DIALOGEX 30, 30, 180, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
CAPTION "Sizable"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    GROUPBOX        "Range", 1001, 7, 7, 166, 60
    COMBOBOX        1002, 14, 22, 150, 80, CBS_DROPDOWNLIST | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 123, 79, 50, 14
END
)";

// The dialog's layout follows its size: the group box fills it, the combo
// box spans the group box, the button keeps to the bottom right corner.
void FollowSize(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_SIZE || !GetDlgItem(dialog, IDOK))
        return;
    const int cx = LOWORD(lParam), cy = HIWORD(lParam);
    MoveWindow(GetDlgItem(dialog, kGroup), 10, 10, cx - 20, cy - 56, TRUE);
    RECT choice{};
    GetWindowRect(GetDlgItem(dialog, kChoice), &choice);
    MoveWindow(GetDlgItem(dialog, kChoice), 20, 34, cx - 40, choice.bottom - choice.top, TRUE);
    MoveWindow(GetDlgItem(dialog, IDOK), cx - 90, cy - 36, 80, 24, TRUE);
}

class DialogSizingOnX11 : public x11_test::OnX11 {
protected:
    // Drags the bottom right corner of the window's frame by (dx, dy).
    void DragCorner(HWND dialog, int dx, int dy) {
        const RECT r = ScreenRectOf(dialog);
        const POINT corner{r.right - 2, r.bottom - 2};
        ASSERT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
        Screen().MoveMouse(corner);
        PumpFor(50);
        Screen().Button(true);
        PumpFor(200);  // the window manager takes over the sizing
        constexpr int kSteps = 6;
        for (int step = 1; step <= kSteps; ++step) {
            Screen().MoveMouse(POINT{corner.x + dx * step / kSteps, corner.y + dy * step / kSteps});
            PumpFor(40);
        }
        Screen().Button(false);
        const LONG width = r.right - r.left + dx, height = r.bottom - r.top + dy;
        EXPECT_TRUE(PumpUntil([&] {
            const RECT now = ScreenRectOf(dialog);
            return std::abs(now.right - now.left - width) <= 2 && std::abs(now.bottom - now.top - height) <= 2;
        })) << "the drag sizes the dialog";
        PumpFor(300);
    }

    // The dialog as it is on the screen against the same dialog drawn anew.
    void ExpectNoStalePixels(HWND dialog, const char* after) {
        const Picture shown = SettledShot(dialog);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        EXPECT_TRUE(PumpUntilShown(dialog, shown)) << "after " << after << " the screen shows what the dialog draws; "
                                                   << x11_test::DifferentPixels(shown, Shot(dialog))
                                                   << " pixels differ";
    }
};

TEST_F(DialogSizingOnX11, DialogDrawnWholeAfterItGrowsAndAfterItShrinks) {
    HWND dialog = OpenDialog(kSizableDialog, kDialog, nullptr, FollowSize);
    HWND choice = GetDlgItem(dialog, kChoice);
    for (const wchar_t* entry : {L"Seconds", L"Samples", L"Flags"})
        SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(choice, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, IDOK));
    PumpFor(200);

    DragCorner(dialog, 120, 80);
    ExpectNoStalePixels(dialog, "growing");
    DragCorner(dialog, -160, -50);
    ExpectNoStalePixels(dialog, "shrinking");
}

// --- Moving by the caption ---------------------------------------------------------

class DialogMoveOnX11 : public x11_test::OnX11 {
protected:
    // The dialog, shown and placed, and a point of its caption (which the
    // layer draws: the window manager draws no frame round it).
    HWND OpenMovable(POINT* caption) {
        HWND dialog = OpenDialog(CaptionedDialog(40, 40, "Movable"), kDialog);
        EXPECT_TRUE(PumpUntil([&] { return Shown().has_value(); }));
        const RECT r = ScreenRectOf(dialog);
        *caption = POINT{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2};
        EXPECT_EQ(SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(caption->x, caption->y)), HTCAPTION);
        Screen().MoveMouse(*caption);
        PumpFor(100);
        return dialog;
    }
    std::optional<RECT> Shown() { return Screen().ScreenRectOf(L"Movable"); }
    // Moves the pointer by (dx, dy) in a few steps, as a hand does.
    void Glide(POINT& at, int dx, int dy) {
        constexpr int kSteps = 5;
        const POINT from = at;
        for (int step = 1; step <= kSteps; ++step) {
            at = POINT{from.x + dx * step / kSteps, from.y + dy * step / kSteps};
            Screen().MoveMouse(at);
            PumpFor(40);
        }
    }
    // Where the server and the layer have the dialog, once it stands still.
    void ExpectPlacedAt(HWND dialog, const RECT& expected, const char* when) {
        std::optional<RECT> shown;
        PumpFor(300);
        EXPECT_TRUE(PumpUntil([&] {
            shown = Shown();
            return shown && shown->left == expected.left && shown->top == expected.top;
        })) << when << ": the server shows the dialog at " << (shown ? shown->left : -1) << ","
            << (shown ? shown->top : -1) << ", not at " << expected.left << "," << expected.top;
        const RECT layer = ScreenRectOf(dialog);
        EXPECT_EQ(layer.left, expected.left) << when;
        EXPECT_EQ(layer.top, expected.top) << when;
    }
};

// A press and release with no time between them (as a touchpad taps) is a
// click: the dialog does not follow the pointer afterwards, whenever the
// release came.
struct TapCase {
    const char* name;
    bool releaseAsTheWindowManagerIsAsked;  // else with the press, before the layer handles it
};

class CaptionTapOnX11 : public DialogMoveOnX11, public ::testing::WithParamInterface<TapCase> {};

TEST_P(CaptionTapOnX11, AClickWithNoGapOnTheCaptionMovesNothing) {
    POINT at{};
    HWND dialog = OpenMovable(&at);
    const std::optional<RECT> shown = Shown();
    ASSERT_TRUE(shown.has_value());
    const RECT before = *shown;
    int asked = 0;
    platform::WindowDragObserver previous;
    if (GetParam().releaseAsTheWindowManagerIsAsked) {
        previous = platform::SetWindowDragObserver([&](HWND, bool, UINT) {
            ++asked;
            Screen().Button(false);
        });
        Screen().Button(true);
    } else {
        Screen().Click(at);
    }
    PumpFor(200);
    platform::SetWindowDragObserver(previous);
    if (GetParam().releaseAsTheWindowManagerIsAsked)
        EXPECT_EQ(asked, 1) << "the window manager was asked for the move";
    Glide(at, 50, 50);
    ExpectPlacedAt(dialog, before, "after the click and a move of the pointer");
    Glide(at, 30, -20);
    ExpectPlacedAt(dialog, before, "after the pointer moved on");
}

INSTANTIATE_TEST_SUITE_P(Releases, CaptionTapOnX11,
                         ::testing::Values(TapCase{"BeforeThePressIsHandled", false},
                                           TapCase{"AsTheWindowManagerIsAsked", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag moves the dialog by as much as the pointer moved, and the move ends
// with the release: the pointer moving on leaves it there.
TEST_F(DialogMoveOnX11, ADragMovesTheDialogUntilTheRelease) {
    POINT at{};
    HWND dialog = OpenMovable(&at);
    const std::optional<RECT> shown = Shown();
    ASSERT_TRUE(shown.has_value());
    RECT moved = *shown;
    Screen().Button(true);
    PumpFor(200);
    Glide(at, 60, 40);
    Screen().Button(false);
    OffsetRect(&moved, 60, 40);
    ExpectPlacedAt(dialog, moved, "after the drag");
    Glide(at, 50, 50);
    ExpectPlacedAt(dialog, moved, "after the pointer moved on with no button held");
}

}  // namespace
}  // namespace dialog_on_x11_test
