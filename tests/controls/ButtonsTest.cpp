// The owner-drawn, image, drop-down and glyph buttons and the edit and button
// that turn Escape into a cancel, driven by simulated input and read back
// from the pixels they drew.
#include "ControlParent.h"
#include "LookAtIt.h"

#include "controls/CButtonEx.h"
#include "controls/CDivider.h"
#include "controls/CDropDownButton.h"
#include "controls/CEditEx.h"
#include "controls/CGlyphButton.h"
#include "controls/CImageButton.h"
#include "controls/COwnerDrawnButton.h"
#include "controls/CPropertyCtrl.h"
#include "platform/tests/gdi/ResourceModule.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace buttons_test {

using namespace control_test;

namespace {

constexpr UINT kButtonId = 21;
// In the parent's coordinates; the pixel checks below use only its width and height.
const CRect kButtonRect(10, 10, 110, 40);  // 100 x 30

// Counts the mouse-button messages that reach the button.
class CountingButton : public COwnerDrawnButton {
public:
    int downs = 0;
    int ups = 0;

protected:
    // Counts before passing the message on, so a press that the button makes for itself out of a
    // key is counted like one from the mouse.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        downs += message == WM_LBUTTONDOWN;
        ups += message == WM_LBUTTONUP;
        return COwnerDrawnButton::WindowProc(message, wParam, lParam);
    }
};

// Adds the system colours and the frame check to the shared control fixture. The classic look
// lasts until GraphEx_Init is called again, so a test that mixes both looks must switch back
// itself.
class Buttons : public ControlFixture {
protected:
    // Themes come with the optional libraries; without them the classic look.
    void UseClassicLook() { GraphEx_Exit(); }

    COLORREF Face() const { return ::GetSysColor(COLOR_BTNFACE); }
    COLORREF Text() const { return ::GetSysColor(COLOR_BTNTEXT); }

    // Whether every pixel of the outermost two rings is the button face.
    bool ShowsNoFrame(HWND button) {
        // The pixels come row by row, so the one at x, y has index y * w + x.
        const std::vector<COLORREF> pixels = Pixels(button);
        const int w = kButtonRect.Width(), h = kButtonRect.Height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For the 100 x 30 button these are columns 0, 1, 98 and 99 and rows 0, 1, 28 and
                // 29. A frame drawn further in would not be noticed.
                const bool ring = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                if (ring && pixels[static_cast<std::size_t>(y * w + x)] != Face())
                    return false;
            }
        return true;
    }
};

enum class Look { Plain, Hot, Pressed, Checked };

// Puts a button into a look the way its user or owner does.
void Apply(Buttons& test, COwnerDrawnButton& button, Look look) {
    switch (look) {
    case Look::Plain: break;
    case Look::Hot:
        // The point is the middle of the 100 x 30 button, and the pump below lets the hover arrive
        // before anything is read.
        platform::SimulateMouseMove(Buttons::ToScreen(button.m_hWnd, CPoint(50, 15)));
        break;
    case Look::Pressed: button.SetState(TRUE); break;
    case Look::Checked: button.SetChecked(true); break;
    }
    Buttons::Pump();
    (void)test;
}

struct FrameCase {
    bool classic;
    bool flat;
    Look look;
    bool framed;  // a frame is drawn
};

TEST_F(Buttons, FlatButtonsShowAFrameOnlyUnderTheMouseOrPushed) {
    // A button without BS_FLAT is framed even when plain; a flat one is framed only when hot,
    // pressed or checked. Both looks follow the same rule.
    const FrameCase cases[] = {
        {false, true, Look::Plain, false},   {false, true, Look::Hot, true},     {false, true, Look::Pressed, true},
        {false, true, Look::Checked, true},  {false, false, Look::Plain, true},  {true, true, Look::Plain, false},
        {true, true, Look::Hot, true},       {true, true, Look::Pressed, true},  {true, true, Look::Checked, true},
        {true, false, Look::Plain, true},
    };
    for (const FrameCase& c : cases) {
        if (c.classic)
            UseClassicLook();
        else
            GraphEx_Init();
        COwnerDrawnButton button;
        ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | (c.flat ? BS_FLAT : 0), kButtonRect, &parent,
                                  kButtonId));
        // The creation style did not ask for owner drawing, so Create must have put it in.
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        Apply(*this, button, c.look);
        EXPECT_EQ(ShowsNoFrame(button.m_hWnd), !c.framed)
            << (c.classic ? "classic" : "themed") << (c.flat ? " flat" : " framed") << " look " << int(c.look);
        EXPECT_FALSE(BoundsOf(button.m_hWnd, Text(), 3).IsRectEmpty());  // the caption
        button.DestroyWindow();
        // The next button appears in the same place, so the pointer is moved away first; otherwise
        // a plain case could start out hot.
        platform::SimulateMouseMove(POINT{0, 0});
        Pump();
    }
}

