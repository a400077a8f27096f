// The "ScrollBar" class's window procedure: scroll-bar controls that report
// to their parent with WM_HSCROLL/WM_VSCROLL, and size grips.
#include "platform/controls/scrollbar.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/glyphs.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>

#include <utility>

using namespace platform::controls;

namespace {

// Runs scroll-bar controls and, for windows with a grip style, a corner that sizes the top-level
// window. Painting and hit testing both take their geometry from LayOut, so what is drawn is what
// can be clicked. A press goes from PartAt to ButtonDown, then through Drag to ButtonUp, each
// telling the parent through Report. Mouse input never changes pos: the parent has to answer with
// SBM_SETPOS or SBM_SETSCROLLINFO, otherwise the thumb returns to its old place after a drag.
constexpr int kMinThumb = 8;  // pixels
constexpr UINT kSizeBottomRight = 8;  // WMSZ_BOTTOMRIGHT in SC_SIZE's low bits

// Named in order along the bar, from the top or left end. None stands for no hit as well as for no
// press.
enum class Part { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

// Normalise keeps min <= max, page no larger than the range, and pos within min..MaxPos. trackPos
// and grabOffset have meaning only while pressed is Thumb.
struct ScrollBar {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = ESB_ENABLE_BOTH;
    Part pressed = Part::None;
    int grabOffset = 0;  // where on the thumb it was grabbed
};

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }
bool IsGrip(HWND hwnd) { return (StyleOf(hwnd) & (SBS_SIZEGRIP | SBS_SIZEBOX)) != 0; }

// The last position that still shows a full page: 0..99 with a page of 10 ends at 90. A page of 0
// or 1 leaves max itself reachable.
int MaxPos(const ScrollBar& s) { return std::max(s.min, s.max - std::max<int>(static_cast<int>(s.page) - 1, 0)); }

// Has to follow every change to min, max, page or pos. The order inside matters: the range is
// fixed first, then page is cut to it, and pos last because MaxPos depends on both.
void Normalise(ScrollBar& s) {
    if (s.max < s.min)
        s.max = s.min;
    // Both ends count, so 0..99 has 100 positions. The sum is 64 bits wide because the full int
    // range does not fit in 32.
    const long long range = static_cast<long long>(s.max) - s.min + 1;
    if (static_cast<long long>(s.page) > range)
        s.page = static_cast<UINT>(range);
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
}

// False also when the page covers the whole range, as there is then nowhere to move; the thumb is
// neither drawn nor hit.
bool Scrollable(HWND hwnd, const ScrollBar& s) {
    return IsWindowEnabled(hwnd) && s.disabledArrows != ESB_DISABLE_BOTH && MaxPos(s) > s.min;
}

// Lengths along the bar: the arrows at both ends, the thumb in the track.
struct Layout {
    int length = 0;
    int arrow = 0;
    int thumbStart = 0;
    int thumbLength = 0;
};

// position is passed in so that a drag can be drawn at trackPos while pos stays put. Example: a
// vertical bar 17 wide and 200 long has 17-pixel arrows and a track of 166. For 0..99 with a page
// of 10 the thumb is 16 long, leaving 150 pixels of room, so position 45 of 90 puts thumbStart at
// 17 + 75 = 92.
Layout LayOut(HWND hwnd, const ScrollBar& s, int position) {
    const RECT r = ClientRectOf(hwnd);
    const bool vertical = Vertical(hwnd);
    Layout l;
    l.length = vertical ? r.bottom : r.right;
    // Arrows are square until the bar gets too short for two of them; then each takes half and the
    // track is empty.
    l.arrow = std::min(vertical ? static_cast<int>(r.right) : static_cast<int>(r.bottom), l.length / 2);
    const int track = l.length - 2 * l.arrow;
    const long long range = static_cast<long long>(s.max) - s.min + 1;
    l.thumbLength = s.page ? static_cast<int>(track * static_cast<long long>(s.page) / range) : l.arrow;
    // Keeps the thumb large enough to grab with huge ranges. The lower bound shrinks with the
    // track so that it never exceeds the upper one.
    l.thumbLength = std::clamp(l.thumbLength, std::min(kMinThumb, track), std::max(track, 0));
    const int span = MaxPos(s) - s.min;
    const int room = track - l.thumbLength;
    l.thumbStart = l.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(room) * (position - s.min) / span) : 0);
    return l;
}

