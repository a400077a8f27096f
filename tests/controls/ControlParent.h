// A test window that holds the small controls: it records the
// notifications and commands they send it, in order, and reads back the
// pixels a control drew. Input comes through the window layer's simulated
// mouse and keys.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "controls/CDivider.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace control_test {

struct Notice {
    UINT id;
    UINT code;
    int position;  // a divider's position, else 0
    bool operator==(const Notice&) const = default;
};

struct Command {
    UINT id;
    UINT code;
    bool operator==(const Command&) const = default;
};

class ControlParent : public CWnd {
public:
    std::vector<Notice> notices;
    std::vector<Command> commands;
    int keyDowns = 0;  // key-downs that reached this window
    HWND divider = nullptr;  // notifications from it carry a position

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const int position =
            header->hwndFrom == divider ? reinterpret_cast<const CDivider::Notification*>(lParam)->position : 0;
        notices.push_back(Notice{static_cast<UINT>(header->idFrom), header->code, position});
        *result = 0;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(Command{LOWORD(wParam), HIWORD(wParam)});
        return CWnd::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            ++keyDowns;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ControlFixture : public ::testing::Test {
public:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, kLeft, kTop, 400, 300, nullptr, nullptr));
        ::SetActiveWindow(parent.m_hWnd);
        Pump();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        parent.DestroyWindow();
        Pump();
        GraphEx_Exit();
    }

    static void Pump() { test::PumpMessages(); }
    static POINT ToScreen(HWND window, CPoint client) {
        POINT p = client;
        ::ClientToScreen(window, &p);
        return p;
    }
    // Clicks a second apart, so that two never make a double click.
    void Click(HWND window, CPoint client) {
        clock += 1000;
        const POINT at = ToScreen(window, client);
        platform::SimulateMouseMove(at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, clock);
        Pump();
    }
    static void Key(int vk, bool down) {
        platform::SimulateKey(vk, down);
        Pump();
    }
    // The client area as drawn, row by row.
    static std::vector<COLORREF> Pixels(HWND window) {
        ::UpdateWindow(window);
        Pump();
        CRect client;
        ::GetClientRect(window, &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(platform::GetWindowPixel(window, x, y));
        return pixels;
    }
    // The smallest rectangle of pixels of a colour inside the client area
    // shrunk by inset; empty when there is none.
    static CRect BoundsOf(HWND window, COLORREF colour, int inset) {
        ::UpdateWindow(window);
        Pump();
        CRect client;
        ::GetClientRect(window, &client);
        CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = inset; y < client.bottom - inset; ++y)
            for (int x = inset; x < client.right - inset; ++x)
                if (platform::GetWindowPixel(window, x, y) == colour)
                    bounds = CRect(std::min<int>(bounds.left, x), std::min<int>(bounds.top, y),
                                   std::max<int>(bounds.right, x + 1), std::max<int>(bounds.bottom, y + 1));
        return bounds.left == INT_MAX ? CRect(0, 0, 0, 0) : bounds;
    }

    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;
    DWORD clock = 100000;  // ms, the time stamp of the last click
    ControlParent parent;
};

}  // namespace control_test
