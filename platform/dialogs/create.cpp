// Dialogs made from templates: the dialog window in its font's dialog units,
// its controls, WM_INITDIALOG and the first focus.
#include "platform/dialogs/internal/dialogstate.h"

#include "platform/gdi/wingdi.h"
#include "platform/controls/commctrl.h"
#include "platform/user/placement.h"
#include "platform/user/winuser.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/standard_error.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace platform::dialogs {
namespace {

// The class of a control named by ordinal in a template.
const wchar_t* ClassOfOrdinal(WORD ordinal) {
    switch (ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
    default: return nullptr;
    }
}

// The far edges are scaled from x + cx and y + cy, not from the size alone, so neighbours meet
// exactly. With units.cx of 7, x 3 and cx 3 give edges 5 and 11, and a control at x 6 also starts
// at 11.
RECT ToPixels(SIZE units, int x, int y, int cx, int cy) {
    return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
                MulDiv(y + cy, units.cy, 8)};
}

// The dialog procedure of the dialog being made, for its first messages.
thread_local DLGPROC t_creatingProc = nullptr;
// True from just before the window is created until its first message claims it; thread-local, so
// dialogs made on other threads cannot claim it.
thread_local bool t_creating = false;

// Returns false for an unknown class ordinal or a window that cannot be created; the caller
// decides whether that ends the whole dialog.
bool MakeControl(HWND dialog, HINSTANCE instance, const DialogItemTemplate& item, HFONT font, SIZE units) {
    const wchar_t* cls = item.windowClass.isOrdinal ? ClassOfOrdinal(item.windowClass.ordinal)
                                                    : item.windowClass.text.c_str();
    if (!cls)
        return false;
    RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
    const wchar_t* text = item.title.isOrdinal ? L"" : item.title.text.c_str();
    // Creation data reaches the control as the template holds it: its size word first.
    std::vector<BYTE> data;
    // The size word counts itself: 4 bytes of data are sent with a size of 6. An item without data
    // passes null instead of a bare size.
    if (!item.creationData.empty()) {
        WORD size = static_cast<WORD>(item.creationData.size() + sizeof(WORD));
        data.resize(sizeof(WORD));
        std::memcpy(data.data(), &size, sizeof size);
        data.insert(data.end(), item.creationData.begin(), item.creationData.end());
    }
    // For a child window the menu parameter carries the control's id. WS_EX_NOPARENTNOTIFY keeps
    // the control's creation and destruction from sending WM_PARENTNOTIFY to the dialog.
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, cls, text, item.style | WS_CHILD, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                   data.empty() ? nullptr : data.data());
    if (!control)
        return false;
    if (font)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // An icon named by ordinal: the module's, else the system's (IDI_*), as
    // the static control looks its name up.
    if (item.title.isOrdinal && (item.style & SS_TYPEMASK) == SS_ICON) {
        HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(item.title.ordinal));
        if (!icon)
            icon = LoadIconW(nullptr, MAKEINTRESOURCEW(item.title.ordinal));
        // A missing icon is no failure: the control stays, without an image.
        if (icon)
            SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    return true;
}

// Where the dialog's window goes, in its parent's client coordinates (for a
// child) or the screen's (for a pop-up, placed from its owner's client area).
RECT WindowRectOf(const DialogTemplate& t, DWORD style, DWORD exStyle, HWND parent, SIZE units) {
    RECT r = ToPixels(units, t.x, t.y, t.cx, t.cy);
    // The template gives the client area, so the frame, caption and menu are added around it and
    // the left and top edges move outwards.
    AdjustWindowRectEx(&r, style, !t.menu.IsEmpty(), exStyle);
    if (style & WS_CHILD)
        return r;
    // Centring keeps only the size; the template's x and y are dropped.
    if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
        const SIZE size{r.right - r.left, r.bottom - r.top};
        const POINT at = platform::CentredOnWindow(size, parent ? GetAncestor(parent, GA_ROOT) : nullptr);
        return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
    }
    POINT origin{0, 0};
    // With DS_ABSALIGN or no parent the origin stays at 0,0, so the template's position is taken
    // as screen coordinates.
    if (parent && !(t.style & DS_ABSALIGN))
        ClientToScreen(parent, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return platform::KeptOnWorkArea(r);
}

// Compares without regard to case, as window class names do; both must end together, so "BUTTON"
// matches "Button" but "Buttons" does not.
bool SameName(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}

int DefaultButtonOf(const DialogTemplate& t) {
    for (const DialogItemTemplate& item : t.items) {
        const bool button = item.windowClass.isOrdinal ? item.windowClass.ordinal == 0x80
                                                        : SameName(item.windowClass.text, L"Button");
        // Button types are values within the BS_TYPEMASK bits, not separate flags, so the mask
        // must be applied before comparing. The first match wins; 0 means the dialog has no
        // default button.
        if (button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return static_cast<int>(item.id);
    }
    return 0;
}

}  // namespace

