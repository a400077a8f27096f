// A recording top-level window for the menu tests: it logs the menu
// messages and commands it receives, and drives keys through a message loop
// that offers each message to an accelerator table first.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/user/simulate.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace menus_test {

// A 16 x 16 32-bit DIB section with alpha: `colour` where opaque; with
// halfTransparent its right half is fully transparent.
HBITMAP Section(COLORREF colour, bool halfTransparent = false);

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keys as the desktop delivers them, then the queue pumped.
    void Key(int vk, bool down);
    void Press(std::initializer_list<int> keys);  // all down in order, then up in reverse
    // Each key down and up in turn, all queued before the pump: a menu loop
    // the first keys enter takes the rest as a person types them.
    void Tap(const std::vector<int>& keys);
    void Pump();

    // The messages of these kinds the window received, oldest first.
    std::vector<Seen> Received(std::initializer_list<UINT> kinds) const;
    // The ids of the WM_COMMAND messages received.
    std::vector<UINT> Commands() const;

    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;  // offered every message when set
    std::vector<Seen> log_;
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> onMessage_;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    static MenuWindowTest* current_;
};

}  // namespace menus_test
