// Property sheets: the sheet dialog with its tab control and buttons, pages
// made on first activation, and the PSN_ notifications that carry Apply,
// OK and Cancel to the pages.
#include "platform/dialogs/prsht.h"

#include "platform/dialogs/internal/dialogstate.h"
#include "platform/dialogs/internal/tabstrip.h"
#include "platform/gdi/wingdi.h"
#include "platform/controls/commctrl.h"
#include "platform/user/placement.h"
#include "platform/user/winuser.h"
#include "platform/win32/dialog_template.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

// A page: its description as given (at least a whole PROPSHEETPAGEW).
struct _PSP {
    // The buffer must not be resized after creation: page windows and callbacks receive pointers
    // into it.
    std::vector<BYTE> description;
    PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(description.data()); }
};

namespace platform::dialogs {
namespace {

constexpr int kButtonWidth = 50, kButtonHeight = 14;  // dialog units of the sheet
constexpr int kMargin = 7, kButtonGap = 4;
// Room behind the sheet's template for a font whose face takes LF_FACESIZE
// characters, and for the items' alignment moving with it.
constexpr std::size_t kFontRoom = LF_FACESIZE * sizeof(char16_t) + 8;

// The window stays null until MakePageWindow succeeds for the page.
struct Page {
    HPROPSHEETPAGE page;
    HWND window = nullptr;
};

// The state behind one sheet window. It travels as the creation parameter, is stored in DWLP_USER
// by Initialise, and is reached from there by SheetProc.
struct Sheet {
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::vector<Page> pages;
    // -1 while no page is shown; otherwise a valid index into pages, which RemovePage has to keep
    // in step.
    int current = -1;
    int startPage = 0;
    HWND tab = nullptr;
    std::set<HWND> changed;    // pages that reported changes not yet applied
    bool closed = false;       // a modeless sheet after OK or Cancel
    bool applied = false;      // some Apply went through
    LRESULT result = 0;
    bool ownedByWindow = false;  // freed with the sheet's window once it was made
};

// Null before WM_INITDIALOG and after WM_NCDESTROY; SheetProc leaves other messages alone during
// those times.
Sheet* SheetOf(HWND sheet) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(sheet, DWLP_USER)); }

// For callback messages whose answer does not matter. PSPCB_CREATE can be refused, so
// MakePageWindow calls the callback itself.
void CallPage(HPROPSHEETPAGE page, UINT message) {
    PROPSHEETPAGEW* psp = page->psp();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback)
        psp->pfnCallback(nullptr, message, psp);
}

// The page's template with the style of a page: a control parent, child of the sheet, hidden.
bool PageTemplate(HPROPSHEETPAGE page, DialogTemplate* t) {
    PROPSHEETPAGEW* psp = page->psp();
    const void* bytes = nullptr;
    // A template in memory comes without a length, so this limit bounds the reading of it.
    std::size_t size = kLongestTemplate;
    if (psp->dwFlags & PSP_DLGINDIRECT)
        bytes = psp->pResource;
    else
        bytes = LoadTemplate(psp->hInstance, psp->pszTemplate, &size);
    if (!bytes || !ReadDialogTemplate(bytes, size, t))
        return false;
    // WS_VISIBLE has to go because Activate shows the page only after it has accepted
    // PSN_SETACTIVE. The frame and popup styles do not fit a child placed inside the tab control.
    t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                             DS_MODALFRAME | DS_CENTER | DS_SYSMODAL)) |
               WS_CHILD | DS_CONTROL | DS_3DLOOK;
    t->x = t->y = 0;
    return true;
}

// Measures in pixels from the template, without making the window. The units come from the page's
// own font if it has one: 200 by 100 dialog units at base units 6 by 13 give 300 by 163. An
// unreadable template counts as empty.
SIZE PageSize(HPROPSHEETPAGE page, SIZE sheetUnits) {
    DialogTemplate t;
    if (!PageTemplate(page, &t))
        return {0, 0};
    SIZE units = sheetUnits;
    if (HFONT font = TemplateFont(t)) {
        units = BaseUnitsOf(font);
        DeleteObject(font);
    }
    return {MulDiv(t.cx, units.cx, 4), MulDiv(t.cy, units.cy, 8)};
}

