// The read-only rich-text view on QTextDocument, drawn into the window's
// surface; the document's own resource loading is closed.
#include "platform/controls/richtextview.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"
#include "platform/user/platformwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

using namespace platform::controls;

namespace {

// Pictures, style sheets and every other resource stay unloaded: the view
// shows what the page says, nothing from files or the network.
class ClosedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

constexpr int kLineStep = 20;  // pixels per scroll-bar arrow step and wheel notch third

// One per window. scroll is the single offset between page and client coordinates: painting and
// link rectangles subtract it, hit testing adds it. pressedHref is the link under the last left
// press and is empty when there was none.
struct View {
    ClosedDocument document;
    int scroll = 0;  // pixels of the page above the client area
    QString pressedHref;
};

int ClientHeight(HWND hwnd) { return ClientRectOf(hwnd).bottom; }

// Wraps the page to the client width, then derives what depends on the resulting height: the
// scroll bar's range and page, and the furthest offset. It has to run after a change of page, font
// or window size, or the scroll bar and scroll would still describe the old layout.
void Layout(HWND hwnd, View& v) {
    const RECT client = ClientRectOf(hwnd);
    v.document.setTextWidth(std::max<int>(client.right, 1));
    const int height = static_cast<int>(v.document.size().height());
    // The range is inclusive, hence height - 1. A page 1000 pixels high in a 400-pixel window
    // gives 0..999 with a page of 400, so the bar's last position is 999 - 400 + 1 = 600, the same
    // limit as the clamp below.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(height - 1, 0),
                    static_cast<UINT>(std::max<int>(client.bottom, 0)), 0, 0};
    v.scroll = std::clamp(v.scroll, 0, std::max(height - static_cast<int>(client.bottom), 0));
    // Filled in only now because the clamp may have moved scroll, for instance when a wider window
    // makes the page shorter.
    info.nPos = v.scroll;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The common path for scrolling by keys, wheel, scroll bar and anchor. Callers may pass any int,
// since it is clamped to the page here; a page shorter than the window allows only 0.
void ScrollTo(HWND hwnd, View& v, int position) {
    const int most = std::max(static_cast<int>(v.document.size().height()) - ClientHeight(hwnd), 0);
    position = std::clamp(position, 0, most);
    if (position == v.scroll)
        return;
    v.scroll = position;
    SetScrollPos(hwnd, SB_VERT, position, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd, View& v) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (auto* context = platform::user::DeviceContext::FromHandle(dc)) {
        QPainter& p = context->Painter();
        const RECT client = ClientRectOf(hwnd);
        // The painter belongs to the device context, so the translation and the render hint are
        // undone by restore before EndPaint.
        p.save();
        p.fillRect(0, 0, client.right, client.bottom, Qt::white);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(0, -v.scroll);
        // The painter is shifted up by scroll, so the rectangle is given in page coordinates: it
        // starts at scroll and is one client area in size.
        v.document.drawContents(&p, QRectF(0, v.scroll, client.right, client.bottom));
        p.restore();
    }
    EndPaint(hwnd, &ps);
}

// The layout works in page coordinates, so the scrolled-off height is added: with scroll at 300, a
// click at y = 20 looks up y = 320. The result is empty where there is no link.
QString HrefAt(View& v, POINT client) {
    return v.document.documentLayout()->anchorAt(QPointF(client.x, client.y + v.scroll));
}

// Calls f(block, fragment) for every text fragment until it returns true.
template <class F>
bool ForEachFragment(QTextDocument& document, F f) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && f(block, it.fragment()))
                return true;
    return false;
}

// Scrolls to the top of the block holding the anchor, not to the anchor's own line within it. Near
// the end of the page ScrollTo stops at the last offset, so the block may then appear lower in the
// window; the result is still true.
bool ScrollToAnchor(HWND hwnd, View& v, const QString& name) {
    // -1 marks a name that was not found, as 0 is a valid top.
    int top = -1;
    ForEachFragment(v.document, [&](const QTextBlock& block, const QTextFragment& fragment) {
        if (!fragment.charFormat().anchorNames().contains(name))
            return false;
        top = static_cast<int>(v.document.documentLayout()->blockBoundingRect(block).top());
        return true;
    });
    if (top < 0)
        return false;
    ScrollTo(hwnd, v, top);
    return true;
}

// Looks for the first fragment whose href equals the given one exactly. out may be null when only
// the link's presence matters.
bool FindLink(View& v, const QString& href, RECT* out) {
    return ForEachFragment(v.document, [&](const QTextBlock& block, const QTextFragment& fragment) {
        if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
            return false;
        const QRectF blockRect = v.document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        // Fragment positions count from the start of the document, while the text layout counts
        // from the start of its block.
        const int from = fragment.position() - block.position();
        const QTextLine line = layout->lineForTextPosition(from);
        if (!line.isValid())
            return false;
        // A link that wraps is cut at the end of its first line. If it starts at 40 and is 30 long
        // on a line covering 0..59, to is 60 rather than 70.
        const int to = std::min(from + fragment.length(), line.textStart() + line.textLength());
        if (out) {
            const double left = blockRect.left() + line.cursorToX(from);
            const double right = blockRect.left() + line.cursorToX(to);
            const double top = blockRect.top() + line.y() - v.scroll;
            *out = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                        static_cast<LONG>(top + line.height())};
        }
        return true;
    });
}

