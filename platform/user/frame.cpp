// The non-client area: layout, hit testing, painting, and what a press on it
// does (scroll bars, caption buttons, moving and sizing).
#include "platform/user/internal/frame.h"
#include "platform/user/internal/menubar.h"
#include "platform/user/menu.h"
#include "platform/user/menuitem.h"

#include "platform/user/input.h"
#include "platform/user/internal/paint.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/platformwindow.h"
#include "platform/user/internal/widget.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/scrollbar.h"
#include "platform/user/window.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QWindow>

#include <algorithm>

namespace platform::user {

namespace {

// The timer is set on the scrolled window itself; TrackScrollBar picks its ticks out of the
// capture loop by this id.
constexpr UINT_PTR kScrollRepeatTimer = 0xFFFE;
constexpr UINT kScrollFirstRepeatMs = 400;
constexpr UINT kScrollRepeatMs = 50;
// In pixels. A track shorter than this shows no thumb at all.
constexpr int kMinimumThumb = 8;

// A rectangle narrower than twice `by` comes out inverted. LayOutFrame corrects that for the
// client area at its end, and DrawEdgeRing skips such rectangles.
RECT Inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

QColor SysColour(int index) {
    DWORD c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A copy of what layout, painting and tracking need from a window, so that the registry lock is
// held only while copying and not while painting or sending messages. The bars are indexed by
// SB_HORZ (0) and SB_VERT (1).
struct FrameSnapshot {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT screenRect{};
    std::wstring text;
    ScrollBarState bars[2];
    bool active = false;
    bool menuBar = false;
};

// Returns false, with *s untouched, when the window no longer exists.
bool Snapshot(HWND hwnd, FrameSnapshot* s) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    if (!w)
        return false;
    s->style = w->style;
    s->exStyle = w->exStyle;
    s->screenRect = WindowRectOnScreen(*w);
    s->text = w->text;
    s->bars[0] = w->bars[0];
    s->bars[1] = w->bars[1];
    s->menuBar = HasMenuBar(*w);
    // The active window is taken from the calling thread's state. A child counts as active when
    // its top-level window is, so its caption is coloured along with its parent's.
    HWND active = CurrentThread().active;
    s->active = active && (active == hwnd || TopLevelOf(hwnd) == active);
    return true;
}

POINT ToWindow(const FrameSnapshot& s, POINT screen) {
    return POINT{screen.x - s.screenRect.left, screen.y - s.screenRect.top};
}

// A sunken or raised edge: `topLeft` along the top and left, `bottomRight` along the bottom and right.
void DrawEdgeRing(QPainter& p, const RECT& r, const QColor& topLeft, const QColor& bottomRight) {
    if (WidthOf(r) <= 0 || HeightOf(r) <= 0)
        return;
    // The bottom and right lines are drawn last, so bottomRight also takes the top-right and
    // bottom-left corner pixels.
    p.fillRect(QRect(r.left, r.top, WidthOf(r), 1), topLeft);
    p.fillRect(QRect(r.left, r.top, 1, HeightOf(r)), topLeft);
    p.fillRect(QRect(r.left, r.bottom - 1, WidthOf(r), 1), bottomRight);
    p.fillRect(QRect(r.right - 1, r.top, 1, HeightOf(r)), bottomRight);
}

void DrawArrow(QPainter& p, const RECT& box, int direction, const QColor& colour) {
    // direction: 0 up, 1 down, 2 left, 3 right; a small filled triangle.
    QPoint c(box.left + WidthOf(box) / 2, box.top + HeightOf(box) / 2);
    // A fifth of the shorter side, but at least 2: a 17 by 17 box gives 3, so the up arrow has its
    // base 1 pixel below the centre, 3 to each side, and its tip 2 above it.
    int s = std::max(2, std::min(WidthOf(box), HeightOf(box)) / 5);
    QPolygon triangle;
    switch (direction) {
    case 0: triangle << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2 - 1); break;
    case 1: triangle << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2 + 1); break;
    case 2: triangle << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s) << QPoint(c.x() - s / 2 - 1, c.y()); break;
    default: triangle << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s) << QPoint(c.x() + s / 2 + 1, c.y()); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(triangle);
}