std::wstring TitleOf(HPROPSHEETPAGE page) {
    PROPSHEETPAGEW* psp = page->psp();
    if ((psp->dwFlags & PSP_USETITLE) && psp->pszTitle) {
        // A title may be a string resource id in place of a pointer, and must then be loaded
        // rather than read.
        if (IS_INTRESOURCE(psp->pszTitle)) {
            wchar_t text[256] = {};
            LoadStringW(psp->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psp->pszTitle)), text, 256);
            return text;
        }
        return psp->pszTitle;
    }
    DialogTemplate t;
    return PageTemplate(page, &t) ? t.title : std::wstring();
}

// The pages' place in the sheet's client area: inside the tab control where
// it is now, so that a sheet that moved its tab control gets its later pages
// there too.
RECT PageArea(HWND sheetWnd, const Sheet& sheet) {
    RECT area{};
    GetWindowRect(sheet.tab, &area);
    // Maps both corners at once from screen to client coordinates of the sheet, which page windows
    // are positioned in.
    MapWindowPoints(nullptr, sheetWnd, reinterpret_cast<POINT*>(&area), 2);
    tabs::Adjust(sheet.tab, false, &area);
    return area;
}

// Makes the window on first use and returns the same one afterwards. After a refusal or failure
// the window stays null, so the next activation tries again.
HWND MakePageWindow(HWND sheetWnd, Sheet& sheet, Page& page) {
    if (page.window)
        return page.window;
    PROPSHEETPAGEW* psp = page.page->psp();
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
        return nullptr;
    DialogTemplate t;
    if (!PageTemplate(page.page, &t))
        return nullptr;
    std::vector<BYTE> bytes = WriteDialogTemplate(t);
    // The page's dialog procedure gets the stored description, not the caller's structure, as its
    // creation parameter.
    page.window = CreateFromTemplate(psp->hInstance, bytes.data(), bytes.size(), sheetWnd, psp->pfnDlgProc,
                                     reinterpret_cast<LPARAM>(psp), false);
    if (page.window) {
        const RECT area = PageArea(sheetWnd, sheet);
        // On top of its siblings, so that the tab control does not cover it. This also puts the
        // page's controls before the tab control in the Tab order, which follows the window order.
        SetWindowPos(page.window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE);
    }
    return page.window;
}

// Returns the page's answer, or 0 for a page without a window. Pages never opened therefore object
// to nothing.
LRESULT Notify(HWND sheetWnd, HWND page, UINT code, LPARAM param = 0) {
    if (!page)
        return 0;
    PSHNOTIFY notice{{sheetWnd, 0, code}, param};
    // Clears the previous answer, so that a page which sets none is not taken to repeat its last
    // one.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

HWND CurrentPage(const Sheet& sheet) {
    return sheet.current >= 0 ? sheet.pages[static_cast<std::size_t>(sheet.current)].window : nullptr;
}

// Shows page index; the current page has been asked to let go when left is true.
bool Activate(HWND sheetWnd, Sheet& sheet, int index, bool left = false) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size()))
        return false;
    // Choosing the page already shown succeeds without any notifications.
    if (index == sheet.current)
        return true;
    HWND old = CurrentPage(sheet);
    if (!left && old && Notify(sheetWnd, old, PSN_KILLACTIVE))
        return false;
    Page& page = sheet.pages[static_cast<std::size_t>(index)];
    // The new page is made and asked before the old one is hidden, so a failure up to here leaves
    // the old page on show and current unchanged.
    if (!MakePageWindow(sheetWnd, sheet, page))
        return false;
    // Only -1 counts as a refusal; other answers let the activation go on.
    if (Notify(sheetWnd, page.window, PSN_SETACTIVE) == -1)
        return false;
    if (old)
        ShowWindow(old, SW_HIDE);
    sheet.current = index;
    tabs::Select(sheet.tab, index);
    ShowWindow(page.window, SW_SHOW);
    return true;
}

void StepPage(HWND sheetWnd, Sheet& sheet, int step) {
    const int n = static_cast<int>(sheet.pages.size());
    // Wraps at both ends: with three pages, a step of -1 from page 0 leads to page 2. The test for
    // n also keeps the modulo away from zero.
    if (n > 1)
        Activate(sheetWnd, sheet, ((sheet.current + step) % n + n) % n);
}

