// Combo boxes (the "ComboBox" class, with its "ComboLBox" list): styles, messages and notifications.
#pragma once

#include "platform/user/messages.h"

// Gives programs the values they need to create a combo box, send it messages and read its
// notifications. Styles go into the window style at creation, CB_ messages go to the combo box,
// and CBN_ codes come back to its parent in the high word of WM_COMMAND's wParam. GetComboBoxInfo
// is the one function and fills COMBOBOXINFO in for the caller. The numbers are part of the
// Windows interface and must not change.
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE and CBS_DROPDOWN together. The low two bits hold one kind, so compare both at
// once instead of testing a single bit.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_LOWERCASE = 0x4000;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_UPPERCASE = 0x2000;

constexpr WORD CBN_SELCHANGE = 1;

constexpr const wchar_t* WC_COMBOBOXW = L"ComboBox";

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;  // wParam -1: the selection field, else the list items
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
constexpr UINT CBM_FIRST = 0x1700;
constexpr UINT CB_SETMINVISIBLE = CBM_FIRST + 1;
constexpr UINT CB_GETMINVISIBLE = CBM_FIRST + 2;

constexpr LRESULT CB_OKAY = 0;
// Indices start at 0, so a negative result can be told from an item.
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

// WM_COMMAND codes.
constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// Flags for COMBOBOXINFO's stateButton, which is STATE_SYSTEM_PRESSED while the list is open and 0
// while it is closed.
constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;

// The caller owns the structure and sets cbSize to its size beforehand; with another value nothing
// is filled in.
struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;    // the selection field, client coordinates
    RECT rcButton;  // the drop-down button
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;  // the edit field of CBS_DROPDOWN; the combo box itself otherwise
    HWND hwndList;  // the drop-down list window ("ComboLBox")
};
using PCOMBOBOXINFO = COMBOBOXINFO*;
using LPCOMBOBOXINFO = COMBOBOXINFO*;

// cbSize must be set.
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);