// Returns null when the template names no font; otherwise the caller owns the handle and must
// delete it or hand it on.
HFONT TemplateFont(const DialogTemplate& t) {
    if (!t.hasFont)
        return nullptr;
    LOGFONTW lf{};
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height without internal leading: 8 points at 96 dpi
    // give -11.
    lf.lfHeight = -MulDiv(t.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    // The structure starts zeroed and the copy stops one short of the array, so a long typeface
    // name is cut but still terminated.
    wcsncpy(lf.lfFaceName, t.typeface.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Called for messages in DefDlgProcW and once more after creation; whichever comes first attaches
// the state and dialog procedure. The flag is cleared before adopting, so one creation is claimed
// only once.
void AdoptIfCreating(HWND dialog) {
    if (!t_creating || Find(dialog))
        return;
    t_creating = false;
    Adopt(dialog);
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(t_creatingProc));
}

// Returns null if the template cannot be read, the window or a required control cannot be made, or
// the dialog is destroyed during its own setup. Callers must not assume that null means the dialog
// procedure never ran.
HWND CreateFromTemplate(HINSTANCE instance, const void* bytes, std::size_t size, HWND parent, DLGPROC proc,
                        LPARAM param, bool modal) {
    DialogTemplate t;
    if (!ReadDialogTemplate(bytes, size, &t))
        return nullptr;
    RegisterDialogClass();
    HFONT font = TemplateFont(t);
    const SIZE units = BaseUnitsOf(font);

    // Visibility is held back until the controls exist and WM_INITDIALOG has run; the template's
    // own style is tested again at the end.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // A dialog used as a control loses its caption, and WS_EX_CONTROLPARENT lets tab navigation
    // reach the controls inside it.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const RECT r = WindowRectOf(t, style, exStyle, parent, units);
    const wchar_t* cls = t.windowClass.isOrdinal || t.windowClass.text.empty() ? WC_DIALOG : t.windowClass.text.c_str();

    // Must be set before CreateWindowExW, which sends messages before it returns; DefDlgProcW
    // needs the procedure for them.
    t_creatingProc = proc;
    t_creating = true;
    HWND dialog = CreateWindowExW(exStyle, cls, t.title.c_str(), style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, nullptr, instance, nullptr);
    // No dialog state holds the font yet, so it has to be deleted here.
    if (!dialog) {
        t_creating = false;
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    // Covers a window whose procedure did not pass any creation message to DefDlgProcW; without it
    // the state lookup below could return null.
    AdoptIfCreating(dialog);
    t_creating = false;
    DialogState* state = Find(dialog);
    // The font is stored before WM_SETFONT is sent: the default handler gives up ownership when
    // the handle differs from the stored one, and the font would then not be deleted with a later
    // change.
    state->font = font;
    state->ownsFont = font != nullptr;
    state->baseUnits = units;
    state->modal = modal;
    state->defaultId = DefaultButtonOf(t);
    if (font)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const DialogItemTemplate& item : t.items) {
        // Creating a control can run the dialog procedure, which may destroy the dialog, so this
        // is checked before each item.
        if (!IsWindow(dialog))
            return nullptr;
        if (!MakeControl(dialog, instance, item, font, units) && !(t.style & DS_NOFAILCREATE)) {
            WriteStandardError("dialog control " + std::to_string(item.id) + " could not be made\n");
            DestroyWindow(dialog);
            return nullptr;
        }
    }

    // The first tab stop is offered in wParam. A nonzero answer lets it take the focus; zero
    // leaves the focus where the procedure put it. The message is sent even when there is no tab
    // stop.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(first))
        FocusControl(dialog, first);
    if (!IsWindow(dialog))
        return nullptr;
    // A dialog already marked as ended during WM_INITDIALOG is never shown, though its handle is
    // still returned.
    if ((t.style & WS_VISIBLE) && !(Find(dialog) && Find(dialog)->ended))
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

const void* LoadTemplate(HINSTANCE instance, LPCWSTR name, std::size_t* size) {
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found)
        return nullptr;
    *size = SizeofResource(instance, found);
    // The pointer refers to resource memory held by the module, so callers do not free it.
    return LockResource(LoadResource(instance, found));
}

}  // namespace platform::dialogs

using namespace platform::dialogs;

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    // A template in memory comes without a length, so kLongestTemplate is passed as the size for
    // reading it.
    return CreateFromTemplate(hInstance, lpTemplate, kLongestTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    std::size_t size = 0;
    const void* bytes = LoadTemplate(hInstance, lpTemplateName, &size);
    return bytes ? CreateFromTemplate(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam, false) : nullptr;
}

namespace {

INT_PTR RunFromTemplate(HINSTANCE instance, const void* bytes, std::size_t size, HWND parent, DLGPROC proc,
                        LPARAM param) {
    // The parent may be a child window; its top-level ancestor becomes the owner.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // Built before the dialog and kept until this function returns, so it spans both creation and
    // the modal loop.
    platform::ModalOwner modal(owner);
    HWND dialog = CreateFromTemplate(instance, bytes, size, owner, proc, param, true);
    if (!dialog)
        return -1;
    return RunModal(dialog, modal);
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return RunFromTemplate(hInstance, hDialogTemplate, kLongestTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    std::size_t size = 0;
    const void* bytes = LoadTemplate(hInstance, lpTemplateName, &size);
    // A template that is not found gives -1, the same result as a dialog that could not be
    // created.
    return bytes ? RunFromTemplate(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam) : -1;
}