// The current page must agree to PSN_KILLACTIVE before any page is told to apply. Pages are then
// asked in order up to the first refusal, so those before the refusing page have already applied.
bool Apply(HWND sheetWnd, Sheet& sheet, bool closing) {
    if (Notify(sheetWnd, CurrentPage(sheet), PSN_KILLACTIVE))
        return false;
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        // The parameter tells the page whether the sheet is about to close (OK) or stays open
        // (Apply).
        LRESULT answer = Notify(sheetWnd, sheet.pages[i].window, PSN_APPLY, closing);
        if (answer == PSNRET_INVALID) {
            // Brings the refusing page forward. The current page has agreed to PSN_KILLACTIVE
            // above, so it is not asked a second time.
            Activate(sheetWnd, sheet, static_cast<int>(i), true);
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
    }
    sheet.changed.clear();
    sheet.applied = true;
    if (HWND apply = GetDlgItem(sheetWnd, ID_APPLY_NOW))
        EnableWindow(apply, FALSE);
    return true;
}

// A modal sheet ends here. A modeless one is only marked closed and its page hidden; its window
// stays until someone else destroys it.
void Close(HWND sheetWnd, Sheet& sheet, LRESULT result) {
    sheet.result = result;
    if (Find(sheetWnd) && Find(sheetWnd)->modal) {
        EndDialog(sheetWnd, result);
    } else {
        // From now on PSM_GETCURRENTPAGEHWND answers null, which tells the owner's message loop to
        // destroy the sheet, and PSM_GETRESULT gives the result in place of -1.
        sheet.closed = true;
        if (HWND page = CurrentPage(sheet))
            ShowWindow(page, SW_HIDE);
    }
}

void Cancel(HWND sheetWnd, Sheet& sheet) {
    // Any nonzero answer keeps the sheet open, and no page has been reset yet.
    if (Notify(sheetWnd, CurrentPage(sheet), PSN_QUERYCANCEL))
        return;
    for (Page& page : sheet.pages)
        Notify(sheetWnd, page.window, PSN_RESET);
    Close(sheetWnd, sheet, 0);
}

void AddPage(HWND sheetWnd, Sheet& sheet, HPROPSHEETPAGE page) {
    sheet.pages.push_back({page});
    // Without a tab control the page is only listed, and Initialise inserts its tab later. The new
    // page is already counted, hence the -1.
    if (sheet.tab)
        tabs::Insert(sheet.tab, static_cast<int>(sheet.pages.size()) - 1, TitleOf(page));
}

void RemovePage(HWND sheetWnd, Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size()))
        return;
    if (index == sheet.current) {
        // Prefers the following page, then the preceding one. Removing the last of three (index 2)
        // picks 1; removing the only page gives -1 and leaves none.
        const int other = index + 1 < static_cast<int>(sheet.pages.size()) ? index + 1 : index - 1;
        if (other >= 0)
            Activate(sheetWnd, sheet, other, true);
        // Still unchanged means that no other page could take over, so the sheet has no current
        // page.
        if (sheet.current == index)
            sheet.current = -1;
    }
    // A copy, because erase ends the life of the list entry while its window and handle are still
    // needed below.
    Page page = sheet.pages[static_cast<std::size_t>(index)];
    sheet.pages.erase(sheet.pages.begin() + index);
    tabs::Remove(sheet.tab, index);
    // Later pages move down by one: with page 3 current, removing page 1 makes it page 2.
    if (sheet.current > index)
        --sheet.current;
    if (sheet.current >= 0)
        tabs::Select(sheet.tab, sheet.current);
    // A handle left behind here would keep the set from becoming empty, and PSM_UNCHANGED could no
    // longer disable Apply.
    sheet.changed.erase(page.window);
    // The window goes before the description, since its dialog procedure may still use that while
    // being destroyed.
    if (page.window)
        DestroyWindow(page.window);
    DestroyPropertySheetPage(page.page);
}

// A page handle takes precedence over the index. An unknown handle gives -1, which Activate and
// RemovePage reject; an index is passed on without a range check.
int IndexOf(const Sheet& sheet, WPARAM index, LPARAM page) {
    if (page) {
        for (std::size_t i = 0; i < sheet.pages.size(); ++i)
            if (sheet.pages[i].page == reinterpret_cast<HPROPSHEETPAGE>(page))
                return static_cast<int>(i);
        return -1;
    }
    return static_cast<int>(index);
}