TEST_F(Buttons, ClassicPressedCaptionSitsLowerRightAndCheckedKeepsTheReleasedPlace) {
    UseClassicLook();
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId));
    // The released place is the reference for both the pressed and the checked caption below.
    const CRect released = BoundsOf(button.m_hWnd, Text(), 3);
    ASSERT_FALSE(released.IsRectEmpty());

    button.SetState(TRUE);
    CRect pressed = BoundsOf(button.m_hWnd, Text(), 3);
    // Pressing moves the caption by exactly one pixel right and down without changing its size.
    EXPECT_EQ(pressed, released + CPoint(1, 1));
    EXPECT_EQ(platform::GetWindowPixel(button.m_hWnd, 0, 0), ::GetSysColor(COLOR_BTNSHADOW));  // flat pushed frame

    button.SetState(FALSE);
    button.SetChecked(true);
    EXPECT_TRUE(button.IsChecked());
    // Checked shares the pushed frame but not the shift, so the look cannot be drawn by simply
    // treating checked as pressed.
    EXPECT_EQ(BoundsOf(button.m_hWnd, Text(), 3), released);
    EXPECT_EQ(platform::GetWindowPixel(button.m_hWnd, 0, 0), ::GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(Buttons, ThemedCheckedLooksPressedAndHotDiffersFromPlain) {
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId));
    // Whole images are compared, so each state has to be undone before the next is tried. The
    // returns to plain also show that no state leaves pixels behind.
    const std::vector<COLORREF> plain = Pixels(button.m_hWnd);
    button.SetState(TRUE);
    const std::vector<COLORREF> pressed = Pixels(button.m_hWnd);
    button.SetState(FALSE);
    button.SetChecked(true);
    EXPECT_EQ(Pixels(button.m_hWnd), pressed);
    EXPECT_NE(pressed, plain);
    button.SetChecked(false);
    EXPECT_EQ(Pixels(button.m_hWnd), plain);
    platform::SimulateMouseMove(ToScreen(button.m_hWnd, CPoint(50, 15)));
    Pump();
    EXPECT_NE(Pixels(button.m_hWnd), plain);
    // This point of the parent lies outside the button, which ends at 110, 40, so the pointer
    // really leaves it.
    platform::SimulateMouseMove(ToScreen(parent.m_hWnd, CPoint(300, 200)));
    Pump();
    EXPECT_EQ(Pixels(button.m_hWnd), plain);  // the leave clears hot
}

TEST_F(Buttons, HeldEnterGivesOnePressAndOneRelease) {
    CountingButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kButtonRect, &parent, kButtonId));
    button.SetFocus();
    Pump();
    // A dialog passes the message it is about to handle with WM_GETDLGCODE. The button claims
    // Enter this way, yet must leave Tab to the dialog so that the focus can still move on.
    MSG enter{button.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), DLGC_WANTALLKEYS);
    MSG tab{button.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_NE(button.SendMessage(WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)), DLGC_WANTALLKEYS);

    // Three key-downs without a key-up imitate the keyboard's repeat. Only the first may become a
    // mouse press, and the release waits for the key-up.
    for (int repeat = 0; repeat < 3; ++repeat)
        Key(VK_RETURN, true);
    EXPECT_EQ(button.downs, 1);
    EXPECT_EQ(button.ups, 0);
    Key(VK_RETURN, false);
    EXPECT_EQ(button.downs, 1);
    EXPECT_EQ(button.ups, 1);
    // One click reaches the parent for the whole hold, however often the key repeated.
    EXPECT_EQ(parent.commands, (std::vector<Command>{{kButtonId, BN_CLICKED}}));

    // A double click counts as a second click.
    parent.commands.clear();
    const POINT at = ToScreen(button.m_hWnd, CPoint(50, 15));
    platform::SimulateMouseMove(at, 500000);
    // The presses are 100 ms apart at one point, well within the usual double-click time of 500
    // ms. Both must still reach the parent as commands.
    for (DWORD t : {500000u, 500100u}) {
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, t);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, t);
    }
    Pump();
    EXPECT_EQ(parent.commands.size(), 2u);
}

