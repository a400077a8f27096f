// Tree views (common control "SysTreeView32"): class name, styles, messages.
#pragma once

#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/win32/types.h"

constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_NOHSCROLL = 0x8000;
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_TRACKSELECT = 0x0200;

constexpr const wchar_t* WC_TREEVIEWW = L"SysTreeView32";

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_SETEXTENDEDSTYLE = TV_FIRST + 44;  // wParam: mask, lParam: styles
constexpr DWORD TVS_EX_DOUBLEBUFFER = 0x0004;
constexpr UINT TVM_GETEXTENDEDSTYLE = TV_FIRST + 45;

// Items are named by handles that stay valid until the item is deleted; a
// deleted item's handle is refused afterwards, never reused.
using HTREEITEM = struct _TREEITEM*;

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIF_INTEGRAL = 0x0080;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;

struct TVITEMW {
    UINT mask;        // TVIF_*: the fields that count
    HTREEITEM hItem;
    UINT state;       // TVIS_*
    UINT stateMask;   // the state bits that count
    LPWSTR pszText;
    int cchTextMax;   // the buffer's size in characters when reading
    int iImage;
    int iSelectedImage;
    int cChildren;    // 1: shows a button even before children exist
    LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;
using TVITEM = TVITEMW;
using LPTVITEM = TVITEMW*;

struct TVITEMEXW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral;
    UINT uStateEx;
    HWND hwnd;
    int iExpandedImage;
    int iReserved;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;       // TVI_ROOT or null: a top-level item
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
    union {
        TVITEMEXW itemex;
        TVITEMW item;
    };
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;
using TVINSERTSTRUCT = TVINSERTSTRUCTW;
using LPTVINSERTSTRUCT = TVINSERTSTRUCTW*;

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
struct TVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
};
using LPTVSORTCB = TVSORTCB*;

struct TVHITTESTINFO {
    POINT pt;     // client coordinates
    UINT flags;   // TVHT_*
    HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// TVM_GETNEXTITEM relations.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;     // lParam: TVINSERTSTRUCTW*; result: the item or null
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;       // lParam: the item; TVI_ROOT or null: all items
constexpr UINT TVM_EXPAND = TV_FIRST + 2;           // wParam: TVE_*, lParam: the item
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;      // wParam: text only; lParam: RECT* holding the item on entry
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;     // wParam: TVGN_*, lParam: the item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;      // wParam: TVGN_CARET or TVGN_FIRSTVISIBLE, lParam: the item
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;         // lParam: TVHITTESTINFO*
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;   // lParam: the item
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;  // wParam: recurse, lParam: TVSORTCB*
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;    // wParam: the item, lParam: state mask
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;        // lParam: TVITEMW* naming the item in hItem
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMW;
constexpr UINT TVM_GETITEM = TVM_GETITEMW;
constexpr UINT TVM_SETITEM = TVM_SETITEMW;

// Notifications (WM_NOTIFY), sent with the wide codes.
constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGEDA = TVN_FIRST - 2;
constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDEDA = TVN_FIRST - 6;
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;  // answer TRUE to keep the old selection
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;  // answer TRUE to keep the item as it is
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGW;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;

// What caused a selection change (NMTREEVIEWW::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;      // TVC_* for selection changes, TVE_* for expansion
    TVITEMW itemOld;  // handle, state and lParam of the item left
    TVITEMW itemNew;  // handle, state and lParam of the item reached
    POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEW = NMTREEVIEWW*;
