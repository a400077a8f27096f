// The "SysHeader32" class's window procedure: a row of column headings that
// the user clicks and resizes by dragging the dividers between them.
#include "platform/controls/header.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/glyphs.h"
#include "platform/controls/internal/headerowner.h"
#include "platform/controls/internal/registration.h"
#include "platform/controls/listview.h"

#include <algorithm>
#include <vector>

using namespace platform::controls;

namespace {

// The grab zone reaches 4 pixels to both sides, ends included, so a divider at x = 100 answers for
// x from 96 to 104.
constexpr int kDividerSlop = 4;   // pixels either side of a divider that grab it
constexpr int kTextMargin = 6;    // pixels between a heading's edges and its text
constexpr int kArrowWidth = 9;    // the sort arrow, drawn at the heading's top centre
constexpr int kArrowHeight = 5;

// One column heading. Its place in the vector is both its index and its left-to-right position;
// its x position is not stored but summed from the widths before it.
struct Item {
    std::wstring text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
};

// State of one header window. Handlers reach it through the window, and a notification can change
// or destroy it, so code that runs after Notify fetches it again with DataOf.
struct Header {
    std::vector<Item> items;
    // Null until WM_SETFONT; drawing and measuring then go through FontOrDefault. The header does
    // not delete this font.
    HFONT font = nullptr;
    int pressed = -1;      // heading held down, for HDN_ITEMCLICK on release
    int tracking = -1;     // heading whose divider is dragged
    // Client x and heading width at the start of the drag. New widths are worked out from this
    // pair, not from the previous move, so clamping at 0 builds up no error.
    int trackStartX = 0;
    int trackStartWidth = 0;
    // Latest width the drag has reached. Without HDS_FULLDRAG it runs ahead of the item's own
    // width until the button is released.
    int trackWidth = 0;
};

int Count(const Header& h) { return static_cast<int>(h.items.size()); }
// The cast to int turns a WPARAM made from -1 back into -1, so the first test rejects it.
bool Valid(const Header& h, WPARAM index) {
    return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count(h);
}

// The index must have passed Valid, since the vector is read without a check.
RECT ItemRect(HWND hwnd, const Header& h, int index) {
    const RECT client = ClientRectOf(hwnd);
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += h.items[static_cast<std::size_t>(i)].width;
    return RECT{left, 0, left + h.items[static_cast<std::size_t>(index)].width, client.bottom};
}

// Line height of the font plus 8 pixels for the space above and below the text.
int Height(const Header& h) { return LineHeightOf(FontOrDefault(h.font)) + 8; }

// The heading or divider under a client point. A divider belongs to the
// heading on its left; the last one that lies near wins, so that a column
// shrunk to nothing can still be pulled open.
int HitTest(HWND hwnd, const Header& h, POINT p, UINT& flags) {
    const RECT client = ClientRectOf(hwnd);
    flags = HHT_NOWHERE;
    if (p.y < 0 || p.y >= client.bottom) {
        return -1;
    }
    int left = 0, divider = -1, on = -1;
    // Walks all headings without stopping early, because a later divider may replace an earlier
    // one. With widths 100, 0 and 50, a click at x = 102 is near the dividers of headings 0 and 1,
    // and heading 1, the empty one, is chosen.
    for (int i = 0; i < Count(h); ++i) {
        const int right = left + h.items[static_cast<std::size_t>(i)].width;
        if (p.x >= right - kDividerSlop && p.x <= right + kDividerSlop)
            divider = i;
        if (p.x >= left && p.x < right)
            on = i;
        left = right;
    }
    // A divider takes precedence over the heading body it overlaps, otherwise the inner half of
    // the grab zone would count as a click on the heading.
    if (divider >= 0) {
        flags = HHT_ONDIVIDER;
        return divider;
    }
    if (on >= 0) {
        flags = HHT_ONHEADER;
        return on;
    }
    if (p.x < 0)
        flags = HHT_TOLEFT;
    else if (p.x >= left)
        flags = HHT_NOWHERE;
    return -1;
}

// WM_NOTIFY to the parent; the answer, or 0 when the header is gone.
LRESULT Notify(HWND hwnd, UINT code, int item, int button, HDITEMW* pitem, bool& alive) {
    NMHEADERW nm{NMHDR{hwnd, ControlId(hwnd), code}, item, button, pitem};
    HWND target = NotifyTarget(hwnd);
    const LRESULT answer = target ? SendMessageW(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
    // The parent runs its handler inside SendMessageW and may destroy this window there. When
    // alive comes back false, the caller must not touch the header's data again.
    alive = IsWindow(hwnd) && DataOf<Header>(hwnd) != nullptr;
    return answer;
}

// Tells a list view that owns the header that the headings moved.
void TellOwner(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent && HasClass(parent, WC_LISTVIEWW))
        SendMessageW(parent, kHeaderLayoutChanged, 0, reinterpret_cast<LPARAM>(hwnd));
}

// Applies an item change with HDN_ITEMCHANGING (which may refuse it) and
// HDN_ITEMCHANGED. False when refused or the header is gone.
bool Change(HWND hwnd, int index, const HDITEMW& change) {
    // The parent gets a copy it may write to. The values stored below come from the caller's own
    // structure, so edits made during HDN_ITEMCHANGING do not reach the item.
    HDITEMW item = change;
    bool alive = true;
    if (Notify(hwnd, HDN_ITEMCHANGINGW, index, 0, &item, alive) || !alive)
        return false;
    // The parent may have added or deleted headings while it handled the notification, so both the
    // pointer and the index are checked afresh.
    Header* h = DataOf<Header>(hwnd);
    if (!Valid(*h, static_cast<WPARAM>(index)))
        return false;
    Item& target = h->items[static_cast<std::size_t>(index)];
    // Only the fields named in the mask are touched. A negative width is stored as 0, which keeps
    // the running sums of widths from going backwards.
    if (change.mask & HDI_WIDTH)
        target.width = std::max(change.cxy, 0);
    if ((change.mask & HDI_TEXT) && change.pszText)
        target.text = change.pszText;
    if (change.mask & HDI_FORMAT)
        target.fmt = change.fmt;
    if (change.mask & HDI_LPARAM)
        target.param = change.lParam;
    InvalidateRect(hwnd, nullptr, TRUE);
    TellOwner(hwnd);
    // The owner's handling of the layout message may also destroy the header, so this is tested
    // before the second notification.
    if (!IsWindow(hwnd))
        return false;
    Notify(hwnd, HDN_ITEMCHANGEDW, index, 0, &item, alive);
    return alive;
}

// Sets the width alone, leaving text, format and param as they are. It goes through Change, so the
// parent can refuse a dragged width like any other.
bool ChangeWidth(HWND hwnd, int index, int width) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return Change(hwnd, index, item);
}