// Expects an empty rectangle for a bar the window doesn't have and then draws nothing. A disabled
// bar keeps its arrows in a paler colour but has no thumb.
void DrawScrollBar(QPainter& p, const ScrollBarState& state, const RECT& bar, bool vertical) {
    if (WidthOf(bar) <= 0 || HeightOf(bar) <= 0)
        return;
    ScrollBarGeometry g = MeasureScrollBar(state, bar, vertical);
    const QColor track(240, 240, 240);
    const QColor thumb(205, 205, 205);
    const QColor glyph = g.enabled ? QColor(96, 96, 96) : QColor(191, 191, 191);
    p.fillRect(ToQRect(bar), track);
    RECT first = bar, second = bar;
    if (vertical) {
        first.bottom = bar.top + g.arrow;
        second.top = bar.bottom - g.arrow;
    } else {
        first.right = bar.left + g.arrow;
        second.left = bar.right - g.arrow;
    }
    DrawArrow(p, first, vertical ? 0 : 2, glyph);
    DrawArrow(p, second, vertical ? 1 : 3, glyph);
    if (g.thumbEnd > g.thumbStart) {
        QRect t = vertical ? QRect(bar.left + 1, bar.top + g.thumbStart, WidthOf(bar) - 2, g.thumbEnd - g.thumbStart)
                           : QRect(bar.left + g.thumbStart, bar.top + 1, g.thumbEnd - g.thumbStart, HeightOf(bar) - 2);
        p.fillRect(t, thumb);
    }
}

// The caption button's glyph of a window restored by it (a minimised one's
// minimise button, a maximised one's maximise button), as the menu bar draws
// it for a maximised child.
void DrawRestoreGlyph(QPainter& p, const QRect& glyph, const QColor& colour) {
    // The menu picture has its glyph inset, so it is requested larger and drawn further up and
    // left to bring the glyph onto the box: a 10 by 10 glyph asks for 17 by 17 pixels, drawn 3
    // pixels before the box on both axes.
    constexpr int kMargin = 3;  // the menu glyph's inset on each side (one more at the right and bottom)
    const QImage picture =
        MenuItemBitmap(HBMMENU_MBAR_RESTORE, glyph.size() + QSize(2 * kMargin + 1, 2 * kMargin + 1), colour, nullptr);
    p.drawImage(glyph.topLeft() - QPoint(kMargin, kMargin), picture);
}

