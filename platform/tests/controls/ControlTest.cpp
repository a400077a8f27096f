/*
 * This is the fixture behind the control tests: a popup parent window whose procedure records what
 * its children send, plus helpers that simulate input and read pixels back. A static pointer leads
 * from the window procedure to the running test, so SetUp sets it before creating the window and
 * TearDown clears it last. Input helpers turn client points into screen points, inject the event
 * and pump the queue, so the resulting notices are already logged when they return.
 */
#include "ControlTest.h"

#include "tests/support/ColourGap.h"
#include "tests/support/PumpMessages.h"

#include <cstdio>
#include <cstdlib>

namespace controls_test {

ControlTest* ControlTest::current_ = nullptr;

// onMessage_ sees each message first. If it returns a value, that is the answer and nothing is
// logged; an empty result lets the normal handling go on.
LRESULT CALLBACK ControlTest::ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlTest* t = current_;
    if (t && t->onMessage_)
        if (std::optional<LRESULT> answer = t->onMessage_(message, wParam, lParam))
            return *answer;
    switch (message) {
    case WM_COMMAND:
        // lParam holds the control's handle. It is zero for menu and accelerator commands, which
        // are not logged.
        if (t && lParam) {
            // Logged before the callback runs, so notices the callback itself provokes come after
            // this one. If it destroys an edit on EN_CHANGE, EN_KILLFOCUS follows EN_CHANGE in the
            // log.
            t->notices_.push_back(Notice{LOWORD(wParam), HIWORD(wParam)});
            if (t->onCommand_)
                t->onCommand_(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        }
        return 0;
    case WM_NOTIFY:
        if (t) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            t->notices_.push_back(Notice{static_cast<UINT>(header->idFrom), header->code});
        }
        return 0;
    case WM_DRAWITEM:
        // The structure belongs to the sender, so a copy is kept. Its device context is not for
        // use after the message.
        if (t)
            t->drawn_.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        if (t) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Recorded before the height is changed, so the log shows what the control proposed. A
            // measureHeight_ of 0 leaves that proposal standing.
            t->measured_.push_back(*mis);
            if (t->measureHeight_)
                mis->itemHeight = t->measureHeight_;
        }
        return TRUE;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void ControlTest::SetUp() {
    current_ = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"ControlTestParent";
    // The result goes unchecked because registering the class again for a later test fails while
    // the first registration still serves. A class that is truly missing shows up as a null
    // parent_ below.
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, L"ControlTestParent", L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    SetActiveWindow(parent_);
    Pump();
}

// A test may end with a list dropped or a button held, so capture is given up first. Destroying
// the parent takes its children along, and the pump runs while current_ still points to this test.
void ControlTest::TearDown() {
    if (GetCapture())
        ReleaseCapture();
    if (IsWindow(parent_))
        DestroyWindow(parent_);
    Pump();
    current_ = nullptr;
}

HWND ControlTest::MakeQuietly(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle) {
    // For a child window the menu parameter carries the control id, which comes back in its
    // notifications.
    return CreateWindowExW(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
}

HWND ControlTest::Make(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle) {
    HWND hwnd = MakeQuietly(cls, text, style, r, id, exStyle);
    Pump();
    return hwnd;
}

namespace {
POINT ToScreen(HWND hwnd, POINT p) {
    ClientToScreen(hwnd, &p);
    return p;
}
}  // namespace

void ControlTest::Press(HWND hwnd, POINT p, DWORD time) {
    // The move comes first, so the control sees the pointer arrive before the button goes down.
    platform::SimulateMouseMove(ToScreen(hwnd, p), time);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, ToScreen(hwnd, p), time);
    Pump();
}

void ControlTest::Release(HWND hwnd, POINT p, DWORD time) {
    platform::SimulateMouseButton(platform::MouseButton::Left, false, ToScreen(hwnd, p), time);
    Pump();
}

void ControlTest::Click(HWND hwnd, POINT p, DWORD time) {
    Press(hwnd, p, time);
    Release(hwnd, p, time);
}

void ControlTest::Move(HWND hwnd, POINT p) {
    platform::SimulateMouseMove(ToScreen(hwnd, p));
    Pump();
}

void ControlTest::Key(int vk) {
    platform::SimulateKey(vk, true);
    // The key-down is handled completely before the key-up is sent.
    Pump();
    platform::SimulateKey(vk, false);
    Pump();
}

void ControlTest::Type(std::wstring_view text) {
    for (wchar_t c : text) {
        // Letters map to the virtual key of their capital, 'b' to 'B', and digits to themselves.
        // Other characters, capitals included, go as VK_SPACE; the character passed beside the key
        // tells them apart.
        const int vk = (c >= L'a' && c <= L'z') ? c - L'a' + 'A' : (c >= L'0' && c <= L'9' ? c : VK_SPACE);
        platform::SimulateKey(vk, true, std::wstring_view(&c, 1));
        Pump();
        platform::SimulateKey(vk, false, std::wstring_view(&c, 1));
        Pump();
    }
}

void ControlTest::Pump() { test::PumpMessages(); }

std::vector<UINT> ControlTest::Codes(UINT id) const {
    std::vector<UINT> codes;
    for (const Notice& n : notices_)
        if (id == 0xFFFF || n.id == id)
            codes.push_back(n.code);
    return codes;
}

// Drawing and measuring records go as well, so read measured_ before calling this.
void ControlTest::Forget() {
    notices_.clear();
    drawn_.clear();
    measured_.clear();
}

COLORREF ControlTest::Pixel(HWND hwnd, int x, int y) {
    // Paints whatever is invalid at once; the pump then handles anything that painting posted.
    UpdateWindow(hwnd);
    Pump();
    return platform::GetWindowPixel(hwnd, x, y);
}

void ControlTest::ExpectSelectionShownWithoutFocusOnlyWhenAlwaysShown(HWND control, HWND elsewhere, RECT item,
                                                                      bool alwaysShown) {
    const POINT fill{item.left + 1, item.top + 1};
    SetFocus(control);
    Pump();
    EXPECT_EQ(Pixel(control, fill.x, fill.y), GetSysColor(COLOR_HIGHLIGHT)) << "focused";

    SetFocus(elsewhere);
    Pump();
    // Without the focus really gone, the checks below would only see the focused look again.
    ASSERT_EQ(GetFocus(), elsewhere);
    using test::ChannelGap, test::kPlainlyVisibleGap;
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF unfocused = Pixel(control, fill.x, fill.y);
    int darkText = 0;
    // Adds 1 for each pixel near the window text colour. A single one is enough to show that text
    // is drawn in it.
    for (int y = item.top; y < item.bottom; ++y)
        for (int x = item.left; x < item.right; ++x)
            darkText += ChannelGap(Pixel(control, x, y), GetSysColor(COLOR_WINDOWTEXT)) < kPlainlyVisibleGap;
    EXPECT_GT(darkText, 0) << "the text reads in the window text colour";
    if (alwaysShown) {
        EXPECT_GE(ChannelGap(unfocused, background), kPlainlyVisibleGap) << "the selection is plain to see";
        EXPECT_GE(ChannelGap(unfocused, GetSysColor(COLOR_HIGHLIGHT)), kPlainlyVisibleGap)
            << "and unlike the focused highlight";
        // The opposite corner from the first sample, so a fill that covers only part of the item
        // fails.
        EXPECT_EQ(Pixel(control, item.right - 2, item.bottom - 2), unfocused) << "the whole item is filled";
    } else {
        EXPECT_EQ(unfocused, background);
    }

    SetFocus(control);
    Pump();
    EXPECT_EQ(Pixel(control, fill.x, fill.y), GetSysColor(COLOR_HIGHLIGHT)) << "focused again";
}

void ControlTest::SaveScreenshot(HWND hwnd) {
    const char* path = std::getenv("ORVALEN_CONTROLS_SCREENSHOT");
    if (!path)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Binary mode, because text mode can expand bytes of value 10 and shift every pixel after
    // them.
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return;
    // The picture runs 40 rows below the window, and the loop must match this header: a 400 by 300
    // window gives 400 by 340 pixels, 408000 bytes.
    std::fprintf(out, "P6 %ld %ld 255\n", static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top + 40));
    for (int y = r.top; y < r.bottom + 40; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = platform::GetScreenPixel(POINT{x, y});
            // Points with no pixel to read become dark grey, so each position still writes three
            // bytes and the rows stay aligned.
            if (c == CLR_INVALID)
                c = RGB(40, 40, 40);
            const unsigned char rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
}

}  // namespace controls_test
