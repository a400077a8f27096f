// A recording parent window for the controls' tests: it logs the
// notifications its controls send, in order, and drives them with simulated
// mouse and keys.
#pragma once

#include "platform/controls/commctrl.h"
#include "platform/gdi/wingdi.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace controls_test {

// One WM_COMMAND or WM_NOTIFY the parent received.
struct Notice {
    UINT id;
    UINT code;
    bool operator==(const Notice&) const = default;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child control of the parent; rectangle in the parent's client coordinates.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle = 0);
    // As Make, without handling what the creation posted (as a window's
    // creation handler makes its controls).
    HWND MakeQuietly(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle = 0);

    // Simulated input at a control's client point; each pumps the queue.
    void Click(HWND hwnd, POINT p, DWORD time = 0);
    void Press(HWND hwnd, POINT p, DWORD time = 0);
    void Release(HWND hwnd, POINT p, DWORD time = 0);
    void Move(HWND hwnd, POINT p);
    void Key(int vk);
    void Type(std::wstring_view text);
    void Pump();

    // Notifications from one control id (all with 0xFFFF), oldest first; cleared by Forget.
    std::vector<UINT> Codes(UINT id = 0xFFFF) const;
    void Forget();

    // Saves what the screen shows of a window as a picture (PPM) to the file
    // that ORVALEN_CONTROLS_SCREENSHOT names, when it is set.
    void SaveScreenshot(HWND hwnd);

    // The pixel of a control's surface after painting what is pending.
    COLORREF Pixel(HWND hwnd, int x, int y);

    // How a selected item (its fill's rectangle in the control's client
    // pixels) shows as the focus goes from the control to `elsewhere` and
    // back: highlighted with the focus; without it, when the selection is
    // always shown, filled whole in a colour plainly apart from the background
    // and from the highlight, else like the background, its text in the window
    // text colour either way.
    void ExpectSelectionShownWithoutFocusOnlyWhenAlwaysShown(HWND control, HWND elsewhere, RECT item,
                                                             bool alwaysShown);

    HWND parent_ = nullptr;
    std::vector<Notice> notices_;
    std::vector<DRAWITEMSTRUCT> drawn_;     // WM_DRAWITEM as received
    std::vector<MEASUREITEMSTRUCT> measured_;
    UINT measureHeight_ = 0;                // answer to WM_MEASUREITEM when set
    // Runs for every WM_COMMAND before it is logged; may destroy windows.
    std::function<void(UINT id, UINT code, HWND control)> onCommand_;
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> onMessage_;

private:
    static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM);
    static ControlTest* current_;
};

}  // namespace controls_test