// --- Painting -------------------------------------------------------------------

void DrawSortArrow(HDC dc, const RECT& r, bool up) {
    // For a heading from 0 to 100 the centre is 50 and the box runs from 46 to 55, which is 9
    // pixels wide as the right edge is exclusive.
    const int cx = (r.left + r.right) / 2;
    RECT box{cx - kArrowWidth / 2, r.top + 1, cx + kArrowWidth / 2 + 1, r.top + 1 + kArrowHeight};
    DrawArrow(dc, box, up ? Arrow::Up : Arrow::Down, GetSysColor(COLOR_BTNSHADOW));
}

void Paint(HWND hwnd, const Header& h) {
    PaintContext paint(hwnd, FontOrDefault(h.font));
    HDC dc = paint.dc();
    if (!dc)
        return;
    const RECT client = ClientRectOf(hwnd);
    // Fills the whole client area, which WM_ERASEBKGND leaves untouched, including the part to the
    // right of the last heading.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    int left = 0;
    for (int i = 0; i < Count(h); ++i) {
        const Item& item = h.items[static_cast<std::size_t>(i)];
        RECT r{left, 0, left + item.width, client.bottom};
        // Advanced before the empty check, so that skipping a heading of zero width does not
        // disturb the ones after it.
        left = r.right;
        if (r.right <= r.left)
            continue;
        if (i == h.pressed)
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        // If both sort flags are set, the up arrow is drawn.
        if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN))
            DrawSortArrow(dc, r, (item.fmt & HDF_SORTUP) != 0);
        RECT text{r.left + kTextMargin, r.top, r.right - kTextMargin, r.bottom};
        UINT align = DT_LEFT;
        if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
            align = DT_RIGHT;
        else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
            align = DT_CENTER;
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The divider is the last pixel column inside the heading, 3 pixels short of the top and
        // bottom edges.
        MoveToEx(dc, r.right - 1, r.top + 3, nullptr);
        LineTo(dc, r.right - 1, r.bottom - 3);
    }
    MoveToEx(dc, 0, client.bottom - 1, nullptr);
    LineTo(dc, client.right, client.bottom - 1);
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
}

// --- Input --------------------------------------------------------------------

