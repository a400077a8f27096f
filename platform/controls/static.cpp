// The "Static" class's window procedure.
#include "platform/controls/static.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"

#include <utility>

using namespace platform::controls;

namespace {

// Paints a static window from its style bits and keeps two handles for it, a font and an icon.
// StaticProc fetches this record for each message and hands the larger jobs to Paint and SetIcon.
// A new text, icon or enabled state invalidates the window, and the next WM_PAINT reads style,
// text and state afresh. WM_ERASEBKGND claims the background is done, so Paint must cover the
// whole client area itself, or leave that to the parent for SS_OWNERDRAW. The handles are
// borrowed: nothing here destroys the font or the icon.
struct Static {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

// The types are numbers in the low style bits, not flags, so they must be masked out and compared
// whole; SS_LEFT is 0 and could not be tested as a bit.
DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

bool IsText(DWORD type) {
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// Builds the DrawTextW flags in steps whose order matters: alignment from the type first, then the
// styles that override its line breaking. Paint has already filled the background and set up the
// colours.
void DrawText(HWND hwnd, HDC dc, DWORD style) {
    const std::wstring text = TextOf(hwnd);
    RECT r = ClientRectOf(hwnd);
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    // Without DT_WORDBREAK the text still breaks at its own line ends, but long lines are clipped
    // instead of wrapped.
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    else if (HidesAccelerators(hwnd))
        format |= DT_HIDEPREFIX;
    // DT_VCENTER works on single-line text alone, so word breaking is taken out again here.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // SS_WORDELLIPSIS has both bits of this field set, so it serves as the mask as well as one of
    // the values.
    switch (style & SS_WORDELLIPSIS) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS | DT_SINGLELINE; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS | DT_SINGLELINE; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS | DT_SINGLELINE; break;
    default: break;
    }
    // Comes after the WM_CTLCOLORSTATIC round in Paint, so grey replaces the text colour chosen
    // there while the window is disabled.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// The parent draws everything. The structure lives on this stack frame, which is enough because
// SendMessageW returns after the handler has finished.
void DrawOwnerDrawn(HWND hwnd, HDC dc) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = ControlId(hwnd);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = ClientRectOf(hwnd);
    if (HWND target = NotifyTarget(hwnd))
        SendMessageW(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Rectangles and frames in the colours Windows gives them.
int ShapeColour(DWORD type) {
    switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return COLOR_3DDKSHADOW;
    case SS_WHITERECT:
    case SS_WHITEFRAME: return COLOR_3DHILIGHT;
    // Stands for SS_GRAYRECT and SS_GRAYFRAME, the remaining types Paint asks about.
    default: return COLOR_3DSHADOW;
    }
}

void Paint(HWND hwnd, Static& s) {
    PaintContext paint(hwnd, s.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    const DWORD style = StyleOf(hwnd);
    const DWORD type = style & SS_TYPEMASK;
    RECT r = ClientRectOf(hwnd);
    // Leaves before the background fill and the sunken edge, so an owner-drawn static gets neither
    // from here.
    if (type == SS_OWNERDRAW) {
        DrawOwnerDrawn(hwnd, dc);
        return;
    }
    // Asked before any drawing, since the answer supplies the brush and may change the DC's
    // colours for the text.
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &r, GetSysColorBrush(ShapeColour(type)));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FillRect(dc, &r, background);
        FrameRect(dc, &r, GetSysColorBrush(ShapeColour(type)));
        break;
    case SS_ETCHEDHORZ:
        FillRect(dc, &r, background);
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    case SS_ETCHEDVERT:
        FillRect(dc, &r, background);
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    case SS_ETCHEDFRAME:
        FillRect(dc, &r, background);
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
        FillRect(dc, &r, background);
        if (s.icon) {
            ICONINFO info{};
            int x = 0, y = 0;
            // Centring needs the icon's size, which comes from its bitmaps. In a 100 by 60 client
            // area a 32 by 32 icon lands at x = (100 - 32) / 2 = 34 and y = (60 - 32) / 2 = 14.
            // Without SS_CENTERIMAGE it stays at 0, 0.
            if ((style & SS_CENTERIMAGE) && GetIconInfo(s.icon, &info)) {
                BITMAP bm{};
                GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
                x = (r.right - bm.bmWidth) / 2;
                // An icon without a colour bitmap stacks two masks in hbmMask, so a 32-pixel icon
                // has a mask 64 high and the height must be halved.
                y = (r.bottom - (info.hbmColor ? bm.bmHeight : bm.bmHeight / 2)) / 2;
                // GetIconInfo makes new bitmaps that the caller owns; without these calls each
                // repaint would leak GDI objects.
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
            // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, so it is not
            // scaled.
            DrawIconEx(dc, x, y, s.icon, 0, 0, 0, nullptr, DI_NORMAL);
        }
        break;
    default:
        FillRect(dc, &r, background);
        if (IsText(type))
            DrawText(hwnd, dc, style);
        break;
    }
    if (style & SS_SUNKEN)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
}

// An icon static takes the icon's size unless it centres the icon.
LRESULT SetIcon(HWND hwnd, Static& s, HICON icon) {
    // The previous handle goes back to the sender, who stays responsible for destroying it. A null
    // icon clears the picture and leaves the window's size alone.
    HICON old = std::exchange(s.icon, icon);
    ICONINFO info{};
    if (icon && !(StyleOf(hwnd) & SS_CENTERIMAGE) && GetIconInfo(icon, &info)) {
        BITMAP bm{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        const int height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Static* s = AttachOrDetach<Static>(hwnd, message);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // For an icon static the window name is a resource name or number. IS_INTRESOURCE must
        // come first, because a number is not a pointer and reading lpszName[0] through it would
        // crash.
        if (TypeOf(hwnd) == SS_ICON && cs && cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0])) {
            HICON icon = LoadIconW(cs->hInstance, cs->lpszName);
            // A name the creating module lacks is tried among the system's icons; if that fails
            // too, the static starts empty.
            if (!icon)
                icon = LoadIconW(nullptr, cs->lpszName);
            if (icon)
                SetIcon(hwnd, *s, icon);
        }
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Clicks go through a static to its parent unless it reports them.
        return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT: {
        // DefWindowProcW stores the text, so it has to run before the repaint that reads it.
        LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParentIf(hwnd, SS_NOTIFY, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_LBUTTONDOWN:
        NotifyParentIf(hwnd, SS_NOTIFY, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        NotifyParentIf(hwnd, SS_NOTIFY, STN_DBLCLK);
        return 0;
    case STM_SETICON:
        return SetIcon(hwnd, *s, reinterpret_cast<HICON>(wParam));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->icon);
    case STM_SETIMAGE:
        // Images other than icons are refused with 0 and leave the present icon in place.
        return wParam == IMAGE_ICON ? SetIcon(hwnd, *s, reinterpret_cast<HICON>(lParam)) : 0;
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->icon) : 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which STN_DBLCLK depends.
void RegisterStaticClass() { RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW); }

}  // namespace platform::controls
