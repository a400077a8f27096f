/*
 * Lays out a window's children again by shifting their edges by the change in client size since
 * the last call. Init records the starting size and must run before the first Resize, while the
 * children still fit that size. Resize then takes each child's present rectangle, gets a rule per
 * axis from AnchorOf and applies it with Shift. No child positions are stored, so each resize
 * builds on the one before.
 */
#include "controls/CResizer.h"

namespace {

constexpr int kClassNameLength = 256;  // characters, with the terminator
constexpr int kWideStaticSlack = 20;   // pixels: a label this close to the full width stretches

bool IsClass(const CString& name, const wchar_t* wanted) { return name.CompareNoCase(wanted) == 0; }

bool IsGroupBox(HWND child) { return (GetWindowLongW(child, GWL_STYLE) & 0xFFFF) == BS_GROUPBOX; }

// The child's rectangle in the parent's client coordinates.
RECT PlaceIn(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A null source window means screen coordinates; the rectangle is mapped as its two corner
    // points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// With edges 10 and 50 and a delta of 30, kStretch gives 10 and 80, kMove 40 and 80; other rules
// change nothing.
void Shift(LONG& nearEdge, LONG& farEdge, BYTE rule, int delta) {
    if (rule == CResizer::kStretch) {
        farEdge += delta;
    } else if (rule == CResizer::kMove) {
        nearEdge += delta;
        farEdge += delta;
    }
}

}  // namespace

void CResizer::Init(CWnd* pWnd) { Init(pWnd->GetSafeHwnd()); }

void CResizer::Init(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    m_initialWidth = m_currentWidth = client.right - client.left;
    m_initialHeight = m_currentHeight = client.bottom - client.top;
}

void CResizer::SetAnchor(HWND child, BYTE anchor) {
    // AnchorOf reads a missing entry as kAutomatic, so erasing is enough.
    if (anchor == kAutomatic)
        m_anchors.erase(child);
    else
        m_anchors[child] = anchor;
}

BYTE CResizer::AnchorOf(HWND child, const RECT& place, int previousWidth) const {
    auto found = m_anchors.find(child);
    BYTE anchor = found != m_anchors.end() ? found->second : static_cast<BYTE>(kAutomatic);
    // The low four bits hold the horizontal rule, the high four the vertical one; either may be
    // automatic alone.
    BYTE horizontal = anchor & 0x0F;
    BYTE vertical = anchor >> 4;
    if (horizontal != kAutomatic && vertical != kAutomatic)
        return anchor;

    wchar_t buffer[kClassNameLength] = {};
    GetClassNameW(child, buffer, kClassNameLength);
    const CString name(buffer);
    const bool button = IsClass(name, L"Button");
    const bool groupBox = button && IsGroupBox(child);
    const bool label = IsClass(name, L"Static");
    if (horizontal == kAutomatic) {
        // With an initial width of 400, a button at x 101 moves and one at 100 stays.
        if (button && !groupBox)
            horizontal = place.left > m_initialWidth / 4 ? kMove : kKeep;
        else if (label)
            horizontal = place.right - place.left >= previousWidth - kWideStaticSlack ? kStretch : kKeep;
        else
            horizontal = kStretch;
    }
    if (vertical == kAutomatic) {
        if (groupBox)
            vertical = kKeep;
        else if (button || label || IsClass(name, L"msctls_progress32") || IsClass(name, L"Edit") ||
                 IsClass(name, L"ComboBox"))
            vertical = place.top > m_initialHeight / 4 ? kMove : kKeep;
        else
            vertical = kStretch;
    }
    return static_cast<BYTE>(horizontal | (vertical << 4));
}

BOOL CResizer::Resize(CWnd* pWnd, int cx, int cy) { return Resize(pWnd->GetSafeHwnd(), cx, cy); }

BOOL CResizer::Resize(HWND hwnd, int cx, int cy) {
    // Kept for AnchorOf, because the member is overwritten before the children are looked at.
    const int previousWidth = m_currentWidth;
    const int dx = cx - m_currentWidth;
    const int dy = cy - m_currentHeight;
    m_currentWidth = cx;
    m_currentHeight = cy;

    int count = 0;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    HDWP positions = BeginDeferWindowPos(count);
    if (!positions)
        return FALSE;
    // DeferWindowPos returns null on failure, which ends the loop; the handle must not be used
    // after that.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child && positions; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = PlaceIn(hwnd, child);
        const BYTE anchor = AnchorOf(child, r, previousWidth);
        Shift(r.left, r.right, anchor & 0x0F, dx);
        Shift(r.top, r.bottom, anchor >> 4, dy);
        positions = DeferWindowPos(positions, child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The children move only here, together, so the loop above read only old rectangles.
    return positions && EndDeferWindowPos(positions);
}
