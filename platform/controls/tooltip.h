// Tool tips ("tooltips_class32"): a pop-up that shows a tool's text after the
// mouse has rested over the tool, fed with the mouse messages of the tools'
// windows (TTM_RELAYEVENT, or TTF_SUBCLASS).
#pragma once

#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"

constexpr const wchar_t* TOOLTIPS_CLASSW = L"tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also while the tools' window is inactive
constexpr DWORD TTS_NOPREFIX = 0x02;   // '&' shows as itself
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;  // uId is the tool's window; the tool is its client area
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_DI_SETITEM = 0x8000;

// The text is asked for with TTN_GETDISPINFO when the tip shows.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;      // the window that holds the tool
    UINT_PTR uId;   // an id, or the tool's window with TTF_IDISHWND
    RECT rect;      // the tool in hwnd's client coordinates
    HINSTANCE hinst;
    LPWSTR lpszText;  // text, a string id (MAKEINTRESOURCE) or LPSTR_TEXTCALLBACKW
    LPARAM lParam;
    void* lpReserved;
};
using LPTOOLINFOW = TOOLINFOW*;
using TTTOOLINFOW = TOOLINFOW;
using LPTTTOOLINFOW = TOOLINFOW*;
using TOOLINFO = TOOLINFOW;
using LPTOOLINFO = TOOLINFOW*;
constexpr UINT TTTOOLINFOW_V1_SIZE = offsetof(TOOLINFOW, lParam);

struct TTHITTESTINFOW {
    HWND hwnd;
    POINT pt;
    TOOLINFOW ti;
};
using LPTTHITTESTINFOW = TTHITTESTINFOW*;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;  // wParam: active
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;  // wParam: TTDT_*, lParam: ms (-1: the default)
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;    // lParam: MSG*
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;  // lParam: pixels, -1: no limit; result: the old width
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_HITTESTW = WM_USER + 55;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;  // wParam: buffer size in characters; lParam: TOOLINFOW* whose lpszText receives it
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLW;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLW;
constexpr UINT TTM_NEWTOOLRECT = TTM_NEWTOOLRECTW;
constexpr UINT TTM_GETTOOLINFO = TTM_GETTOOLINFOW;
constexpr UINT TTM_SETTOOLINFO = TTM_SETTOOLINFOW;
constexpr UINT TTM_HITTEST = TTM_HITTESTW;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTW;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTW;
constexpr UINT TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLW;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// WM_NOTIFY codes, sent to the tool's window.
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOW;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTW;

// TTN_GETDISPINFO: the receiver points lpszText at its text, fills szText,
// or gives a string id in lpszText with hinst.
struct NMTTDISPINFOW {
    NMHDR hdr;  // idFrom: the tool's uId
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
using NMTTDISPINFO = NMTTDISPINFOW;
using TOOLTIPTEXTW = NMTTDISPINFOW;
using TOOLTIPTEXT = NMTTDISPINFOW;
using LPTOOLTIPTEXT = NMTTDISPINFOW*;