// The tab control, the pages' place and the buttons, laid out as on Windows:
// the largest page inside the tab control, the buttons in a row below it,
// right-aligned with it.
void LayOut(HWND sheetWnd, Sheet& sheet) {
    // Dialog units become pixels by a quarter of the horizontal and an eighth of the vertical base
    // unit. At 6 by 13 a button of 50 by 14 units is 75 by 23 pixels.
    const SIZE units = Find(sheetWnd)->baseUnits;
    auto x = [&](int du) { return MulDiv(du, units.cx, 4); };
    auto y = [&](int du) { return MulDiv(du, units.cy, 8); };
    SIZE page{0, 0};
    // Covers pages that have no window yet, so the sheet need not grow when they are first opened.
    for (const Page& p : sheet.pages) {
        SIZE s = PageSize(p.page, units);
        page.cx = std::max(page.cx, s.cx);
        page.cy = std::max(page.cy, s.cy);
    }
    RECT tab{0, 0, page.cx, page.cy};
    // The reverse of PageArea: from the room for a page to the whole tab control around it. The
    // result may start at negative coordinates, so it is moved to the margin next.
    tabs::Adjust(sheet.tab, true, &tab);
    OffsetRect(&tab, x(kMargin) - tab.left, y(kMargin) - tab.top);
    MoveWindow(sheet.tab, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);

    int right = tab.right;
    const int top = tab.bottom + y(kMargin);
    // Placed from right to left, so OK ends up leftmost, and an absent button leaves no gap. With
    // 75 pixel buttons and a gap of 6, a right edge of 300 puts the first at 225 and the next
    // right edge at 219.
    for (int id : {IDHELP, ID_APPLY_NOW, IDCANCEL, IDOK}) {
        HWND button = GetDlgItem(sheetWnd, id);
        if (!button)
            continue;
        MoveWindow(button, right - x(kButtonWidth), top, x(kButtonWidth), y(kButtonHeight), FALSE);
        right -= x(kButtonWidth) + x(kButtonGap);
    }
    RECT window{0, 0, tab.right + x(kMargin), top + y(kButtonHeight) + y(kMargin)};
    const auto style = static_cast<DWORD>(GetWindowLongW(sheetWnd, GWL_STYLE));
    AdjustWindowRectEx(&window, style, FALSE, static_cast<DWORD>(GetWindowLongW(sheetWnd, GWL_EXSTYLE)));
    const SIZE size{window.right - window.left, window.bottom - window.top};
    // A sheet turned into a child keeps its position in its parent; the work area only concerns
    // top-level windows.
    if (style & WS_CHILD) {
        SetWindowPos(sheetWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // Grown to its pages where it was placed: kept on the screen as a dialog is.
    RECT now{};
    GetWindowRect(sheetWnd, &now);
    const RECT placed = platform::KeptOnWorkArea(RECT{now.left, now.top, now.left + size.cx, now.top + size.cy});
    SetWindowPos(sheetWnd, nullptr, placed.left, placed.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Initialise(HWND sheetWnd, Sheet& sheet) {
    // Comes first, because the steps below can send messages back to the sheet, and SheetProc
    // ignores them until the pointer is set.
    SetWindowLongPtrW(sheetWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
    sheet.tab = GetDlgItem(sheetWnd, ID_PSTABCONTROL);
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        tabs::Insert(sheet.tab, static_cast<int>(i), TitleOf(sheet.pages[i].page));
    LayOut(sheetWnd, sheet);
    // The start page may be out of range, fail to be made or refuse activation; the first page is
    // then tried instead.
    if (!Activate(sheetWnd, sheet, sheet.startPage))
        Activate(sheetWnd, sheet, 0);
    if (sheet.callback)
        sheet.callback(sheetWnd, PSCB_INITIALIZED, 0);
}

// A dialog procedure's own return value only says whether it handled the message. The actual
// result travels in DWLP_MSGRESULT.
BOOL Answer(HWND sheetWnd, LRESULT result) {
    SetWindowLongPtrW(sheetWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

BOOL IsSheetMessage(HWND sheetWnd, Sheet& sheet, MSG* msg) {
    // Ctrl+Tab and Ctrl+Page Up or Down have to be caught before IsDialogMessageW, which would
    // treat Tab as a move between controls.
    if (msg && msg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 &&
        (msg->hwnd == sheetWnd || IsChild(sheetWnd, msg->hwnd))) {
        switch (msg->wParam) {
        case VK_TAB:
            StepPage(sheetWnd, sheet, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            return TRUE;
        case VK_NEXT:
            StepPage(sheetWnd, sheet, 1);
            return TRUE;
        case VK_PRIOR:
            StepPage(sheetWnd, sheet, -1);
            return TRUE;
        default:
            break;
        }
    }
    return msg ? IsDialogMessageW(sheetWnd, msg) : FALSE;
}

BOOL Command(HWND sheetWnd, Sheet& sheet, int id) {
    switch (id) {
    case IDOK:
        // A page that refuses keeps the sheet open, yet the command still counts as handled.
        if (Apply(sheetWnd, sheet, true))
            Close(sheetWnd, sheet, 1);
        return TRUE;
    case IDCANCEL:
        Cancel(sheetWnd, sheet);
        return TRUE;
    case ID_APPLY_NOW:
        Apply(sheetWnd, sheet, false);
        return TRUE;
    case IDHELP:
        Notify(sheetWnd, CurrentPage(sheet), PSN_HELP);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK SheetProc(HWND sheetWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Initialise(sheetWnd, *reinterpret_cast<Sheet*>(lParam));
        return TRUE;
    }
    Sheet* sheet = SheetOf(sheetWnd);
    if (!sheet)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return HIWORD(wParam) == BN_CLICKED ? Command(sheetWnd, *sheet, LOWORD(wParam)) : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != sheet->tab)
            return FALSE;
        // TRUE as the result stops the tab control from changing its selection, so the tab stays
        // with the page that refused to go.
        if (header->code == TCN_SELCHANGING)
            return Answer(sheetWnd, Notify(sheetWnd, CurrentPage(*sheet), PSN_KILLACTIVE) ? TRUE : FALSE);
        // The tab has changed by now and the old page agreed during TCN_SELCHANGING, so it is not
        // asked again. If the new page cannot be shown, the selection goes back to the current
        // one.
        if (header->code == TCN_SELCHANGE && !Activate(sheetWnd, *sheet, tabs::Selected(sheet->tab), true))
            tabs::Select(sheet->tab, sheet->current);
        return TRUE;
    }
    case PSM_SETCURSEL:
        return Answer(sheetWnd, Activate(sheetWnd, *sheet, IndexOf(*sheet, wParam, lParam)));
    case PSM_ADDPAGE:
        if (!lParam)
            return Answer(sheetWnd, FALSE);
        AddPage(sheetWnd, *sheet, reinterpret_cast<HPROPSHEETPAGE>(lParam));
        return Answer(sheetWnd, TRUE);
    case PSM_REMOVEPAGE:
        RemovePage(sheetWnd, *sheet, IndexOf(*sheet, wParam, lParam));
        return Answer(sheetWnd, 0);
    case PSM_CHANGED:
        sheet->changed.insert(reinterpret_cast<HWND>(wParam));
        if (HWND apply = GetDlgItem(sheetWnd, ID_APPLY_NOW))
            EnableWindow(apply, TRUE);
        return Answer(sheetWnd, 0);
    case PSM_UNCHANGED:
        sheet->changed.erase(reinterpret_cast<HWND>(wParam));
        // Apply stays enabled as long as some other page still has changes.
        if (HWND apply = GetDlgItem(sheetWnd, ID_APPLY_NOW); apply && sheet->changed.empty())
            EnableWindow(apply, FALSE);
        return Answer(sheetWnd, 0);
    case PSM_APPLY:
        return Answer(sheetWnd, Apply(sheetWnd, *sheet, false));
    case PSM_CANCELTOCLOSE:
        SetDlgItemTextW(sheetWnd, IDCANCEL, L"Close");
        return Answer(sheetWnd, 0);
    case PSM_QUERYSIBLINGS:
        // Asks the pages in order and stops at the first nonzero answer; pages without a window
        // are passed over.
        for (const Page& page : sheet->pages)
            if (LRESULT r = page.window ? SendMessageW(page.window, PSM_QUERYSIBLINGS, wParam, lParam) : 0)
                return Answer(sheetWnd, r);
        return Answer(sheetWnd, 0);
    case PSM_PRESSBUTTON: {
        // Indexed by the PSBTN_ number in wParam. Zero entries and numbers past the end press
        // nothing.
        static const int kIds[] = {0, 0, 0, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
        if (wParam < std::size(kIds) && kIds[wParam])
            Command(sheetWnd, *sheet, kIds[wParam]);
        return Answer(sheetWnd, 0);
    }
    case PSM_GETTABCONTROL:
        return Answer(sheetWnd, reinterpret_cast<LRESULT>(sheet->tab));
    case PSM_GETCURRENTPAGEHWND:
        return Answer(sheetWnd, sheet->closed ? 0 : reinterpret_cast<LRESULT>(CurrentPage(*sheet)));
    case PSM_ISDIALOGMESSAGE:
        return Answer(sheetWnd, IsSheetMessage(sheetWnd, *sheet, reinterpret_cast<MSG*>(lParam)));
    case PSM_SETTITLEW: {
        std::wstring title = reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (wParam & PSH_PROPTITLE)
            title = L"Properties for " + title;
        SetWindowTextW(sheetWnd, title.c_str());
        return Answer(sheetWnd, 0);
    }
    case PSM_INDEXTOHWND:
        // Null both for an index out of range and for a page that has not been opened yet.
        return Answer(sheetWnd, wParam < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[wParam].window) : 0);
    case PSM_HWNDTOINDEX:
        for (std::size_t i = 0; i < sheet->pages.size(); ++i)
            if (sheet->pages[i].window == reinterpret_cast<HWND>(wParam))
                return Answer(sheetWnd, static_cast<LRESULT>(i));
        return Answer(sheetWnd, -1);
    case PSM_INDEXTOPAGE:
        return Answer(sheetWnd, wParam < sheet->pages.size() ? reinterpret_cast<LRESULT>(sheet->pages[wParam].page) : 0);
    case PSM_PAGETOINDEX:
        return Answer(sheetWnd, IndexOf(*sheet, 0, lParam));
    case PSM_GETRESULT:
        return Answer(sheetWnd, sheet->closed ? sheet->result : -1);
    case WM_NCDESTROY:
        // The sheet owns its pages (a sheet that failed while being made is freed by its maker).
        SetWindowLongPtrW(sheetWnd, DWLP_USER, 0);
        // The page windows, being children, are already destroyed when this message arrives, so
        // their descriptions can be freed.
        if (sheet->ownedByWindow) {
            for (Page& page : sheet->pages)
                DestroyPropertySheetPage(page.page);
            delete sheet;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The sheet's own template: the tab control and the buttons, laid out when the sheet initialises.
std::vector<BYTE> SheetTemplate(const PROPSHEETHEADERW& header) {
    DialogTemplate t;
    t.version = 1;
    t.signature = 0xFFFF;
    t.style = DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    t.hasFont = true;
    t.pointSize = 8;
    t.weight = FW_NORMAL;
    t.typeface = L"MS Shell Dlg";
    std::wstring caption = header.pszCaption && !IS_INTRESOURCE(header.pszCaption) ? header.pszCaption : L"";
    if (header.pszCaption && IS_INTRESOURCE(header.pszCaption)) {
        wchar_t text[256] = {};
        LoadStringW(header.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(header.pszCaption)), text, 256);
        caption = text;
    }
    t.title = (header.dwFlags & PSH_PROPTITLE) ? L"Properties for " + caption : caption;
    // Every item gets the size of a button and no position; LayOut sets the real places once the
    // pages have been measured.
    auto add = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD id) {
        DialogItemTemplate item;
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.id = id;
        item.cx = kButtonWidth;
        item.cy = kButtonHeight;
        item.windowClass.text = cls;
        item.title.text = text;
        t.items.push_back(item);
    };
    // The order of these calls is the Tab order within the sheet's own controls.
    add(WC_TABCONTROLW, L"", WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, ID_PSTABCONTROL);
    add(L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
    add(L"Button", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
    // Starts disabled, and is enabled when a page sends PSM_CHANGED.
    if (!(header.dwFlags & PSH_NOAPPLYNOW))
        add(L"Button", L"&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, ID_APPLY_NOW);
    if (header.dwFlags & PSH_HASHELP)
        add(L"Button", L"Help", BS_PUSHBUTTON | WS_TABSTOP, IDHELP);
    return WriteDialogTemplate(t);
}

// PSCB_PRECREATE: the callback may rewrite the template within its room; a
// template that no longer reads whole there is not used.
std::vector<BYTE> PrecreatedTemplate(const PROPSHEETHEADERW& header) {
    std::vector<BYTE> bytes = SheetTemplate(header);
    if (!(header.dwFlags & PSH_USECALLBACK) || !header.pfnCallback)
        return bytes;
    // The callback writes in place and cannot enlarge the buffer, so the zero-filled room behind
    // the template is all it may grow into.
    std::vector<BYTE> writable(bytes.size() + kFontRoom, 0);
    std::memcpy(writable.data(), bytes.data(), bytes.size());
    header.pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(writable.data()));
    DialogTemplate changed;
    if (!ReadDialogTemplate(writable.data(), writable.size(), &changed))
        return bytes;
    // Written out afresh, so the unused room is not carried along.
    return WriteDialogTemplate(changed);
}

Sheet* MakeSheet(const PROPSHEETHEADERW& header) {
    auto* sheet = new Sheet;
    sheet->flags = header.dwFlags;
    sheet->instance = header.hInstance;
    sheet->callback = (header.dwFlags & PSH_USECALLBACK) ? header.pfnCallback : nullptr;
    // With PSH_USEPSTARTPAGE the field holds a page name in place of a number, so it is not read
    // as an index, and the sheet opens on the first page.
    sheet->startPage = (header.dwFlags & PSH_USEPSTARTPAGE) ? 0 : static_cast<int>(header.nStartPage);
    const auto* description = reinterpret_cast<const BYTE*>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        HPROPSHEETPAGE page = nullptr;
        if (header.dwFlags & PSH_PROPSHEETPAGE) {
            const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(description);
            page = CreatePropertySheetPageW(psp);
            // Each description may be longer than the plain structure, so its own dwSize leads to
            // the next one; zero counts as the plain size.
            description += psp->dwSize ? psp->dwSize : sizeof(PROPSHEETPAGEW);
        } else {
            page = header.phpage[i];
        }
        // Null handles are left out, so page indices count only the pages kept.
        if (page)
            sheet->pages.push_back({page});
    }
    return sheet;
}

}  // namespace
}  // namespace platform::dialogs

using namespace platform::dialogs;

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
    if (!constPropSheetPagePointer)
        return nullptr;
    const std::size_t given = constPropSheetPagePointer->dwSize;
    auto* page = new _PSP;
    // A description shorter than the current structure is padded with zeros, so the fields it
    // lacks read as unset. A longer one is kept whole, with the caller's data at its end.
    page->description.assign(std::max(given, sizeof(PROPSHEETPAGEW)), 0);
    std::memcpy(page->description.data(), constPropSheetPagePointer, given ? given : sizeof(PROPSHEETPAGEW));
    // Called after the copy, so the callback sees the stored description that later calls will
    // also pass.
    CallPage(page, PSPCB_ADDREF);
    return page;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage) {
    if (!hPSPage)
        return FALSE;
    CallPage(hPSPage, PSPCB_RELEASE);
    delete hPSPage;
    return TRUE;
}

// Returns the window for a modeless sheet, the result of the modal loop otherwise, and -1 on
// failure.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
    if (!lppsph)
        return -1;
    const PROPSHEETHEADERW& header = *lppsph;
    const bool modeless = (header.dwFlags & PSH_MODELESS) != 0;
    // A modal sheet is owned by the top-level window, even if the caller named a control inside
    // it. A modeless one takes the given window as it is.
    HWND owner = header.hwndParent ? (modeless ? header.hwndParent : GetAncestor(header.hwndParent, GA_ROOT)) : nullptr;
    std::vector<BYTE> bytes = PrecreatedTemplate(header);
    Sheet* sheet = MakeSheet(header);
    std::optional<platform::ModalOwner> modal;
    if (!modeless)
        modal.emplace(owner);
    HWND sheetWnd = CreateFromTemplate(header.hInstance, bytes.data(), bytes.size(), owner, &SheetProc,
                                       reinterpret_cast<LPARAM>(sheet), !modeless);
    // ownedByWindow is still false here, so WM_NCDESTROY has not freed the sheet or its pages, and
    // this is the only place that does.
    if (!sheetWnd) {
        for (Page& page : sheet->pages)
            DestroyPropertySheetPage(page.page);
        delete sheet;
        return -1;
    }
    // From here the window frees the sheet in WM_NCDESTROY, so the pointer must not be used once
    // the window may be gone.
    sheet->ownedByWindow = true;
    if (modeless)
        return reinterpret_cast<INT_PTR>(sheetWnd);
    // Keys go through the sheet's PSM_ISDIALOGMESSAGE, which a subclass may take over.
    return RunModal(sheetWnd, *modal, [sheetWnd](MSG& msg) {
        return SendMessageW(sheetWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != 0;
    });
}