// SendMessageW returns only after the parent has handled the notification, so href can point into
// the local string. A parent that needs the text later has to copy it.
void NotifyLink(HWND hwnd, const QString& href) {
    const std::wstring text = href.toStdWString();
    NMRICHTEXTLINK link{};
    link.hdr.hwndFrom = hwnd;
    link.hdr.idFrom = ControlId(hwnd);
    link.hdr.code = RTVN_LINKCLICK;
    link.href = text.c_str();
    SendMessageW(NotifyTarget(hwnd), WM_NOTIFY, link.hdr.idFrom, reinterpret_cast<LPARAM>(&link));
}

void VerticalScroll(HWND hwnd, View& v, WORD request) {
    // Paging keeps one line step of the old view in sight: a 400-pixel window moves by 380.
    // Windows lower than two steps still move by a full step.
    const int page = std::max(ClientHeight(hwnd) - kLineStep, kLineStep);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    switch (request) {
    case SB_LINEUP: ScrollTo(hwnd, v, v.scroll - kLineStep); break;
    case SB_LINEDOWN: ScrollTo(hwnd, v, v.scroll + kLineStep); break;
    case SB_PAGEUP: ScrollTo(hwnd, v, v.scroll - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, v, v.scroll + page); break;
    case SB_TOP: ScrollTo(hwnd, v, 0); break;
    // ScrollTo cuts this down to the last offset.
    case SB_BOTTOM: ScrollTo(hwnd, v, INT_MAX); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The position inside WM_VSCROLL has only 16 bits, so the full tracking position is
        // fetched from the scroll bar for pages taller than that.
        GetScrollInfo(hwnd, SB_VERT, &info);
        ScrollTo(hwnd, v, info.nTrackPos);
        break;
    default: break;
    }
}

LRESULT CALLBACK RichTextViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    View* v = AttachOrDetach<View>(hwnd, message);
    if (!v)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // Font and margin both affect the height, so they are set before the first Layout.
        v->document.setDefaultFont(QGuiApplication::font());
        v->document.setDocumentMargin(8);
        Layout(hwnd, *v);
        break;
    case WM_SIZE:
        Layout(hwnd, *v);
        return 0;
    case WM_PAINT:
        Paint(hwnd, *v);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case RTVM_SETHTML:
        v->document.setHtml(QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam)));
        // Reset before Layout, which would otherwise keep the old page's offset as far as the new
        // page allows.
        v->scroll = 0;
        Layout(hwnd, *v);
        return TRUE;
    case RTVM_SCROLLTOANCHOR:
        return ScrollToAnchor(hwnd, *v, QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam)));
    case RTVM_FINDLINK:
        return FindLink(*v, QString::fromWCharArray(reinterpret_cast<const wchar_t*>(wParam)),
                        reinterpret_cast<RECT*>(lParam));
    case WM_VSCROLL:
        VerticalScroll(hwnd, *v, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // A full notch is WHEEL_DELTA and moves 3 * 20 = 60 pixels; a quarter notch moves 15.
        // Positive deltas turn the wheel away from the user and so reduce scroll.
        ScrollTo(hwnd, *v, v->scroll - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * kLineStep / WHEEL_DELTA);
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus instead of passing them
        // on.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: VerticalScroll(hwnd, *v, SB_LINEUP); break;
        case VK_DOWN: VerticalScroll(hwnd, *v, SB_LINEDOWN); break;
        case VK_PRIOR: VerticalScroll(hwnd, *v, SB_PAGEUP); break;
        case VK_NEXT: VerticalScroll(hwnd, *v, SB_PAGEDOWN); break;
        case VK_HOME: VerticalScroll(hwnd, *v, SB_TOP); break;
        case VK_END: VerticalScroll(hwnd, *v, SB_BOTTOM); break;
        default: break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        v->pressedHref = HrefAt(*v, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP: {
        const QString href = HrefAt(*v, PointOf(lParam));
        // A click counts only if press and release hit the same href. Two separate links with
        // equal hrefs count as the same one.
        const bool click = !href.isEmpty() && href == v->pressedHref;
        // Cleared before the notification, so that nothing in v has to be touched once the parent
        // has run. href is a local copy and outlives a change of page.
        v->pressedHref.clear();
        if (click)
            NotifyLink(hwnd, href);  // the parent may replace the page meanwhile
        return 0;
    }
    case WM_SETCURSOR: {
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(hwnd, &at);
        // Only the client area gets the hand or the arrow; over the scroll bar the default
        // procedure picks the cursor.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, HrefAt(*v, at).isEmpty() ? IDC_ARROW : IDC_HAND));
            return TRUE;
        }
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_CONTEXTMENU:
        return 0;  // no context menu
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

void RegisterRichTextViewClass() { RegisterControlClass(RICHTEXTVIEW_CLASSW, RichTextViewProc, 0, IDC_ARROW); }

}  // namespace platform::controls