Part PartAt(HWND hwnd, const ScrollBar& s, POINT p) {
    const Layout l = LayOut(hwnd, s, s.pos);
    const int at = Vertical(hwnd) ? p.y : p.x;
    if (at < 0 || at >= l.length)
        return Part::None;
    if (at < l.arrow)
        return Part::ArrowBack;
    if (at >= l.length - l.arrow)
        return Part::ArrowForward;
    // Tested after the arrows, which still count as hit when there is nothing to scroll.
    if (!Scrollable(hwnd, s))
        return Part::None;
    if (at < l.thumbStart)
        return Part::PageBack;
    if (at < l.thumbStart + l.thumbLength)
        return Part::Thumb;
    return Part::PageForward;
}

// The message carries only the low 16 bits of position. During a drag, a parent with a larger
// range can read the full value as nTrackPos through SBM_GETSCROLLINFO.
void Report(HWND hwnd, WORD request, int position = 0) {
    HWND target = NotifyTarget(hwnd);
    if (target)
        SendMessageW(target, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, position),
                     reinterpret_cast<LPARAM>(hwnd));
}

RECT Span(HWND hwnd, int from, int to) {
    const RECT r = ClientRectOf(hwnd);
    return Vertical(hwnd) ? RECT{0, from, r.right, to} : RECT{from, 0, to, r.bottom};
}

void Paint(HWND hwnd, ScrollBar& s) {
    PaintContext paint(hwnd, nullptr);
    HDC dc = paint.dc();
    if (!dc)
        return;
    RECT client = ClientRectOf(hwnd);
    if (IsGrip(hwnd)) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        DrawSizeGrip(dc, client);
        return;
    }
    FillRect(dc, &client, ControlColours(hwnd, dc, WM_CTLCOLORSCROLLBAR));
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // While the thumb is held it follows the pointer, whether or not the parent updates pos.
    const Layout l = LayOut(hwnd, s, s.pressed == Part::Thumb ? s.trackPos : s.pos);
    const bool vertical = Vertical(hwnd);
    DrawArrowButton(hwnd, dc, Span(hwnd, 0, l.arrow), vertical ? Arrow::Up : Arrow::Left, s.pressed == Part::ArrowBack,
                    enabled && !(s.disabledArrows & ESB_DISABLE_LTUP));
    DrawArrowButton(hwnd, dc, Span(hwnd, l.length - l.arrow, l.length), vertical ? Arrow::Down : Arrow::Right,
                    s.pressed == Part::ArrowForward, enabled && !(s.disabledArrows & ESB_DISABLE_RTDN));
    if (Scrollable(hwnd, s)) {
        RECT thumb = Span(hwnd, l.thumbStart, l.thumbStart + l.thumbLength);
        if (HTHEME theme = OpenThemeData(hwnd, L"Button")) {
            DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, &thumb, nullptr);
            CloseThemeData(theme);
        }
    }
}

LRESULT SetInfo(HWND hwnd, ScrollBar& s, const SCROLLINFO* si, bool redraw) {
    if (!si)
        return s.pos;
    if (si->fMask & SIF_RANGE) {
        s.min = si->nMin;
        s.max = si->nMax;
    }
    if (si->fMask & SIF_PAGE)
        s.page = si->nPage;
    if (si->fMask & SIF_POS)
        s.pos = si->nPos;
    // Runs once after all the fields are stored. Going from 0..100 to 0..500 with position 300 in
    // one call would end at 100 if pos were clamped before the new range was in place.
    Normalise(s);
    if (redraw)
        InvalidateRect(hwnd, nullptr, FALSE);
    return s.pos;
}

LRESULT GetInfo(const ScrollBar& s, SCROLLINFO* si) {
    if (!si)
        return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s.min;
        si->nMax = s.max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = s.page;
    if (si->fMask & SIF_POS)
        si->nPos = s.pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = s.pressed == Part::Thumb ? s.trackPos : s.pos;
    return TRUE;
}

