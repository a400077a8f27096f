#include "X11Test.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace popup_menu_on_x11_test {
namespace {

using x11_test::Desktop;
using x11_test::Picture;

constexpr UINT kOpen = 1;
constexpr UINT kMenuClosed = WM_USER + 1;  // marks, among the buttons heard, where TrackPopupMenu returned
constexpr UINT kShowBox = WM_USER + 2;     // shows a message box, answers its answer
constexpr int kRightButton = 3;
constexpr wchar_t kBoxCaption[] = L"Template";

// What the window heard: its button messages and commands, in order.
struct Heard {
    HMENU menu = nullptr;
    std::vector<UINT> buttons;
    std::vector<UINT> commands;
    // The window opens its pop-up from its paint, over what it marked, as
    // the Measure box does for the value under a right click.
    bool menuFromPaint = false;
    std::optional<POINT> pendingMenu;  // screen point of the right press
};
Heard* g_heard = nullptr;

// A right press opens the window's pop-up at the pointer, its items chosen
// with the left button, as a graph's context menu does.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_heard) {
        switch (message) {
        case WM_RBUTTONDOWN: {
            g_heard->buttons.push_back(message);
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(hwnd, &at);
            if (g_heard->menuFromPaint) {
                g_heard->pendingMenu = at;
                InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            }
            TrackPopupMenu(g_heard->menu, TPM_LEFTBUTTON, at.x, at.y, 0, hwnd, nullptr);
            g_heard->buttons.push_back(kMenuClosed);
            return 0;
        }
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            g_heard->buttons.push_back(message);
            return 0;
        case WM_COMMAND:
            g_heard->commands.push_back(LOWORD(wParam));
            return 0;
        case kShowBox:
            return MessageBoxW(hwnd, L"The specified template was not found.", kBoxCaption, MB_OK | MB_ICONWARNING);
        case WM_PAINT: {
            if (!g_heard->pendingMenu)
                break;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &ps.rcPaint, red);
            DeleteObject(red);
            EndPaint(hwnd, &ps);
            const POINT at = *g_heard->pendingMenu;
            g_heard->pendingMenu.reset();
            TrackPopupMenu(g_heard->menu, TPM_LEFTBUTTON, at.x, at.y, 0, hwnd, nullptr);
            g_heard->buttons.push_back(kMenuClosed);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PopupMenuOnX11 : public x11_test::OnX11 {
protected:
    void SetUp() override {
        OnX11::SetUp();
        if (IsSkipped())
            return;
        static const ATOM registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = OwnerProc;
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"PopupOwnerOnX11";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(registered, 0);
        heard_.menu = CreatePopupMenu();
        AppendMenuW(heard_.menu, MF_STRING, kOpen, L"&Open");
        g_heard = &heard_;
        window_ = Keep(CreateWindowExW(0, L"PopupOwnerOnX11", L"Pop-up owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                       100, 400, 300, nullptr, nullptr, nullptr, nullptr));
        PumpFor(300);  // mapped, placed and exposed
    }
    void TearDown() override {
        OnX11::TearDown();
        g_heard = nullptr;
        if (heard_.menu)
            DestroyMenu(heard_.menu);
    }

    // A person's hand on a connection of its own, while the test's thread is
    // in the menu loop: presses the right button when asked, waits until the
    // pop-up shows at `at` over what `before` showed there, lets go of the
    // right button if it holds it, and clicks the pop-up's only item.
    static void ChooseTheItem(POINT at, Picture before, bool pressRight, std::atomic<bool>* shown) {
        Desktop hand;
        if (pressRight)
            hand.Button(true, kRightButton);
        const RECT corner{at.x + 4, at.y + 4, at.x + 40, at.y + 12};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (hand.Capture(corner) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        *shown = hand.Capture(corner) != before;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (pressRight)
            hand.Button(false, kRightButton);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        hand.Click(POINT{at.x + 30, at.y + 8});
    }

    Heard heard_;
    HWND window_ = nullptr;
};

// The release of the right button that opened the pop-up is the menu's,
// whether it came before the menu was up (queued behind the press) or while
// it was open: once a command was chosen the window hears no release, and
// no part of the click on the item.
TEST_F(PopupMenuOnX11, TheWindowUnderAPopupHearsNoReleaseOfThePressThatOpenedIt) {
    for (bool releasedAtOnce : {true, false}) {
        SCOPED_TRACE(releasedAtOnce ? "released at once" : "held until the menu was up");
        heard_.buttons.clear();
        heard_.commands.clear();
        const POINT at = CentreOf(window_);
        const RECT corner{at.x + 4, at.y + 4, at.x + 40, at.y + 12};
        Screen().MoveMouse(at);
        PumpFor(100);
        const Picture before = Screen().Capture(corner);
        std::atomic<bool> shown{false};
        if (releasedAtOnce) {
            // Both reach the program before its loop has handled the press.
            Screen().Button(true, kRightButton);
            Screen().Button(false, kRightButton);
        }
        std::thread hand(ChooseTheItem, at, before, !releasedAtOnce, &shown);
        const bool chosen = PumpUntil([&] { return !heard_.commands.empty(); }, 8000);
        hand.join();
        PumpFor(300);  // whatever else was on its way arrives
        EXPECT_TRUE(shown) << "the pop-up showed at the pointer";
        EXPECT_TRUE(chosen) << "the click on the item chose it";
        EXPECT_EQ(heard_.commands, std::vector<UINT>{kOpen});
        EXPECT_EQ(heard_.buttons, (std::vector<UINT>{WM_RBUTTONDOWN, kMenuClosed}));
    }
}

// What a window painted just before it opened its pop-up (the value it
// highlights under the right click) is on the screen while the pop-up is
// open, and goes once the window paints itself again after it.
TEST_F(PopupMenuOnX11, WhatTheOwnerPaintedBeforeItsPopupOpenedShowsWhileItIsOpen) {
    heard_.menuFromPaint = true;
    // A child of the window, as a tool box is of the main window.
    HWND child = CreateWindowExW(0, L"PopupOwnerOnX11", L"", WS_CHILD | WS_VISIBLE, 50, 50, 300, 180, window_,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    PumpFor(200);
    const POINT at = CentreOf(child);
    const RECT corner{at.x + 4, at.y + 4, at.x + 40, at.y + 12};
    const RECT aside{at.x - 60, at.y - 60, at.x - 50, at.y - 50};  // of the window, away from the pop-up
    Screen().MoveMouse(at);
    PumpFor(100);
    const Picture before = Screen().Capture(corner);
    const Picture white = Screen().Capture(aside);
    ASSERT_EQ(white.At(0, 0), 0xFFFFFFu);
    std::atomic<bool> shown{false};
    std::atomic<std::uint32_t> underMenu{0};
    Screen().Button(true, kRightButton);
    Screen().Button(false, kRightButton);
    std::thread hand([&] {
        Desktop eye;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (eye.Capture(corner) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = eye.Capture(corner) != before;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        underMenu = eye.Capture(aside).At(5, 5);
        eye.Click(POINT{at.x + 30, at.y + 8});
    });
    const bool chosen = PumpUntil([&] { return !heard_.commands.empty(); }, 8000);
    hand.join();
    EXPECT_TRUE(shown) << "the pop-up showed at the pointer";
    EXPECT_TRUE(chosen);
    EXPECT_EQ(underMenu.load(), 0xFF0000u) << "the window's red paint under the open pop-up";
    PumpFor(300);
    EXPECT_EQ(Screen().Capture(aside).At(5, 5), 0xFFFFFFu) << "painted again once the pop-up closed";
}

// A box that opens while the window's pop-up is open (another program's
// request, taken in the menu's loop, names a template that is not there)
// comes in front of everything: the pop-up closes first, and the box has the
// keys, so that Return answers it; the menu chose nothing.
TEST_F(PopupMenuOnX11, ABoxThatOpensWhileThePopupIsOpenComesInFront) {
    RECT r{};
    GetWindowRect(window_, &r);
    // Near the window's bottom right corner: the pop-up lies clear of the
    // box, which shows over the window's middle.
    const POINT at{r.right - 60, r.bottom - 40};
    Screen().MoveMouse(at);
    PumpFor(100);
    Screen().Button(true, kRightButton);
    Screen().Button(false, kRightButton);
    std::atomic<bool> menuShown{false};
    std::atomic<bool> boxShown{false};
    std::atomic<int> popupsWithTheBox{-1};
    std::atomic<bool> answered{false};
    std::atomic<LRESULT> answer{0};
    const HWND window = window_;
    std::thread hand([&] {
        Desktop eye;
        menuShown = x11_test::Within(5000, [&] { return eye.PopupShown(); });
        std::thread request([&] {
            answer = SendMessageW(window, kShowBox, 0, 0);
            answered = true;
        });
        boxShown = x11_test::Within(5000, [&] { return eye.FocusedTitle() == std::wstring(kBoxCaption); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        popupsWithTheBox = eye.PopupsShown();
        eye.Tap(x11_test::Key::Return);
        if (!x11_test::Within(3000, [&] { return answered.load(); })) {
            // Out as a person gets out: the menu first, then the box.
            eye.Tap(x11_test::Key::Escape);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            eye.Tap(x11_test::Key::Return);
        }
        request.join();
    });
    EXPECT_TRUE(PumpUntil([&] { return answered.load(); }, 15000));
    hand.join();
    PumpFor(200);
    EXPECT_TRUE(menuShown) << "the pop-up showed at the pointer";
    EXPECT_TRUE(boxShown) << "the box showed with the keys";
    EXPECT_EQ(popupsWithTheBox.load(), 0) << "the pop-up closed before the box opened";
    EXPECT_EQ(answer.load(), IDOK) << "Return answered the box";
    EXPECT_TRUE(heard_.commands.empty());
    EXPECT_EQ(heard_.buttons, (std::vector<UINT>{WM_RBUTTONDOWN, kMenuClosed}));
}

}  // namespace
}  // namespace popup_menu_on_x11_test