// A 16 x 16 image list of one red square.
class RedImages : public CImageList {
public:
    RedImages() {
        Create(16, 16, ILC_COLOR32, 1, 1);
        // Blue is the lowest byte of a 32-bit bitmap pixel, so red stands in the third byte,
        // unlike in a COLORREF.
        std::vector<std::uint32_t> red(16 * 16, 0x00FF0000);  // 0x00RRGGBB
        CBitmap bitmap;
        bitmap.CreateBitmap(16, 16, 1, 32, red.data());
        // The cast selects the overload that takes a mask bitmap; a bare null could also be read
        // as a mask colour.
        Add(&bitmap, static_cast<CBitmap*>(nullptr));
    }
};

TEST_F(Buttons, ImageButtonCentresAnImageWithoutCaptionAndGreysItWhenDisabled) {
    RedImages images;
    // The themed round comes first, because nothing in the loop brings the themes back.
    for (bool classic : {false, true}) {
        if (classic)
            UseClassicLook();
        CImageButton button;
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId));
        button.SetImage(&images, 0, nullptr);
        const CRect image = BoundsOf(button.m_hWnd, RGB(255, 0, 0), 0);
        EXPECT_EQ(image.Size(), CSize(16, 16));
        // A 16-wide image in 100 pixels starts at (100 - 16) / 2 = 42, and 16 in 30 starts at 7,
        // so its centre is 50, 15. One pixel of rounding is allowed.
        EXPECT_LE(std::abs(image.CenterPoint().x - 50), 1) << image.left;
        EXPECT_LE(std::abs(image.CenterPoint().y - 15), 1) << image.top;

        // The caption is set on the live button, so the image must move aside without SetImage
        // being called again.
        button.SetWindowText(L"Open");
        const CRect captioned = BoundsOf(button.m_hWnd, RGB(255, 0, 0), 0);
        const CRect caption = BoundsOf(button.m_hWnd, Text(), 3);
        EXPECT_LT(captioned.right, caption.left);  // the image stands left of the caption

        button.EnableWindow(FALSE);
        // A disabled button shows no pure red at all, so the search comes back empty.
        EXPECT_TRUE(BoundsOf(button.m_hWnd, RGB(255, 0, 0), 0).IsRectEmpty());  // embossed
        button.DestroyWindow();
    }
}

TEST_F(Buttons, DropDownButtonDrawsItsArrowRightOfTheCaption) {
    CDropDownButton button;
    ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId));
    // For the 100 x 30 button this is columns 70 to 96 and rows 3 to 26.
    const CRect arrowSquare(kButtonRect.Width() - kButtonRect.Height(), 3, kButtonRect.Width() - 3,
                            kButtonRect.Height() - 3);
    const std::vector<COLORREF> pixels = Pixels(button.m_hWnd);
    // Counts pixels in the caption colour from column 77 on. The arrow's exact shape is left open;
    // more than four such pixels are enough.
    int dark = 0;
    for (int y = arrowSquare.top; y < arrowSquare.bottom; ++y)
        for (int x = arrowSquare.left + 7; x < arrowSquare.right; ++x)
            dark += pixels[static_cast<std::size_t>(y * kButtonRect.Width() + x)] == Text();
    EXPECT_GT(dark, 4);
    const CRect caption = BoundsOf(button.m_hWnd, Text(), 3);
    EXPECT_LT(caption.left, arrowSquare.left);
}

TEST_F(Buttons, EscapeInTheEditAndButtonCancelsAndCtrlASelectsAll) {
    CEditEx edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 60, 200, 84), &parent, 31));
    edit.SetWindowText(L"hello");
    edit.SetFocus();
    // The caret starts inside the text with nothing selected, so the range 0 to 5 found later can
    // only come from Ctrl+A.
    edit.SetSel(2, 2);
    Pump();
    Key(VK_CONTROL, true);
    platform::SimulateKey('A', true);
    platform::SimulateKey('A', false);
    Pump();
    Key(VK_CONTROL, false);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    CString text;
    edit.GetWindowText(text);
    // The key must select only: had it also been typed, it would have replaced the selected text.
    EXPECT_EQ(text, CString(L"hello"));

    parent.commands.clear();
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    // Escape reaches the parent as an IDCANCEL command with code 0, and the edit keeps its text.
    EXPECT_EQ(parent.commands, (std::vector<Command>{{IDCANCEL, 0}}));
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"hello"));

    CButtonEx button;
    ASSERT_TRUE(button.Create(L"Close", WS_CHILD | WS_VISIBLE, kButtonRect, &parent, kButtonId));
    button.SetFocus();
    Pump();
    parent.commands.clear();
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    // Space after Escape shows that cancelling leaves the button working: the parent gets both
    // commands, in this order.
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(parent.commands, (std::vector<Command>{{IDCANCEL, 0}, {kButtonId, BN_CLICKED}}));
}