void ButtonDown(HWND hwnd, Header& h, POINT p, bool doubleClick) {
    // Decides between a drag, a press and a double click. It sets tracking or pressed and takes
    // the capture; MouseMove and ButtonUp then work from those fields.
    UINT flags = 0;
    const int index = HitTest(hwnd, h, p, flags);
    if (index < 0)
        return;
    bool alive = true;
    if (flags == HHT_ONDIVIDER) {
        // A double click on a divider is reported and starts no drag.
        if (doubleClick) {
            Notify(hwnd, HDN_DIVIDERDBLCLICKW, index, 0, nullptr, alive);
            return;
        }
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = h.items[static_cast<std::size_t>(index)].width;
        // A nonzero answer from the parent refuses the drag, before any state has been set or the
        // capture taken.
        if (Notify(hwnd, HDN_BEGINTRACKW, index, 0, &item, alive) || !alive)
            return;
        // The parent may have altered the headings while answering, so the index is checked again
        // and the starting width is read from the current item.
        Header* now = DataOf<Header>(hwnd);
        if (!Valid(*now, static_cast<WPARAM>(index)))
            return;
        now->tracking = index;
        now->trackStartX = p.x;
        now->trackStartWidth = now->items[static_cast<std::size_t>(index)].width;
        now->trackWidth = now->trackStartWidth;
        // With the capture, moves and the release still arrive when the pointer leaves the narrow
        // header.
        SetCapture(hwnd);
        return;
    }
    // The second click of a pair also goes on to press the heading, so its release can send
    // HDN_ITEMCLICK as well.
    if (doubleClick) {
        Notify(hwnd, HDN_ITEMDBLCLICKW, index, 0, nullptr, alive);
        if (!alive)
            return;
    }
    // Without HDS_BUTTONS nothing is marked as pressed, and so ButtonUp sends no click.
    if (StyleOf(hwnd) & HDS_BUTTONS) {
        Header* now = DataOf<Header>(hwnd);
        if (!Valid(*now, static_cast<WPARAM>(index)))
            return;
        now->pressed = index;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void MouseMove(HWND hwnd, Header& h, POINT p) {
    if (h.tracking < 0)
        return;
    const int index = h.tracking;
    // A drag begun at x = 200 on a width of 80 gives 110 at x = 230; at x = 100 the sum is -20 and
    // the width stays at 0.
    const int width = std::max(0, h.trackStartWidth + p.x - h.trackStartX);
    // Vertical movement, or movement beyond the clamp, leaves the width unchanged and sends no
    // notification.
    if (width == h.trackWidth)
        return;
    h.trackWidth = width;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    bool alive = true;
    Notify(hwnd, HDN_TRACKW, index, 0, &item, alive);
    // Full drag resizes the heading as the pointer moves. Otherwise the parent just hears of the
    // width and ButtonUp applies it.
    if (alive && (StyleOf(hwnd) & HDS_FULLDRAG))
        ChangeWidth(hwnd, index, width);
}

void ButtonUp(HWND hwnd, Header& h, POINT p) {
    if (h.tracking >= 0) {
        const int index = h.tracking;
        const int width = h.trackWidth;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
        // finds nothing left to cancel. Index and width were copied out for the same reason.
        h.tracking = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        bool alive = true;
        Notify(hwnd, HDN_ENDTRACKW, index, 0, &item, alive);
        if (!alive)
            return;
        Header* now = DataOf<Header>(hwnd);
        // After a full drag the item usually has this width already, and the test saves a second
        // round of change notifications.
        if (Valid(*now, static_cast<WPARAM>(index)) && now->items[static_cast<std::size_t>(index)].width != width)
            ChangeWidth(hwnd, index, width);
        return;
    }
    if (h.pressed >= 0) {
        const int index = h.pressed;
        h.pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        UINT flags = 0;
        // Counts as a click only if the button comes up over the body of the heading that was
        // pressed. Releasing elsewhere, or on a divider, cancels it.
        if (HitTest(hwnd, h, p, flags) == index && flags == HHT_ONHEADER) {
            bool alive = true;
            Notify(hwnd, HDN_ITEMCLICKW, index, 0, nullptr, alive);
        }
    }
}

// --- Messages -----------------------------------------------------------------

LRESULT Insert(HWND hwnd, Header& h, WPARAM before, const HDITEMW* in) {
    if (!in)
        return -1;
    Item item;
    // LPSTR_TEXTCALLBACKW is a marker and not a readable string, so such a heading keeps an empty
    // text.
    if ((in->mask & HDI_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKW)
        item.text = in->pszText;
    if (in->mask & HDI_WIDTH)
        item.width = std::max(in->cxy, 0);
    if (in->mask & HDI_FORMAT)
        item.fmt = in->fmt;
    if (in->mask & HDI_LPARAM)
        item.param = in->lParam;
    // A position past the end appends: with 3 headings, 99 becomes 3. The index actually used is
    // returned.
    const int index = std::clamp(static_cast<int>(before), 0, Count(h));
    h.items.insert(h.items.begin() + index, std::move(item));
    InvalidateRect(hwnd, nullptr, TRUE);
    TellOwner(hwnd);
    return index;
}

LRESULT Delete(HWND hwnd, Header& h, WPARAM index) {
    if (!Valid(h, index))
        return FALSE;
    h.items.erase(h.items.begin() + static_cast<int>(index));
    // Later headings move down by one, so remembered indexes could name the wrong heading; a press
    // or drag in progress is dropped.
    h.pressed = h.tracking = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    TellOwner(hwnd);
    return TRUE;
}

LRESULT GetItem(const Header& h, WPARAM index, HDITEMW* out) {
    if (!out || !Valid(h, index))
        return FALSE;
    const Item& item = h.items[index];
    // The mask picks which fields are written; the others in the caller's structure stay as they
    // were.
    if (out->mask & HDI_WIDTH)
        out->cxy = item.width;
    if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0)
        CopyToBuffer(item.text, static_cast<std::size_t>(out->cchTextMax), out->pszText);
    if (out->mask & HDI_FORMAT)
        out->fmt = item.fmt;
    if (out->mask & HDI_LPARAM)
        out->lParam = item.param;
    // Headings cannot be reordered here, so the display order equals the index.
    if (out->mask & HDI_ORDER)
        out->iOrder = static_cast<int>(index);
    return TRUE;
}

LRESULT Layout(HWND hwnd, const Header& h, HDLAYOUT* layout) {
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    RECT& r = *layout->prc;
    // A hidden header takes no height, which leaves the caller's rectangle whole. With a height of
    // 24, a rectangle from (0, 0) to (300, 200) yields a 300 by 24 window position and a new top
    // of 24. The window itself is not moved.
    const int height = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : Height(h);
    *layout->pwpos = WINDOWPOS{hwnd, nullptr, r.left, r.top, r.right - r.left, height, 0};
    r.top += height;
    return TRUE;
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Header* h = AttachOrDetach<Header>(hwnd, message);
    if (!h)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *h);
        return 0;
    // Reports the background as erased, since Paint fills it; erasing here too would cause
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        h->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(h->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(hwnd, *h, PointOf(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(hwnd, *h, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(hwnd, *h, PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so no button release may follow. The press or drag
        // is dropped without a click or an end-of-track notification.
        if (reinterpret_cast<HWND>(lParam) != hwnd && (h->pressed >= 0 || h->tracking >= 0)) {
            h->pressed = h->tracking = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_SETCURSOR:
        if (h->tracking >= 0 || LOWORD(lParam) == HTCLIENT) {
            POINT p{};
            // WM_SETCURSOR carries no coordinates, so the pointer position is asked for and
            // converted to client coordinates.
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            UINT flags = 0;
            // During a drag the sizing cursor stays even when the pointer is off the divider.
            // Elsewhere the default procedure sets the class cursor.
            if (h->tracking >= 0 || (HitTest(hwnd, *h, p, flags) >= 0 && flags == HHT_ONDIVIDER)) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case HDM_GETITEMCOUNT:
        return Count(*h);
    case HDM_INSERTITEMW:
        return Insert(hwnd, *h, wParam, reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM:
        return Delete(hwnd, *h, wParam);
    case HDM_GETITEMW:
        return GetItem(*h, wParam, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMW:
        if (!lParam || !Valid(*h, wParam))
            return FALSE;
        return Change(hwnd, static_cast<int>(wParam), *reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMRECT:
        if (!lParam || !Valid(*h, wParam))
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *h, static_cast<int>(wParam));
        return TRUE;
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        // The flags are filled in even when the result is -1.
        info->iItem = HitTest(hwnd, *h, info->pt, info->flags);
        return info->iItem;
    }
    case HDM_LAYOUT:
        return Layout(hwnd, *h, reinterpret_cast<HDLAYOUT*>(lParam));
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is required for the window to get WM_LBUTTONDBLCLK, on which both double-click
// notifications depend.
void RegisterHeaderClass() { RegisterControlClass(WC_HEADERW, HeaderProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace platform::controls
