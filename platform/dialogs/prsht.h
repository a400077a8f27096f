// Property sheets: a dialog with a tab control over pages (dialogs of their
// own, made when first shown), OK, Cancel and Apply below them; modal
// (PropertySheetW) or modeless (PSH_MODELESS).
#pragma once

#include "platform/dialogs/dialogs.h"

struct _PSP;
using HPROPSHEETPAGE = _PSP*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT(CALLBACK*)(HWND hwnd, UINT uMsg, PROPSHEETPAGEW* ppsp);

struct PROPSHEETPAGEW {
    DWORD dwSize;  // the sheet keeps this many bytes of the description (at least the structure)
    DWORD dwFlags; // PSP_*
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATE pResource;  // PSP_DLGINDIRECT
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;  // PSP_USETITLE: the tab's text, else the template's caption
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;  // PSP_USECALLBACK
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
using PROPSHEETPAGE = PROPSHEETPAGEW;
using LPCPROPSHEETPAGE = LPCPROPSHEETPAGEW;

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USEHICON = 0x0002;
constexpr DWORD PSP_USEICONID = 0x0004;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_RTLREADING = 0x0010;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USEREFPARENT = 0x0040;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr DWORD PSP_PREMATURE = 0x0400;
constexpr DWORD PSP_HIDEHEADER = 0x0800;
constexpr DWORD PSP_USEHEADERTITLE = 0x1000;
constexpr DWORD PSP_USEHEADERSUBTITLE = 0x2000;

// The page callback's messages: PSPCB_CREATE before the page's window is
// made (0 refuses it), PSPCB_RELEASE when the page is destroyed.
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

using PFNPROPSHEETCALLBACK = int(CALLBACK*)(HWND hwnd, UINT uMsg, LPARAM lParam);

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;  // PSH_*
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;  // PSH_PROPSHEETPAGE: nPages descriptions, each dwSize bytes long
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;  // PSH_USECALLBACK
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HANDLE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
using LPPROPSHEETHEADERW = PROPSHEETHEADERW*;
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
using PROPSHEETHEADER = PROPSHEETHEADERW;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_USEICONID = 0x0004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_WIZARDHASFINISH = 0x0010;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;
constexpr DWORD PSH_RTLREADING = 0x0800;
constexpr DWORD PSH_WIZARDCONTEXTHELP = 0x1000;

// The sheet callback's messages. PSCB_PRECREATE: lParam is the sheet's own
// template (DLGTEMPLATE or DLGTEMPLATEEX), writable, with room behind it for
// a font of the longest face name (LF_FACESIZE characters); what the callback
// leaves there is read back within that room, and a template that does not
// read whole is ignored. PSCB_INITIALIZED: the sheet and its first page exist.
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY; the answer goes
// in DWLP_MSGRESULT, or is the class library page's result).
constexpr UINT PSN_FIRST = static_cast<UINT>(0U - 200U);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;     // answer -1 keeps the page from showing
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;    // answer TRUE keeps the page (its data is invalid)
constexpr UINT PSN_APPLY = PSN_FIRST - 2;         // answer PSNRET_*; lParam TRUE when the sheet closes
constexpr UINT PSN_RESET = PSN_FIRST - 3;         // the sheet is cancelled
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;   // answer TRUE keeps the sheet open
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;              // the page is shown again
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2; // the current page stays

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// Messages to the sheet.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;         // wParam: index, lParam: page (used when given)
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;        // wParam: index, lParam: page (used when given)
constexpr UINT PSM_ADDPAGE = WM_USER + 103;           // lParam: HPROPSHEETPAGE, which the sheet then owns
constexpr UINT PSM_CHANGED = WM_USER + 104;           // wParam: the page window: Apply is enabled
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;     // sent on to the pages until one answers non-zero
constexpr UINT PSM_UNCHANGED = WM_USER + 109;         // wParam: the page window
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;       // wParam: PSBTN_*
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;   // lParam: MSG*; Ctrl+Tab and Ctrl+Page Up/Down change the page
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;// null once a modeless sheet has been closed
constexpr UINT PSM_SETTITLEW = WM_USER + 120;         // wParam: PSH_PROPTITLE, lParam: the caption
constexpr UINT PSM_INDEXTOHWND = WM_USER + 129;
constexpr UINT PSM_HWNDTOINDEX = WM_USER + 130;
constexpr UINT PSM_PAGETOINDEX = WM_USER + 131;
constexpr UINT PSM_INDEXTOPAGE = WM_USER + 132;
constexpr UINT PSM_GETRESULT = WM_USER + 135;
constexpr UINT PSM_SETTITLE = PSM_SETTITLEW;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// The sheet's own controls.
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_PSTABCONTROL = 0x3020;

// A page description made into a page; the sheet it is added to destroys it.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);
// Modal: as DialogBox does (owner disabled, answered where nobody can),
// returns 1 after OK, 0 after Cancel, -1 when the sheet could not be made.
// PSH_MODELESS: returns the sheet's window.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph);

inline HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGEW p) { return CreatePropertySheetPageW(p); }
inline INT_PTR PropertySheet(LPCPROPSHEETHEADERW h) { return PropertySheetW(h); }