// --- Glyph buttons -----------------------------------------------------------------

constexpr UINT kGlyphId = 40;
// These two ids must match the numbers written in the resource script in SetUp.
constexpr UINT kGlyphBitmap = 500;
constexpr UINT kCheckedBitmap = 501;

// Compiles a small resource module for each test and makes it the current one, so glyph bitmaps
// are found by id. Press and Release are separate so that a test can look at the button, or move
// the pointer, while it is held.
class GlyphButtons : public Buttons {
protected:
    void SetUp() override {
        Buttons::SetUp();
        // 8 x 8 glyphs: black, and white for the checked one.
        resources_.Write("glyph.bmp", gdi_test::BmpFile(8, 8, 24, std::vector<std::uint32_t>(64, 0x000000)));
        resources_.Write("checked.bmp", gdi_test::BmpFile(8, 8, 24, std::vector<std::uint32_t>(64, 0xFFFFFF)));
        HINSTANCE module = resources_.Compile("500 BITMAP \"glyph.bmp\"\n501 BITMAP \"checked.bmp\"\n");
        // The former handle is kept for TearDown, which puts it back so that later tests find the
        // program's own resources.
        previous_ = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        // The button is 24 x 24, so 12, 12 is its middle and the 8 x 8 glyph has 8 pixels on each
        // side.
        ASSERT_TRUE(glyph.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 34, 34), &parent, kGlyphId));
        ASSERT_TRUE(glyph.SetGlyph(kGlyphBitmap, false));
    }
    void TearDown() override {
        glyph.DestroyWindow();
        AfxSetResourceHandle(previous_);
        Buttons::TearDown();
    }
    void Press(CPoint client) {
        // A full second between presses keeps two of them from being taken as a double click.
        clock += 1000;
        platform::SimulateMouseMove(ToScreen(glyph.m_hWnd, client), clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, ToScreen(glyph.m_hWnd, client), clock);
        Pump();
    }
    void Release(CPoint client) {
        platform::SimulateMouseMove(ToScreen(glyph.m_hWnd, client), clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, ToScreen(glyph.m_hWnd, client), clock);
        Pump();
    }
    size_t Releases() const {
        size_t n = 0;
        // Only a notice that matches in id, code and last value counts, so other notifications
        // from the glyph do not disturb the number.
        for (const Notice& notice : parent.notices)
            n += notice == Notice{kGlyphId, OCN_VALUECHANGED, 0};
        return n;
    }

    gdi_test::ResourceModule resources_;
    HINSTANCE previous_ = nullptr;
    CGlyphButton glyph;
};

TEST_F(GlyphButtons, LoadingAGlyphSaysWhetherTheBitmapExists) {
    // One object is passed to every call, so a load has to cope with a bitmap still held from the
    // round before.
    CBitmap bitmap;
    for (bool mapped : {false, true}) {
        EXPECT_TRUE(LoadGlyphBitmap(bitmap, kGlyphBitmap, mapped));
        EXPECT_NE(bitmap.GetSafeHandle(), nullptr);
        EXPECT_FALSE(LoadGlyphBitmap(bitmap, 999, mapped));
    }
}

TEST_F(GlyphButtons, ToggleFlipsOnEveryReleaseAndPlainStyleClearsIt) {
    // A style and the checked state expected after each of three clicks.
    struct Case {
        UINT style;
        std::vector<bool> checkedAfterClicks;
    };
    const Case cases[] = {
        {CGlyphButton::kToggle, {true, false, true}},
        {CGlyphButton::kToggle | CGlyphButton::kFlat, {true, false, true}},
        {0, {false, false, false}},
        {CGlyphButton::kFlat, {false, false, false}},
    };
    for (const Case& c : cases) {
        glyph.SetStyle(c.style);
        // Set after the style, so that every case starts unchecked whatever the previous one left.
        glyph.SetChecked(false);
        parent.notices.clear();
        for (bool expected : c.checkedAfterClicks) {
            Click(glyph.m_hWnd, CPoint(12, 12));
            EXPECT_EQ(glyph.IsChecked(), expected) << "style " << c.style;
        }
        // Each click notifies the parent once, including in the styles that never become checked.
        EXPECT_EQ(Releases(), c.checkedAfterClicks.size());
    }
    glyph.SetStyle(CGlyphButton::kToggle);
    // Checked while it is a toggle, so the next style change has a state to clear; a style without
    // kToggle must drop it.
    glyph.SetChecked(true);
    glyph.SetStyle(CGlyphButton::kFlat);
    EXPECT_FALSE(glyph.IsChecked());
}

