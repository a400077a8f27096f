// The list view's data and the pieces its message handling and its input
// handling share. Only the report view exists: rows under a header whose
// headings are the columns (column i shows sub-item i).
#pragma once

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/gapvector.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/listview.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::controls::listview {

struct Row {
    std::uint64_t id = 0;                         // stays with the row while indexes shift
    std::vector<std::optional<std::wstring>> texts;  // per sub-item; nullopt: asked through LVN_GETDISPINFO
    LPARAM param = 0;
    int image = 0;
    int indent = 0;
    UINT state = 0;  // the bits the list keeps itself (not those of the callback mask)
};

struct ListView {
    GapVector<Row> rows;
    std::uint64_t nextId = 1;
    std::uint64_t generation = 0;  // counts insertions and deletions
    HWND header = nullptr;
    HFONT font = nullptr;
    UINT callbackMask = 0;
    DWORD exStyle = 0;
    HIMAGELIST images[3] = {};
    int top = 0;         // first row shown
    int scrollX = 0;     // pixels scrolled to the right
    int mark = -1;       // the selection mark: where Shift selections start
    int rowHeight = 0;   // 0: measure again
    bool focused = false;
    bool redraw = true;  // WM_SETREDRAW
    bool laidOut = false;
    // Mouse.
    bool pressed = false;          // a left press began in the rows
    int editCandidate = -1;        // row that a slow second click would edit
    std::uint64_t editId = 0;
};

constexpr UINT_PTR kLabelEditTimer = 0x4C56;  // runs for a slow second click

ListView* Data(HWND hwnd);
int Count(const ListView& l);
bool Valid(const ListView& l, int index);
// The index of the row with that id now: `hint` when it still holds it.
int Find(const ListView& l, std::uint64_t id, int hint);

int RowHeight(HWND hwnd, ListView& l);
int HeaderHeight(HWND hwnd, const ListView& l);
int TotalWidth(const ListView& l);
int VisibleRows(HWND hwnd, ListView& l);  // whole rows that fit, at least 1
RECT RowBounds(HWND hwnd, ListView& l, int index);
void SetTop(HWND hwnd, ListView& l, int top);
void ScrollTo(HWND hwnd, ListView& l, int x);
void EnsureVisible(HWND hwnd, ListView& l, int index);
void Invalidate(HWND hwnd, const ListView& l);
void InvalidateRow(HWND hwnd, ListView& l, int index);
// Row and column under a client point (-1, -1 when none) with LVHT_* flags.
int HitTest(HWND hwnd, ListView& l, POINT p, int* column, UINT* flags);

// WM_NOTIFY to the parent; `alive` false when the list is gone afterwards.
LRESULT Notify(HWND hwnd, NMHDR& header, UINT code, bool& alive);

// A row's state with the callback bits asked of the parent; only those in
// wanted are asked (the parent hears nothing when none is). Returns 0 for a
// row that is gone.
UINT StateOf(HWND hwnd, int index, UINT wanted = ~0u);
// Changes state bits of a row with LVN_ITEMCHANGING (which may refuse) and
// LVN_ITEMCHANGED. Giving a row the focus first takes it from the row that
// has it. False when refused, when the row went away, or the list did.
bool ChangeState(HWND hwnd, int index, UINT mask, UINT value);
int FocusedRow(HWND hwnd);
// Every row, top to bottom, gets (bits & mask); rows for which `keep` is true
// are left alone. False when the list went away.
bool SetAllStates(HWND hwnd, UINT mask, UINT value, int keep);

// Input (listviewinput.cpp). Each may run notifications that destroy the list.
void LeftButtonDown(HWND hwnd, POINT p, WPARAM keys, bool doubleClick);
void LeftButtonUp(HWND hwnd, POINT p, WPARAM keys);
void RightButtonDown(HWND hwnd, POINT p);
void KeyDown(HWND hwnd, WPARAM key);
void LabelEditTimer(HWND hwnd);

}  // namespace platform::controls::listview
