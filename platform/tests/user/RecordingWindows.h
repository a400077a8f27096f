// Windows whose procedure records every message, for tests of message order.
#pragma once

#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace recording {

struct Record {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the recording windows received, in order.
std::vector<Record>& Log();

// The messages of one window (null: of all windows) that are among `wanted`.
std::vector<UINT> Messages(HWND hwnd, const std::set<UINT>& wanted);
std::vector<Record> Records(HWND hwnd, const std::set<UINT>& wanted);

// Answers messages before the default procedure does: a value ends the
// message there, nullopt passes it on to DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
void SetHandler(Handler handler);

// A class of recording windows with these class styles and background.
LPCWSTR Class(UINT style = 0, HBRUSH background = nullptr);

HWND Create(DWORD exStyle, DWORD style, RECT r, HWND parent = nullptr, int id = 0, UINT classStyle = 0,
            HBRUSH background = nullptr);
inline HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0) {
    return Create(exStyle, style, r, parent, id);
}
inline HWND Popup(RECT r, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0) {
    return Create(exStyle, style, r);
}

// Dispatches everything waiting in the calling thread's queue.
void Pump();

// What the screen shows at the point: the pixels Qt put there for the
// windows the window system exposed; nothing where no window shows.
std::optional<COLORREF> ShownAt(POINT screen);

// Fresh log and handler before each test; the test's windows destroyed,
// capture and focus released after it.
class Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace recording