void DrawCaption(QPainter& p, HWND hwnd, const FrameSnapshot& s, const FrameLayout& f) {
    QColor back = SysColour(s.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    QColor text = SysColour(s.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    p.fillRect(ToQRect(f.caption), back);
    if (WidthOf(f.icon) > 0) {
        const int side = GetSystemMetrics(SM_CXSMICON);
        const QImage icon = MenuItemBitmap(HBMMENU_SYSTEM, QSize(side, side), text, hwnd);
        p.drawImage(QPoint(f.icon.left + (WidthOf(f.icon) - icon.width()) / 2,
                           f.icon.top + (HeightOf(f.icon) - icon.height()) / 2),
                    icon);
    }
    // QApplication::font() is asked for on the GUI thread only; a window painted from another
    // thread gets a default QFont.
    QFont font = IsGuiThread() ? QApplication::font() : QFont();
    p.setFont(font);
    p.setPen(text);
    RECT textArea = f.caption;
    textArea.left = WidthOf(f.icon) > 0 ? f.icon.right + 2 : textArea.left + 6;
    // The title ends at the leftmost button present. The width test skips buttons the layout left
    // out, whose left edge says nothing about the room for text.
    for (const RECT* button : {&f.minButton, &f.maxButton, &f.closeButton})
        if (WidthOf(*button) > 0)
            textArea.right = std::min(textArea.right, button->left);
    const QString title = QFontMetrics(font).elidedText(platform::user::ShownQString(s.text), Qt::ElideRight,
                                                        std::max(0, WidthOf(textArea) - 2));
    p.drawText(ToQRect(textArea), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    p.setPen(QPen(text, 1));
    auto glyphBox = [](const RECT& b) {
        int size = std::min(WidthOf(b), HeightOf(b)) / 3;
        QPoint c(b.left + WidthOf(b) / 2, b.top + HeightOf(b) / 2);
        return QRect(c.x() - size / 2, c.y() - size / 2, size, size);
    };
    if (WidthOf(f.closeButton) > 0) {
        QRect g = glyphBox(f.closeButton);
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
    }
    if (WidthOf(f.maxButton) > 0) {
        if (s.style & WS_MAXIMIZE)
            DrawRestoreGlyph(p, glyphBox(f.maxButton), text);
        else
            p.drawRect(glyphBox(f.maxButton));
    }
    if (WidthOf(f.minButton) > 0) {
        QRect g = glyphBox(f.minButton);
        if (s.style & WS_MINIMIZE)
            DrawRestoreGlyph(p, g, text);
        else
            p.drawLine(g.left(), g.center().y(), g.right(), g.center().y());
    }
}

// Measures from the window's present state on each call, so a handler's changes to range, page or
// window size show in the next step of a drag. For a window that is gone it returns a default
// geometry and leaves *s as it was.
ScrollBarGeometry GeometryOf(HWND hwnd, int bar, FrameSnapshot* s) {
    if (!Snapshot(hwnd, s))
        return ScrollBarGeometry{};
    FrameLayout f = LayOutFrame(s->style, s->exStyle, WidthOf(s->screenRect), HeightOf(s->screenRect), true, s->menuBar);
    return MeasureScrollBar(s->bars[bar], bar == SB_VERT ? f.vscroll : f.hscroll, bar == SB_VERT);
}

// The distance from the bar's top or left end, the same origin as the geometry's arrow, thumbStart
// and thumbEnd.
int Along(const ScrollBarGeometry& g, POINT windowPoint) {
    return g.vertical ? windowPoint.y - g.bar.top : windowPoint.x - g.bar.left;
}

// A window point from a mouse message sent while the window holds the capture.
POINT WindowPointFromClientMessage(HWND hwnd, LPARAM lParam) {
    // The coordinates are relative to the client area and signed: with the mouse captured, a point
    // above or left of it is negative. Adding the client's offset gives window coordinates, in
    // which the frame is laid out.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    Guard guard(Reg().lock);
    if (WindowPtr w = Find(hwnd)) {
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

// While tracking is set, MeasureScrollBar places the thumb by trackPos instead of pos, so it
// follows the mouse even if the application doesn't update pos. The frame is repainted at once,
// after the lock is released.
void SetTracking(HWND hwnd, int bar, bool tracking, int trackPos) {
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return;
        w->bars[bar].tracking = tracking;
        w->bars[bar].trackPos = trackPos;
    }
    InvalidateFrame(hwnd);
    PaintFrame(hwnd);
}

// Runs a whole scroll bar press and returns when the capture loop ends. `screen` is where the
// button went down. Handlers run inside the loop and can change or destroy the window, so state is
// read again by handle rather than kept. Each press that hits an enabled part finishes with
// SB_ENDSCROLL.
void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
    UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    FrameSnapshot s;
    ScrollBarGeometry g = GeometryOf(hwnd, bar, &s);
    POINT pt = ToWindow(s, screen);
    ScrollPart part = ScrollPartAt(g, pt);
    if (!g.enabled || part == ScrollPart::None)
        return;
    auto send = [&](WORD code, int pos) {
        // The message has room for 16 bits of position only: 70000 arrives as 4464. During a drag
        // the full value is already stored in the bar's trackPos when the handler runs.
        SendMessageW(hwnd, message, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    };
    if (part == ScrollPart::Thumb) {
        // Where inside the thumb it was grabbed, so that it doesn't jump to the mouse. A press at
        // 30 on a thumb starting at 20 gives 10; moving to 45 then asks for a thumb start of 35.
        int grab = Along(g, pt) - g.thumbStart;
        int trackPos = s.bars[bar].pos;
        SetTracking(hwnd, bar, true, trackPos);
        CaptureLoop(hwnd, [&](const MSG& m) {
            if (m.hwnd != hwnd || (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP))
                return false;
            FrameSnapshot now;
            ScrollBarGeometry current = GeometryOf(hwnd, bar, &now);
            int pos = ScrollPositionForThumb(now.bars[bar], current,
                                             Along(current, WindowPointFromClientMessage(hwnd, m.lParam)) - grab);
            // Several pixels can map to one position, so SB_THUMBTRACK is sent only when the
            // position changes. It is stored and painted first, so the handler finds the thumb
            // already moved.
            if (pos != trackPos) {
                trackPos = pos;
                SetTracking(hwnd, bar, true, trackPos);
                send(SB_THUMBTRACK, trackPos);
            }
            // The release has gone through the position step above too, so SB_THUMBPOSITION
            // carries the place of the release, if need be after a last SB_THUMBTRACK.
            if (m.message == WM_LBUTTONUP)
                send(SB_THUMBPOSITION, trackPos);
            return true;
        });
        // Puts the thumb back at pos. If the handlers never updated pos, the thumb returns to
        // where the drag began.
        SetTracking(hwnd, bar, false, 0);
    } else {
        WORD code = part == ScrollPart::LineUp     ? SB_LINEUP
                    : part == ScrollPart::LineDown ? SB_LINEDOWN
                    : part == ScrollPart::PageUp   ? SB_PAGEUP
                                                   : SB_PAGEDOWN;
        // The first step is sent on the press itself; the timer only adds repeats, the first after
        // the longer delay.
        send(code, 0);
        SetTimer(hwnd, kScrollRepeatTimer, kScrollFirstRepeatMs, nullptr);
        CaptureLoop(hwnd, [&](const MSG& m) {
            if (m.hwnd != hwnd)
                return false;
            if (m.message == WM_MOUSEMOVE) {
                pt = WindowPointFromClientMessage(hwnd, m.lParam);
                return true;
            }
            if (m.message == WM_TIMER && m.wParam == kScrollRepeatTimer) {
                // Repeats while the mouse stays on the part (a page part ends at the thumb).
                FrameSnapshot now;
                // The bar is measured again because the last step may have moved the thumb. Once
                // paging brings it under the mouse, the part there is Thumb and the steps stop.
                if (ScrollPartAt(GeometryOf(hwnd, bar, &now), pt) == part)
                    send(code, 0);
                // Set again even when no step was sent, so that scrolling resumes if the mouse
                // comes back to the part. Using the same id replaces the first, longer interval
                // with the short one.
                SetTimer(hwnd, kScrollRepeatTimer, kScrollRepeatMs, nullptr);
                return true;
            }
            return m.message == WM_LBUTTONUP;
        });
        // Left running, the timer would keep sending ticks to the window after the loop.
        KillTimer(hwnd, kScrollRepeatTimer);
    }
    send(SB_ENDSCROLL, 0);
}

// Acts on the release, not the press, and only if the release is over the same button: dragging
// off it before letting go cancels. If the loop ends without a release, nothing is sent.
void TrackCaptionButton(HWND hwnd, LRESULT hit, POINT screen) {
    bool released = false;
    POINT releasedAt = screen;
    CaptureLoop(hwnd, [&](const MSG& m) {
        if (m.message == WM_LBUTTONUP) {
            released = true;
            releasedAt = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            // The release arrives in client coordinates, while HitTestFrame and WM_SYSCOMMAND take
            // screen coordinates.
            ClientToScreen(hwnd, &releasedAt);
        }
        return m.hwnd == hwnd && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP);
    });
    if (!released || HitTestFrame(hwnd, releasedAt) != hit)
        return;
    // A minimised window's minimise button restores it, as a maximised one's maximise button does.
    const UINT command = hit == HTCLOSE       ? SC_CLOSE
                         : hit == HTMINBUTTON ? (IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE)
                                              : (IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE);
    SendMessageW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(releasedAt.x, releasedAt.y));
}

}  // namespace

// Cuts the window into its parts from the outside in: border, caption, menu bar, edges, scroll
// bars, with r as what is left for the next part. The rectangles are relative to the window's top
// left corner. Painting, hit testing and scroll tracking all use this layout, so what is drawn is
// also what is hit. A part the window lacks is not set, and callers recognise it by its zero
// width.
FrameLayout LayOutFrame(DWORD style, DWORD exStyle, int width, int height, bool withScrollBars, bool menuBar) {
    FrameLayout f;
    RECT r{0, 0, width, height};
    // The first matching style decides the border. WS_CAPTION includes WS_DLGFRAME, so a captioned
    // window that can't be sized gets the dialog border.
    if (style & WS_THICKFRAME) {
        f.border = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        f.thickFrame = true;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        f.border = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        f.border = GetSystemMetrics(SM_CXBORDER);
    }
    r = Inset(r, f.border);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Both must be set, or a window with a
    // plain border would get a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
        int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        f.caption = RECT{r.left, r.top, r.right, r.top + height};
        // Buttons are placed from the right edge inwards, so without a maximise box the minimise
        // button moves up beside the close button. A tool window has only a square close button.
        if (style & WS_SYSMENU) {
            int buttonWidth = tool ? height : GetSystemMetrics(SM_CXSIZE);
            int right = f.caption.right;
            f.closeButton = RECT{right - buttonWidth, f.caption.top, right, f.caption.bottom};
            right -= buttonWidth;
            if (!tool && (style & WS_MAXIMIZEBOX)) {
                f.maxButton = RECT{right - buttonWidth, f.caption.top, right, f.caption.bottom};
                right -= buttonWidth;
            }
            if (!tool && (style & WS_MINIMIZEBOX))
                f.minButton = RECT{right - buttonWidth, f.caption.top, right, f.caption.bottom};
            // A child's caption shows its icon, which opens its system menu.
            if (!tool && (style & WS_CHILD))
                f.icon = RECT{f.caption.left, f.caption.top, f.caption.left + height, f.caption.bottom};
        }
        r.top += height;
    }
    // A minimised child is just its border and caption. Its client area is an empty rectangle
    // below the caption, and there are no edges or scroll bars.
    if ((style & WS_CHILD) && (style & WS_MINIMIZE)) {
        f.edges = RECT{r.left, r.top, r.left, r.top};
        f.client = f.edges;
        return f;
    }
    if (menuBar && !(style & WS_CHILD)) {
        int height = GetSystemMetrics(SM_CYMENU);
        f.menuBar = RECT{r.left, r.top, r.right, r.top + height};
        r.top += height;
    }
    // Kept before the edges are taken off, because PaintFrame draws them inwards from this
    // rectangle.
    f.edges = r;
    if (exStyle & WS_EX_STATICEDGE)
        f.staticEdge = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        f.clientEdge = GetSystemMetrics(SM_CXEDGE);
    r = Inset(r, f.staticEdge + f.clientEdge);
    if (withScrollBars) {
        int thickness = GetSystemMetrics(SM_CXVSCROLL);
        // Both bars are judged on the same area, before either takes its share. A bar that doesn't
        // fit is left out although its style is set.
        bool vertical = (style & WS_VSCROLL) && WidthOf(r) >= thickness;
        bool horizontal = (style & WS_HSCROLL) && HeightOf(r) >= thickness;
        if (horizontal) {
            f.hscroll = RECT{r.left, r.bottom - thickness, r.right, r.bottom};
            r.bottom -= thickness;
        }
        if (vertical) {
            bool left = (exStyle & WS_EX_LEFTSCROLLBAR) != 0;
            f.vscroll = left ? RECT{r.left, r.top, r.left + thickness, r.bottom}
                             : RECT{r.right - thickness, r.top, r.right, r.bottom};
            if (left)
                r.left += thickness;
            else
                r.right -= thickness;
            // With both bars the horizontal one gives up the corner. For example, an area of
            // (4,24)-(196,96) and a thickness of 17 give a vertical bar (179,24)-(196,79), a
            // horizontal bar (4,79)-(179,96), a size box (179,79)-(196,96) and a client area
            // (4,24)-(179,79).
            if (horizontal) {
                if (left) {
                    f.hscroll.left += thickness;
                    f.sizeBox = RECT{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom};
                } else {
                    f.hscroll.right -= thickness;
                    f.sizeBox = RECT{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom};
                }
            }
        }
    }
    // In a very small window the parts can take more than there is; the client area then becomes
    // empty instead of inverted.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    f.client = r;
    return f;
}

