// The "Button" class's window procedure.
#include "platform/controls/button.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>
#include <utility>

using namespace platform::controls;

namespace {

// Implements push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons in one
// window procedure, with the style's type choosing the behaviour. Each window has one such state
// record; input messages change it and invalidate the window, and painting reads it back. A press
// by mouse or Space only shows the button pushed, and the release turns it into a click, which
// updates automatic checks and then tells the parent. Handlers that call out to other windows can
// lose their own window, so they test it before touching the state again.
struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;    // shown pushed: the mouse or Space holds it
    bool tracking = false;  // the mouse holds it (capture)
    bool spaceDown = false;
    bool focused = false;
    bool hot = false;
    bool shield = false;  // BCM_SETSHIELD: remembered, never drawn
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

// The type bits hold one number, not separate flags, so types are compared for equality after
// masking.
DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckBox(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheckable(DWORD type) { return IsCheckBox(type) || IsRadio(type); }

// The other automatic radio buttons of the group (the siblings between two
// WS_GROUP styles) are cleared when one is clicked.
void ClearRadioGroup(HWND button) {
    // The walk goes back to the nearest sibling with WS_GROUP, or to the first sibling if none has
    // it. For A (group), B, C, D (group) and a click on C, it starts at A, clears A and B where
    // they are automatic radio buttons, skips C and stops at D.
    HWND first = button;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first window is exempt from this test because its own WS_GROUP opens the group.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        if (sibling != button && HasClass(sibling, WC_BUTTONW) && TypeOf(StyleOf(sibling)) == BS_AUTORADIOBUTTON)
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A click: automatic buttons change their check first, then the parent hears BN_CLICKED.
void Click(HWND hwnd) {
    const DWORD type = TypeOf(StyleOf(hwnd));
    // The check is read and set by messages rather than through the state record, so SetCheck's
    // rules apply and a subclass procedure sees the change.
    const auto check = static_cast<UINT>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
    if (type == BS_AUTOCHECKBOX) {
        SendMessageW(hwnd, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTO3STATE) {
        // The states follow each other as unchecked 0, checked 1, indeterminate 2, then 0 again.
        SendMessageW(hwnd, BM_SETCHECK, (check + 1) % 3, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        ClearRadioGroup(hwnd);
    }
    // By now the new check is in place, so a parent that asks for it while handling the
    // notification gets the new value.
    NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, Button& b, bool pushed) {
    // Repeated calls with the same value cost no repaint, which matters while the mouse moves with
    // the button held.
    if (b.pushed == pushed)
        return;
    b.pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// --- Drawing ----------------------------------------------------------------

UINT OwnerDrawState(HWND hwnd, const Button& b) {
    UINT state = 0;
    if (b.pushed)
        state |= ODS_SELECTED;
    if (b.focused)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    if (HidesFocus(hwnd))
        state |= ODS_NOFOCUSRECT;
    if (HidesAccelerators(hwnd))
        state |= ODS_NOACCEL;
    return state;
}

void DrawOwnerDrawn(HWND hwnd, HDC dc, const Button& b) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = ControlId(hwnd);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = OwnerDrawState(hwnd, b);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = ClientRectOf(hwnd);
    // The structure lives on this stack frame and the device context belongs to the current paint,
    // so the message is sent, not posted. Without a target nothing is drawn.
    if (HWND target = NotifyTarget(hwnd))
        SendMessageW(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

UINT TextFormat(HWND hwnd, DWORD style, UINT horizontalDefault) {
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    // BS_CENTER is both the left and right bits together, so it serves as the mask too. With
    // neither bit set the caller's default applies: centred for push buttons, left for check boxes
    // and radio buttons.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontalDefault; break;
    }
    if (HidesAccelerators(hwnd))
        format |= DT_HIDEPREFIX;
    return format;
}

// The caption and, with the focus shown, the focus rectangle around it.
void DrawCaption(HWND hwnd, HDC dc, HTHEME theme, int part, int state, RECT r, UINT format, bool focus) {
    const std::wstring text = TextOf(hwnd);
    if (!text.empty())
        DrawThemeText(theme, dc, part, state, text.c_str(), static_cast<int>(text.size()), format, 0, &r);
    if (focus && !HidesFocus(hwnd)) {
        RECT focusRect = r;
        // A push button gets the rectangle around its whole content area, the others only around
        // their text. With an area from 0 to 20 and text 14 high, the rectangle runs from 2 to 18,
        // one pixel beyond the text on either side.
        if (part != BP_PUSHBUTTON && !text.empty()) {
            RECT measured = r;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
            const int height = measured.bottom - measured.top;
            focusRect = RECT{r.left - 1, r.top + (r.bottom - r.top - height) / 2 - 1, measured.right + 1,
                             r.top + (r.bottom - r.top + height) / 2 + 1};
        }
        DrawFocusRect(dc, &focusRect);
    }
}

int PushState(HWND hwnd, const Button& b, DWORD style) {
    // A check box or radio button with BS_PUSHLIKE shows its check by staying down. The tests
    // after this run by priority: disabled wins over pressed, pressed over hot, and hot over the
    // default look.
    const bool latched = (style & BS_PUSHLIKE) && b.check == BST_CHECKED;
    if (!IsWindowEnabled(hwnd))
        return PBS_DISABLED;
    if (b.pushed || latched)
        return PBS_PRESSED;
    if (b.hot)
        return PBS_HOT;
    return (TypeOf(style) == BS_DEFPUSHBUTTON || b.focused) ? PBS_DEFAULTED : PBS_NORMAL;
}

void DrawPushButton(HWND hwnd, HDC dc, const Button& b, DWORD style, HTHEME theme) {
    RECT r = ClientRectOf(hwnd);
    // The parent's brush is laid down first, so any part the themed face leaves uncovered shows
    // the parent's colour.
    FillRect(dc, &r, ControlColours(hwnd, dc, WM_CTLCOLORBTN));
    const int state = PushState(hwnd, b, style);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &r, nullptr);
    RECT content{};
    GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &r, &content);
    // The caption moves one pixel right and down with the pressed face.
    if (state == PBS_PRESSED)
        OffsetRect(&content, 1, 1);
    DrawCaption(hwnd, dc, theme, BP_PUSHBUTTON, state, content, TextFormat(hwnd, style, DT_CENTER), b.focused);
}

int IndicatorState(HWND hwnd, const Button& b) {
    const int group = static_cast<int>(std::min<UINT>(b.check, BST_INDETERMINATE));
    int within = 0;  // normal
    if (!IsWindowEnabled(hwnd))
        within = 3;
    else if (b.pushed)
        within = 2;
    else if (b.hot)
        within = 1;
    // The theme numbers its states in fours, normal, hot, pressed and disabled for each check
    // value, starting at 1. A checked button under the mouse is 1 * 4 + 1 + 1 = 6.
    return group * 4 + within + 1;
}

void DrawCheckOrRadio(HWND hwnd, HDC dc, const Button& b, DWORD style, HTHEME theme) {
    RECT r = ClientRectOf(hwnd);
    FillRect(dc, &r, ControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    const int part = IsRadio(TypeOf(style)) ? BP_RADIOBUTTON : BP_CHECKBOX;
    const int state = IndicatorState(hwnd, b);
    SIZE box{13, 13};
    GetThemePartSize(theme, dc, part, state, nullptr, TS_DRAW, &box);
    // The box is centred in height: 13 in a client height of 20 starts at 3. In a width of 100
    // with the text on the left, the box starts at 87 and the text ends at 83, four pixels before
    // it.
    const int top = r.top + (r.bottom - r.top - box.cy) / 2;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    RECT boxRect{leftText ? r.right - box.cx : r.left, top, 0, top + box.cy};
    boxRect.right = boxRect.left + box.cx;
    DrawThemeBackground(theme, dc, part, state, &boxRect, nullptr);
    RECT text = leftText ? RECT{r.left, r.top, boxRect.left - 4, r.bottom} : RECT{boxRect.right + 4, r.top, r.right, r.bottom};
    DrawCaption(hwnd, dc, theme, part, state, text, TextFormat(hwnd, style, DT_LEFT), b.focused);
}

void DrawGroupBox(HWND hwnd, HDC dc, DWORD style) {
    RECT r = ClientRectOf(hwnd);
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, background);
    const std::wstring text = TextOf(hwnd);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The frame's top edge runs through the middle of the caption line, so the whole caption fits
    // inside the window.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (text.empty())
        return;
    RECT caption{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    UINT format = DT_SINGLELINE | DT_LEFT | (HidesAccelerators(hwnd) ? DT_HIDEPREFIX : 0);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, format | DT_CALCRECT);
    // The measured caption is cleared with two pixels on each side, which breaks the frame's line
    // where the text goes. This has to come after the edge and before the text.
    RECT gap{caption.left - 2, caption.top, caption.right + 2, caption.bottom};
    FillRect(dc, &gap, background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, format);
    (void)style;
}

void Paint(HWND hwnd, Button& b) {
    PaintContext paint(hwnd, b.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    const DWORD style = StyleOf(hwnd);
    const DWORD type = TypeOf(style);
    // Owner-drawn buttons and group boxes are handled before the theme is opened, as they do not
    // use it; their early returns therefore leave no theme handle open.
    if (type == BS_OWNERDRAW) {
        DrawOwnerDrawn(hwnd, dc, b);
        return;
    }
    if (type == BS_GROUPBOX) {
        DrawGroupBox(hwnd, dc, style);
        return;
    }
    HTHEME theme = OpenThemeData(hwnd, L"Button");
    if (!theme)
        return;
    if (IsCheckable(type) && !(style & BS_PUSHLIKE))
        DrawCheckOrRadio(hwnd, dc, b, style, theme);
    else
        DrawPushButton(hwnd, dc, b, style, theme);
    CloseThemeData(theme);
}

// An owner-drawn button is no push button to the dialog manager: it never
// takes or gives up the default look, whose style change would replace its
// owner-drawn type, and Enter on it presses the default button unless the
// button asks for the key itself.
LRESULT DialogCode(DWORD type) {
    switch (type) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

// --- Input --------------------------------------------------------------------

void OnButtonDown(HWND hwnd, Button& b, bool doubleClick) {
    const DWORD style = StyleOf(hwnd);
    const DWORD type = TypeOf(style);
    // Other types without BS_NOTIFY treat the second press of a double click as an ordinary press,
    // so fast clicking still toggles a check box each time.
    if (doubleClick && (IsRadio(type) || type == BS_OWNERDRAW || (style & BS_NOTIFY))) {
        if (!NotifyParent(hwnd, BN_DOUBLECLICKED))
            return;
    }
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        // Taking the focus runs handlers of other windows, which may destroy this one and its
        // state with it.
        if (!IsWindow(hwnd))
            return;
    }
    SetCapture(hwnd);
    b.tracking = true;
    SetPushed(hwnd, b, true);
}

void OnButtonUp(HWND hwnd, Button& b, POINT p) {
    if (!b.tracking)
        return;
    // Tracking is cleared before the capture is released, because the release brings
    // WM_CAPTURECHANGED, which would otherwise treat the press as broken off.
    b.tracking = false;
    const RECT r = ClientRectOf(hwnd);
    const bool inside = PtInRect(&r, p) != FALSE;
    SetPushed(hwnd, b, false);
    ReleaseCapture();
    // A release outside the button cancels the press. The click comes last, since the parent may
    // destroy the button in response.
    if (inside && IsWindow(hwnd))
        Click(hwnd);
}

void TrackHot(HWND hwnd, Button& b) {
    if (b.hot)
        return;
    b.hot = true;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
    // A leave request is used up once WM_MOUSELEAVE arrives. That message clears the hot flag, so
    // the next move gets here and asks again.
    TrackMouseEvent(&tme);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT SetCheck(HWND hwnd, Button& b, WPARAM check) {
    const DWORD type = TypeOf(StyleOf(hwnd));
    if (!IsCheckable(type))
        return 0;
    UINT value = static_cast<UINT>(check);
    // Only the three-state types can hold the indeterminate value. For the others 2 becomes
    // checked, and so does a value above 2 for every checkable type.
    if (value == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        value = BST_CHECKED;
    if (value > BST_INDETERMINATE)
        value = BST_CHECKED;
    if (b.check != value) {
        b.check = value;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

// A group box frames the controls made after it, which lie below it. Each
// window here shows a surface of its own, so a group box in front would hide
// them: once its creator has made them, it moves behind its siblings.
constexpr UINT kLowerGroupBox = WM_USER + 0x0E10;

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Button* b = AttachOrDetach<Button>(hwnd, message);
    if (!b)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // The message is posted so that it is handled after creation has finished; its handler
        // tests the type again, as BM_SETSTYLE may have changed it meanwhile.
        if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX)
            PostMessageW(hwnd, kLowerGroupBox, 0, 0);
        return 0;
    case kLowerGroupBox:
        if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX)
            SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    case WM_PAINT:
        Paint(hwnd, *b);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since the drawing code fills the client area itself;
        // erasing first would only add flicker.
        return 1;
    case WM_GETDLGCODE:
        return DialogCode(TypeOf(StyleOf(hwnd)));
    case WM_NCHITTEST:
        // A group box lets the mouse through to the windows beneath it, so the controls it frames
        // stay clickable.
        if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_SETTEXT: {
        // The default procedure stores the text first, so the repaint finds the new caption.
        LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFONT:
        b->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b->font);
    case WM_ENABLE:
    case WM_UPDATEUISTATE: {
        LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFOCUS:
        b->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParentIf(hwnd, BS_NOTIFY, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        // Losing the focus breaks off a press by mouse or Space without a click: with the flags
        // cleared, the later release finds nothing to finish. The capture is released only if this
        // window still holds it.
        b->spaceDown = false;
        if (b->tracking && GetCapture() == hwnd)
            ReleaseCapture();
        b->tracking = false;
        SetPushed(hwnd, *b, false);
        InvalidateRect(hwnd, nullptr, FALSE);  // without its focus rectangle
        NotifyParentIf(hwnd, BS_NOTIFY, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(hwnd, *b, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE: {
        TrackHot(hwnd, *b);
        // While the mouse is held, leaving the button shows it raised and coming back shows it
        // pushed; the press itself goes on until the release.
        if (b->tracking) {
            const RECT r = ClientRectOf(hwnd);
            POINT p = PointOf(lParam);
            SetPushed(hwnd, *b, PtInRect(&r, p) != FALSE);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        b->hot = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(hwnd, *b, PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the button goes up without a click. After an
        // ordinary release tracking is already false and nothing happens here.
        if (b->tracking) {
            b->tracking = false;
            SetPushed(hwnd, *b, false);
        }
        return 0;
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN; the flag lets only the first one press the button. Space
        // is also ignored while the mouse holds it.
        if (wParam == VK_SPACE && !b->spaceDown && !b->tracking) {
            b->spaceDown = true;
            SetPushed(hwnd, *b, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            SetPushed(hwnd, *b, false);
            // Click is the last step because the parent may destroy the window, and the state is
            // not touched after it.
            Click(hwnd);
            return 0;
        }
        break;
    case BM_GETCHECK:
        return IsCheckable(TypeOf(StyleOf(hwnd))) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK:
        return SetCheck(hwnd, *b, wParam);
    case BM_GETSTATE:
        // The check value takes the low two bits and the others are flags above it: checked with
        // the focus is 1 + 8 = 9.
        return (IsCheckable(TypeOf(StyleOf(hwnd))) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) |
               (b->focused ? BST_FOCUS : 0) | (b->hot ? BST_HOT : 0);
    case BM_SETSTATE:
        // This changes only the look. Tracking stays as it was, so no click follows from it.
        SetPushed(hwnd, *b, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // The kind of button changes; its other styles (text layout, image,
        // flat look, notifications) stay.
        const DWORD style = (StyleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // As a mouse click does, so that subclasses see the button go down and up.
        if (IsWindowEnabled(hwnd)) {
            // The coordinates 0, 0 lie inside any client area that is not empty, so the release
            // counts as a click. The press may destroy the window, hence the test before the
            // release is sent.
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            if (IsWindow(hwnd))
                SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_SETIMAGE:
        InvalidateRect(hwnd, nullptr, FALSE);
        // The previous handle goes back to the caller, and nothing here deletes it.
        return reinterpret_cast<LRESULT>(std::exchange(b->image, reinterpret_cast<HANDLE>(lParam)));
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(b->image);
    case BCM_SETSHIELD:
        b->shield = lParam != 0;
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// A button is drawn whole when its size changes: a group box's edges and a
// push button's face follow its size.
void RegisterButtonClass() {
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all, and so for BN_DOUBLECLICKED.
    RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

}  // namespace platform::controls

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND button = GetDlgItem(hDlg, nIDButton);
    if (!button)
        return FALSE;
    // Setting the check by message sends the parent no BN_CLICKED and clears no other radio
    // button.
    SendMessageW(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND button = GetDlgItem(hDlg, nIDButton);
    // A control that does not exist reads as 0, the same as an unchecked one.
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    // Both ends are included: for 10 to 12 with 11 chosen, 10 and 12 are cleared and 11 is
    // checked. Numbers without a control are passed over, and a choice outside the range clears
    // them all.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(hDlg, id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}
