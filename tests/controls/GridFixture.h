// A test window holding a property grid: the parent records every
// notification the grid sends it, in order, and may answer one (as the
// Properties tool box does, by showing a new tree and deleting the old one).
// Input reaches the grid through the window layer's simulated mouse and keys.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "controls/CPropertyCtrl.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace grid_test {

struct Notice {
    UINT id;
    UINT code;
    bool operator==(const Notice&) const = default;
};

class GridParent : public CWnd {
public:
    std::vector<Notice> notices;
    int cancels = 0;
    // Runs after a notification is recorded.
    std::function<void(UINT code)> onNotify;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        notices.push_back(Notice{static_cast<UINT>(header->idFrom), header->code});
        if (onNotify)
            onNotify(header->code);
        *result = 0;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDCANCEL && lParam == 0)
            ++cancels;
        return CWnd::OnCommand(wParam, lParam);  // controls' notifications go back to them
    }
};

inline constexpr UINT kGridId = 7;

class GridFixture : public ::testing::Test {
public:  // table cases drive the fixture from lambdas
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 420, 320, nullptr, nullptr));
        ASSERT_TRUE(grid.Create(WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(10, 10, 310, 10 + gridHeight), &parent,
                                kGridId));
        ::SetActiveWindow(parent.m_hWnd);
        Pump();
    }
    void TearDown() override {
        if (::GetCapture())
            ::ReleaseCapture();
        parent.onNotify = nullptr;
        // The test's trees are gone by now: the windows go without painting again.
        parent.DestroyWindow();
        Pump();
    }

    void Show(CPropertyTree* tree) {
        grid.SetPropertyTree(tree);
        Pump();
        parent.notices.clear();
    }

    void Pump() { test::PumpMessages(); }
    POINT ToScreen(CPoint client) {
        POINT p = client;
        ::ClientToScreen(grid.m_hWnd, &p);
        return p;
    }
    // Each click comes a second after the last one unless a time is given, so
    // that two clicks make a double click only where a test asks for one.
    void Click(CPoint client, platform::MouseButton button = platform::MouseButton::Left, DWORD time = 0) {
        clock += 1000;
        if (time == 0)
            time = clock;
        platform::SimulateMouseMove(ToScreen(client), time);
        platform::SimulateMouseButton(button, true, ToScreen(client), time);
        Pump();
        platform::SimulateMouseButton(button, false, ToScreen(client), time);
        Pump();
    }
    void Wheel(int delta, CPoint client) {
        platform::SimulateMouseMove(ToScreen(client));
        platform::SimulateMouseWheel(delta, ToScreen(client));
        Pump();
    }
    void Key(int vk) {
        platform::SimulateKey(vk, true);
        Pump();
        platform::SimulateKey(vk, false);
        Pump();
    }
    // Letters, digits and punctuation as a US keyboard types them.
    void Type(std::wstring_view text) {
        for (wchar_t c : text) {
            int vk = VK_SPACE;
            if (c >= L'a' && c <= L'z')
                vk = c - L'a' + 'A';
            else if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
                vk = c;
            else if (c == L'-')
                vk = VK_OEM_MINUS;
            else if (c == L'.')
                vk = VK_OEM_PERIOD;
            else if (c == L',')
                vk = VK_OEM_COMMA;
            platform::SimulateKey(vk, true, std::wstring_view(&c, 1));
            Pump();
            platform::SimulateKey(vk, false, std::wstring_view(&c, 1));
            Pump();
        }
    }
    COLORREF Pixel(int x, int y) {
        grid.UpdateWindow();
        Pump();
        return platform::GetWindowPixel(grid.m_hWnd, x, y);
    }

    // Client y of the middle of a row when nothing is scrolled, counting
    // only visible rows.
    int RowMiddle(int visibleRow) const { return -1 + visibleRow * grid.GetRowHeight() + grid.GetRowHeight() / 2; }
    CPoint NameCell(int visibleRow) const { return CPoint(30, RowMiddle(visibleRow)); }
    CPoint ValueCell(int visibleRow, int offset = 40) const {
        return CPoint(grid.GetValueColumnOffset() + offset, RowMiddle(visibleRow));
    }
    // The grid's notifications (its own id), oldest first.
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Notice& n : parent.notices)
            codes.push_back(n.code);
        return codes;
    }
    // The in-place editor, if one is open.
    HWND Editor() const { return ::GetWindow(grid.m_hWnd, GW_CHILD); }

    int gridHeight = 200;
    DWORD clock = 100000;  // ms, the time stamp of the last click
    GridParent parent;
    CPropertyCtrl grid;
};

}  // namespace grid_test