bool HasMenuBar(const Window& w) {
    // A child's id is its control id, not a menu handle, so it must not be tested as one.
    return !w.IsChild() && w.id != 0 && IsMenu(reinterpret_cast<HMENU>(w.id));
}

// The last position at which a page still ends within the range: 0 to 99 with a page of 10 gives
// 90. A page of 0 or 1 gives max, and the result is never below min.
int MaxScrollPosition(const ScrollBarState& s) {
    return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0));
}

// Offsets in the result are pixels from the bar's start. Example: a bar 200 long and 17 thick has
// arrows of 17 and a track of 166. With a range of 0 to 99, a page of 10 and pos 45, the thumb is
// 10 * 166 / 100 = 16 long, its offset is 45 * 150 / 90 = 75, and it spans 92 to 108.
ScrollBarGeometry MeasureScrollBar(const ScrollBarState& s, const RECT& bar, bool vertical) {
    ScrollBarGeometry g;
    g.bar = bar;
    g.vertical = vertical;
    int length = vertical ? HeightOf(bar) : WidthOf(bar);
    int thickness = vertical ? WidthOf(bar) : HeightOf(bar);
    // On a short bar the arrows shrink to half the length each, leaving a track of at most one
    // pixel.
    g.arrow = std::min(thickness, length / 2);
    int track = length - 2 * g.arrow;
    // Widened before subtracting, since a range over all int values doesn't fit an int. A page
    // that covers the whole range leaves nothing to scroll and disables the bar.
    long long range = static_cast<long long>(s.max) - s.min + 1;
    g.enabled = s.disabledArrows != ESB_DISABLE_BOTH && s.max > s.min && s.page < range;
    // Equal start and end mean no thumb. The early returns below rely on this, and both
    // DrawScrollBar and ScrollPartAt test for it.
    g.thumbStart = g.thumbEnd = g.arrow;
    if (!g.enabled || track <= 0)
        return g;
    // A page of 0 says nothing about proportion, so the thumb then has the system's fixed size.
    int thumb = s.page ? static_cast<int>(static_cast<long long>(s.page) * track / range)
                       : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    thumb = std::max(thumb, kMinimumThumb);
    if (thumb > track)
        return g;
    int positions = MaxScrollPosition(s) - s.min;
    int at = (s.tracking ? s.trackPos : s.pos) - s.min;
    int offset = positions > 0 ? static_cast<int>(static_cast<long long>(at) * (track - thumb) / positions) : 0;
    // The clamp keeps the thumb on the track even when pos or trackPos lies outside the range.
    g.thumbStart = g.arrow + std::clamp(offset, 0, track - thumb);
    g.thumbEnd = g.thumbStart + thumb;
    return g;
}

