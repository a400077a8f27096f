// MessageBoxW's box as a dialog of the dialog manager: the window layer draws
// its caption, with the close button alone, as it draws every window of the
// program. Laid out as Windows lays out its boxes: the icon, the text
// wrapped at five eighths of the screen's width, the buttons in a row under
// them, centred; the box centred on its owner.
#include "platform/dialogs/internal/messageboxdialog.h"

#include "platform/controls/button.h"
#include "platform/controls/static.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/sysicons.h"
#include "platform/gdi/text.h"
#include "platform/user/messagebox.h"
#include "platform/user/messageboxdialog.h"
#include "platform/user/metrics.h"
#include "platform/user/winuser.h"
#include "platform/win32/dialog_template.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::dialogs {

namespace {

// Dialog units: the margins around and between the parts, and a button.
constexpr int kMargin = 7;
constexpr int kGap = 5;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kTextId = 0xFFFF;  // the static text's id (IDC_STATIC's)
constexpr int kIconId = 20;

// Lives on the stack of RunMessageBoxDialog; the dialog keeps only a pointer to it, which holds
// because the modal call returns after the dialog is done.
struct Box {
    std::wstring text;
    UINT type = 0;
    HWND owner = nullptr;
};

// Null when the type asks for no icon; Build then makes no picture and leaves no room for one.
LPCWSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

// Dialog units to pixels of this dialog.
SIZE Pixels(HWND dialog, int cx, int cy) {
    RECT r{0, 0, cx, cy};
    MapDialogRect(dialog, &r);
    return SIZE{r.right, r.bottom};
}

// The text's size when wrapped at the widest a box may be.
SIZE TextSize(HWND dialog, const std::wstring& text) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Only the width limits the text; DT_CALCRECT sets the height and narrows the width to what is
    // used. A work area 1920 wide allows lines of 1200 pixels.
    RECT r{0, 0, (work.right - work.left) * 5 / 8, 0};
    HDC dc = GetDC(dialog);
    // Measured in the dialog's own font, the one MakeControl gives the text control; another font
    // would wrap at other places than the control does.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Takes edges in client pixels, not a size. The font has to be sent by hand, since these controls
// do not come from the template.
HWND MakeControl(HWND dialog, const wchar_t* cls, const std::wstring& text, DWORD style, int id, RECT at) {
    HWND control = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                   at.right - at.left, at.bottom - at.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// Lays the box out and places it; the default button gets the focus.
void Build(HWND dialog, const Box& box) {
    const SIZE margin = Pixels(dialog, kMargin, kMargin);
    const SIZE gap = Pixels(dialog, kGap, kGap);
    const SIZE button = Pixels(dialog, kButtonWidth, kButtonHeight);
    const std::vector<int> ids = MessageBoxButtons(box.type);
    const int defaultId = DefaultMessageBoxAnswer(box.type);
    const LPCWSTR iconName = IconOf(box.type);
    const SIZE icon = iconName ? SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)} : SIZE{0, 0};
    const SIZE text = TextSize(dialog, box.text);

    // With a margin of 11, a gap of 8 and an icon 32 wide, the text starts at 11 + 32 + 16 = 59;
    // without an icon it starts at 11.
    const int textLeft = margin.cx + (icon.cx > 0 ? icon.cx + 2 * gap.cx : 0);
    const int rowWidth = static_cast<int>(ids.size()) * button.cx + (static_cast<int>(ids.size()) - 1) * gap.cx;
    // The wider of the text part and the button row decides. Three buttons of 75 with gaps of 8
    // take 241, so the box is at least 263 wide with margins of 11, however short the text.
    const int width = std::max(textLeft + text.cx + margin.cx, rowWidth + 2 * margin.cx);
    const int partsHeight = std::max(icon.cy, text.cy);
    const int buttonsTop = margin.cy + partsHeight + 2 * gap.cy;
    const int height = buttonsTop + button.cy + margin.cy;

    if (iconName) {
        HWND picture = MakeControl(dialog, L"STATIC", L"", SS_ICON, kIconId,
                                   RECT{margin.cx, margin.cy, margin.cx + icon.cx, margin.cy + icon.cy});
        SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
    }
    // Centres a text shorter than the icon beside it: 13 high next to 32 starts (32 - 13) / 2 = 9
    // below the margin. A taller text starts at the margin, and the icon stays at the top.
    const int textTop = margin.cy + (partsHeight - text.cy) / 2;
    MakeControl(dialog, L"STATIC", box.text, SS_LEFT | SS_NOPREFIX, kTextId,
                RECT{textLeft, textTop, textLeft + text.cx, textTop + text.cy});
    int left = (width - rowWidth) / 2;
    HWND focus = nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const bool isDefault = ids[i] == defaultId;
        // Only the first button opens a group, so the arrow keys move through the whole row.
        HWND made = MakeControl(dialog, L"BUTTON", MessageBoxButtonText(ids[i]),
                                WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                ids[i], RECT{left, buttonsTop, left + button.cx, buttonsTop + button.cy});
        if (isDefault)
            focus = made;
        left += button.cx + gap.cx;
    }
    // The button style alone does not tell the dialog which id is its default; this message does.
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);

    // Width and height so far are those of the client area. The caption and frame must be added
    // before placing the box, because the position is worked out from the whole window's size.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const SIZE whole{frame.right - frame.left, frame.bottom - frame.top};
    const POINT at = MessageBoxWindowPosition(whole, box.owner);
    SetWindowPos(dialog, nullptr, at.x, at.y, whole.cx, whole.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (focus)
        SetFocus(focus);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const Box& box = *reinterpret_cast<const Box*>(lParam);
        // Kept for WM_COMMAND, which carries no pointer to the box; one that arrives earlier finds
        // null and is ignored.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Build(dialog, box);
        // Where no answer stands for closing the box, the close command is greyed so that a button
        // must be chosen.
        if (!MessageBoxAnswerWithoutButton(box.type))
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        const auto* box = reinterpret_cast<const Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // Other notifications from the controls are ignored. The IDCANCEL sent for Escape passes,
        // as its high word is 0, which is BN_CLICKED.
        if (box == nullptr || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        const int id = LOWORD(wParam);
        const std::vector<int> ids = MessageBoxButtons(box->type);
        // A button of the box answers with its own id. IDCANCEL without a Cancel button comes from
        // Escape or closing, and gives the type's substitute answer, or leaves the box open when
        // there is none.
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            EndDialog(dialog, id);
        else if (const std::optional<int> answer = MessageBoxAnswerWithoutButton(box->type); id == IDCANCEL && answer)
            EndDialog(dialog, *answer);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int RunMessageBoxDialog(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    platform::DialogTemplate shape;
    shape.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    shape.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    // A provisional size in dialog units; Build replaces it once the text is measured. The style
    // lacks WS_VISIBLE, so the box is first shown after it has been laid out.
    shape.cx = 100;
    shape.cy = 50;
    shape.title = caption;
    shape.hasFont = true;
    shape.pointSize = 8;
    shape.typeface = L"MS Shell Dlg";
    const std::vector<BYTE> bytes = platform::WriteDialogTemplate(shape);
    Box box{text, type, owner};
    const INT_PTR chosen = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                                   BoxProc, reinterpret_cast<LPARAM>(&box));
    // A box that could not be made gives -1 and one ended by WM_QUIT gives 0; both become the
    // type's default answer, so callers get a button id.
    return chosen > 0 ? static_cast<int>(chosen) : DefaultMessageBoxAnswer(type);
}

}  // namespace platform::dialogs