TEST_F(GlyphButtons, ReleaseOutsideStillNotifiesAndADisabledButtonIgnoresPresses) {
    glyph.SetStyle(CGlyphButton::kToggle);
    Press(CPoint(12, 12));
    // The point is far outside the 24 x 24 button, yet the release still notifies and flips the
    // toggle, so dragging off does not cancel a press.
    Release(CPoint(200, 200));
    EXPECT_EQ(Releases(), 1u);
    EXPECT_TRUE(glyph.IsChecked());

    glyph.EnableWindow(FALSE);
    Click(glyph.m_hWnd, CPoint(12, 12));
    EXPECT_EQ(Releases(), 1u);
    EXPECT_TRUE(glyph.IsChecked());
    // A disabled button must not have taken the capture, or later mouse input would keep going to
    // it.
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(GlyphButtons, GlyphIsCentredAndSinksWhilePressedInside) {
    const CRect released = BoundsOf(glyph.m_hWnd, RGB(0, 0, 0), 2);
    EXPECT_EQ(released, CRect(8, 8, 16, 16));  // 24 x 24, a raised edge of 2, then 1 more
    Press(CPoint(12, 12));
    EXPECT_EQ(BoundsOf(glyph.m_hWnd, RGB(0, 0, 0), 2), released + CPoint(1, 1));
    // The button is still held here; only the pointer has left, and the glyph rises before any
    // release.
    platform::SimulateMouseMove(ToScreen(glyph.m_hWnd, CPoint(100, 100)));
    Pump();
    EXPECT_EQ(BoundsOf(glyph.m_hWnd, RGB(0, 0, 0), 2), released);  // outside: raised again
    // Ends the press, so the part below starts with the button released.
    Release(CPoint(100, 100));

    // A checked toggle shows the checked glyph in its place, unshifted.
    glyph.SetStyle(CGlyphButton::kToggle);
    ASSERT_TRUE(glyph.SetCheckedGlyph(kCheckedBitmap, false));
    glyph.SetChecked(true);
    // No black may remain, and the white glyph must fill the same rectangle as the released black
    // one: replaced, not drawn over or shifted.
    EXPECT_TRUE(BoundsOf(glyph.m_hWnd, RGB(0, 0, 0), 2).IsRectEmpty());
    EXPECT_EQ(BoundsOf(glyph.m_hWnd, RGB(255, 255, 255), 2), released);
}

// Puts one button of each kind, an edit and a divider on the same parent, without overlaps, and
// asks only that the listed windows drew something.
TEST_F(GlyphButtons, EveryKindDrawsOnOneSurface) {
    RedImages images;
    COwnerDrawnButton plain, flat, checked;
    CImageButton image;
    CDropDownButton dropDown;
    CEditEx edit;
    CDivider divider;
    ASSERT_TRUE(plain.Create(L"&Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(50, 10, 150, 40), &parent, 1));
    ASSERT_TRUE(flat.Create(L"Flat", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(160, 10, 260, 40), &parent, 2));
    ASSERT_TRUE(checked.Create(L"Latched", WS_CHILD | WS_VISIBLE, CRect(270, 10, 370, 40), &parent, 3));
    checked.SetChecked(true);
    ASSERT_TRUE(image.Create(L"Open", WS_CHILD | WS_VISIBLE, CRect(50, 50, 150, 80), &parent, 4));
    image.SetImage(&images, 0, nullptr);
    ASSERT_TRUE(dropDown.Create(L"More", WS_CHILD | WS_VISIBLE, CRect(160, 50, 260, 80), &parent, 5));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(50, 100, 370, 124), &parent, 6));
    edit.SetWindowText(L"an edit that cancels on Escape");
    ASSERT_TRUE(divider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 150, 400, 158), &parent, 7, true, true));
    glyph.SetStyle(CGlyphButton::kToggle);
    glyph.SetChecked(true);
    // A window filled entirely with the face colour has drawn nothing visible and fails. The edit
    // is not among those checked.
    for (HWND window : {plain.m_hWnd, flat.m_hWnd, checked.m_hWnd, image.m_hWnd, dropDown.m_hWnd, divider.m_hWnd,
                        glyph.m_hWnd}) {
        const std::vector<COLORREF> pixels = Pixels(window);
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), Face()), static_cast<std::ptrdiff_t>(pixels.size()));
    }
    LookAtIt("ORVALEN_BUTTONS_LOOK_MS");
}

}  // namespace

}  // namespace buttons_test