ScrollPart ScrollPartAt(const ScrollBarGeometry& g, POINT p) {
    if (!Contains(g.bar, p))
        return ScrollPart::None;
    int length = g.vertical ? HeightOf(g.bar) : WidthOf(g.bar);
    int a = Along(g, p);
    if (a < g.arrow)
        return ScrollPart::LineUp;
    if (a >= length - g.arrow)
        return ScrollPart::LineDown;
    // An enabled bar can be too short for a thumb; its two halves then page back and forward.
    if (g.thumbEnd == g.thumbStart)
        return a < length / 2 ? ScrollPart::PageUp : ScrollPart::PageDown;
    if (a < g.thumbStart)
        return ScrollPart::PageUp;
    if (a >= g.thumbEnd)
        return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The reverse of MeasureScrollBar's placing of the thumb. On its example bar the span is 200 - 34
// - 16 = 150; a thumb dragged to 95 has offset 78, and (78 * 90 + 75) / 150 gives 47, where plain
// division would give 46. With no room to move, the answer is min.
int ScrollPositionForThumb(const ScrollBarState& s, const ScrollBarGeometry& g, int thumbStart) {
    int length = g.vertical ? HeightOf(g.bar) : WidthOf(g.bar);
    int span = length - 2 * g.arrow - (g.thumbEnd - g.thumbStart);
    if (span <= 0)
        return s.min;
    int positions = MaxScrollPosition(s) - s.min;
    int offset = std::clamp(thumbStart - g.arrow, 0, span);
    // Rounded to the nearest position, as the thumb is dragged in pixels.
    return s.min + static_cast<int>((static_cast<long long>(offset) * positions + span / 2) / span);
}

// The order of tests matters where parts overlap: the buttons and the icon lie inside the caption
// and must be asked about before it. A point outside the window, or a window that is gone, gives
// HTNOWHERE.
LRESULT HitTestFrame(HWND hwnd, POINT screen) {
    FrameSnapshot s;
    if (!Snapshot(hwnd, &s))
        return HTNOWHERE;
    POINT p = ToWindow(s, screen);
    int width = WidthOf(s.screenRect);
    int height = HeightOf(s.screenRect);
    if (!Contains(RECT{0, 0, width, height}, p))
        return HTNOWHERE;
    FrameLayout f = LayOutFrame(s.style, s.exStyle, width, height, true, s.menuBar);
    if (Contains(f.client, p))
        return HTCLIENT;
    if (Contains(f.vscroll, p))
        return HTVSCROLL;
    if (Contains(f.hscroll, p))
        return HTHSCROLL;
    if (Contains(f.sizeBox, p))
        return f.thickFrame ? HTBOTTOMRIGHT : HTNOWHERE;
    if (Contains(f.menuBar, p))
        return HTMENU;
    if (Contains(f.closeButton, p))
        return HTCLOSE;
    if (Contains(f.maxButton, p))
        return HTMAXBUTTON;
    if (Contains(f.minButton, p))
        return HTMINBUTTON;
    if (Contains(f.icon, p))
        return HTSYSMENU;
    if (Contains(f.caption, p) && !(f.thickFrame && p.y < f.border))
        return HTCAPTION;
    if (s.style & WS_MINIMIZE)
        return HTCAPTION;  // a caption bar moves by its frame too; it has no size to change
    if (f.thickFrame && !(s.style & WS_MAXIMIZE)) {
        // Corners reach along each side by the border plus a caption height. With a border of 4
        // and a caption of 20 that is 24: (15,2) is HTTOPLEFT, while (60,2) in a wide window is
        // HTTOP. Corners are tested before sides, or the sides would take their points.
        int corner = f.border + GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < f.border, right = p.x >= width - f.border;
        bool top = p.y < f.border, bottom = p.y >= height - f.border;
        bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
        bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // What remains is a border that can't be sized, a maximised window's included, or the edges
    // around the client area.
    return HTBORDER;
}

// Draws everything outside the client area onto the window's surface. Without a surface, or when
// the client fills the window, there is nothing to do.
void PaintFrame(HWND hwnd) {
    FrameSnapshot s;
    std::shared_ptr<Surface> surface = SurfaceOf(hwnd);
    if (!surface || !Snapshot(hwnd, &s))
        return;
    int width = WidthOf(s.screenRect);
    int height = HeightOf(s.screenRect);
    FrameLayout f = LayOutFrame(s.style, s.exStyle, width, height, true, s.menuBar);
    QRegion frame = QRegion(0, 0, width, height) - QRegion(ToQRect(f.client));
    if (frame.isEmpty())
        return;
    DeviceContext dc(DeviceContext::Kind::Window, hwnd, surface, QPoint(0, 0), frame);
    QPainter& p = dc.Painter();
    RECT whole{0, 0, width, height};
    if (f.border > 0) {
        if (f.border == 1) {
            DrawEdgeRing(p, whole, SysColour(COLOR_WINDOWFRAME), SysColour(COLOR_WINDOWFRAME));
        } else {
            // The fill spans the whole window; the client's content depends on the region given to
            // dc, which leaves the client area out. The two rings then cover the outer two pixels
            // and the rest of the border stays plain.
            p.fillRect(QRect(0, 0, width, height), SysColour(COLOR_BTNFACE));
            DrawEdgeRing(p, whole, SysColour(COLOR_3DLIGHT), SysColour(COLOR_3DDKSHADOW));
            DrawEdgeRing(p, Inset(whole, 1), SysColour(COLOR_BTNHIGHLIGHT), SysColour(COLOR_BTNSHADOW));
        }
    }
    if (WidthOf(f.caption) > 0)
        DrawCaption(p, hwnd, s, f);
    if (WidthOf(f.menuBar) > 0)
        PaintMenuBar(p, hwnd, f.menuBar);
    RECT edge = f.edges;
    // The static edge lies outside the client edge, in line with LayOutFrame, which takes the sum
    // of both off the client area.
    if (f.staticEdge) {
        DrawEdgeRing(p, edge, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_BTNHIGHLIGHT));
        edge = Inset(edge, f.staticEdge);
    }
    if (f.clientEdge) {
        DrawEdgeRing(p, edge, SysColour(COLOR_BTNSHADOW), SysColour(COLOR_BTNHIGHLIGHT));
        DrawEdgeRing(p, Inset(edge, 1), SysColour(COLOR_3DDKSHADOW), SysColour(COLOR_3DLIGHT));
    }
    DrawScrollBar(p, s.bars[SB_VERT], f.vscroll, true);
    DrawScrollBar(p, s.bars[SB_HORZ], f.hscroll, false);
    if (WidthOf(f.sizeBox) > 0)
        p.fillRect(ToQRect(f.sizeBox), SysColour(COLOR_BTNFACE));
}

// Carries out a button press on the frame, given the code HitTestFrame returned for it. Scroll
// bars and caption buttons are tracked here until the capture loop ends; moving and sizing are
// sent as WM_SYSCOMMAND, so the window's procedure sees them first.
void TrackFrameButton(HWND hwnd, LRESULT hit, POINT screen) {
    LPARAM at = MAKELPARAM(screen.x, screen.y);
    switch (hit) {
    case HTVSCROLL:
        TrackScrollBar(hwnd, SB_VERT, screen);
        break;
    case HTHSCROLL:
        TrackScrollBar(hwnd, SB_HORZ, screen);
        break;
    case HTCLOSE:
    case HTMAXBUTTON:
    case HTMINBUTTON:
        TrackCaptionButton(hwnd, hit, screen);
        break;
    case HTCAPTION:
        // The low bits tell a move begun on the caption with the mouse from one chosen in the
        // menu: SC_MOVE | HTCAPTION is 0xF012.
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, at);
        break;
    case HTSYSMENU:
        TrackSystemMenuBelowIcon(hwnd, false);
        break;
    // The HT codes of the eight sides and corners run in the same order as the WMSZ codes, so a
    // subtraction converts them: HTTOP (12) becomes 3, WMSZ_TOP, and the command 0xF003.
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        // SC_SIZE with the side in the low bits (WMSZ_LEFT = 1 ... WMSZ_BOTTOMRIGHT = 8).
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<UINT>(hit - HTLEFT + 1), at);
        break;
    // Other codes, such as HTBORDER and HTMENU, start nothing here.
    default:
        break;
    }
}

}  // namespace platform::user