void ButtonDown(HWND hwnd, ScrollBar& s, POINT p) {
    if (IsGrip(hwnd)) {
        // The grip sizes the top-level window from its lower right corner.
        POINT screen = p;
        ClientToScreen(hwnd, &screen);
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_SIZE | kSizeBottomRight, MAKELPARAM(screen.x, screen.y));
        return;
    }
    const Part part = PartAt(hwnd, s, p);
    if (part == Part::None)
        return;
    if ((part == Part::ArrowBack && (s.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == Part::ArrowForward && (s.disabledArrows & ESB_DISABLE_RTDN)) || !IsWindowEnabled(hwnd))
        return;
    // Set before SetCapture and before the report, since both can send messages back into this
    // procedure.
    s.pressed = part;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    switch (part) {
    case Part::ArrowBack: Report(hwnd, SB_LINEUP); break;
    case Part::ArrowForward: Report(hwnd, SB_LINEDOWN); break;
    case Part::PageBack: Report(hwnd, SB_PAGEUP); break;
    case Part::PageForward: Report(hwnd, SB_PAGEDOWN); break;
    case Part::Thumb: {
        const Layout l = LayOut(hwnd, s, s.pos);
        // Remembering where the thumb was grabbed stops it from jumping to the pointer: a press at
        // 100 on a thumb starting at 92 gives 8.
        s.grabOffset = (Vertical(hwnd) ? p.y : p.x) - l.thumbStart;
        s.trackPos = s.pos;
        break;
    }
    default: break;
    }
}

void Drag(HWND hwnd, ScrollBar& s, POINT p) {
    if (s.pressed != Part::Thumb)
        return;
    const Layout l = LayOut(hwnd, s, s.pos);
    const int room = l.length - 2 * l.arrow - l.thumbLength;
    const int at = (Vertical(hwnd) ? p.y : p.x) - s.grabOffset - l.arrow;
    const int span = MaxPos(s) - s.min;
    // The inverse of LayOut, rounded to the nearest position. With 150 pixels of room, a span of
    // 90 and a grab offset of 8, a pointer at 101 gives at = 101 - 8 - 17 = 76 and (76 * 90 + 75)
    // / 150 = 46. Without any room the position stays at min.
    const int position = room > 0 ? s.min + static_cast<int>((static_cast<long long>(std::clamp(at, 0, room)) * span + room / 2) / room) : s.min;
    if (position == s.trackPos)
        return;
    s.trackPos = position;
    InvalidateRect(hwnd, nullptr, FALSE);
    Report(hwnd, SB_THUMBTRACK, position);
}

void ButtonUp(HWND hwnd, ScrollBar& s) {
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, and its handler should
    // find no press left to cancel.
    const Part part = std::exchange(s.pressed, Part::None);
    if (part == Part::None)
        return;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    if (part == Part::Thumb)
        Report(hwnd, SB_THUMBPOSITION, s.trackPos);
    // The parent may have destroyed the control while handling the report above, and s with it, so
    // only the handle is used from here on.
    if (IsWindow(hwnd))
        Report(hwnd, SB_ENDSCROLL);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ScrollBar* s = AttachOrDetach<ScrollBar>(hwnd, message);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETCURSOR:
        if (IsGrip(hwnd) && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double-click.
    // Handling it as a press keeps fast clicking on an arrow from losing steps.
    case WM_LBUTTONDBLCLK:
        ButtonDown(hwnd, *s, PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        Drag(hwnd, *s, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(hwnd, *s);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press is dropped and the thumb goes back to pos.
        // The comparison with hwnd ignores the control capturing the mouse for itself.
        if (s->pressed != Part::None && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->pressed = Part::None;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case SBM_SETSCROLLINFO:
        return SetInfo(hwnd, *s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
        return GetInfo(*s, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_SETPOS: {
        const int old = s->pos;
        s->pos = static_cast<int>(wParam);
        Normalise(*s);
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS:
        return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // Saved before Normalise, which may move pos into the new range; callers get the earlier
        // position.
        const int old = s->pos;
        s->min = static_cast<int>(wParam);
        s->max = static_cast<int>(lParam);
        Normalise(*s);
        if (message == SBM_SETRANGEREDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case SBM_GETRANGE:
        if (auto* low = reinterpret_cast<int*>(wParam))
            *low = s->min;
        if (auto* high = reinterpret_cast<int*>(lParam))
            *high = s->max;
        return 0;
    case SBM_ENABLE_ARROWS:
        // The bits name the arrows to disable, so 0 enables both. With both set, Scrollable turns
        // false and the thumb disappears too.
        s->disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

void RegisterScrollBarClass() { RegisterControlClass(WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW); }

}  // namespace platform::controls
