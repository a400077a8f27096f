// The read-only rich-text view: a page of HTML (Qt's rich-text subset, no
// script) drawn in the interface font with a vertical scroll bar. It never
// reads files or the network, not even for pictures. A click on a link is
// not followed here: the parent hears of it (RTVN_LINKCLICK) and decides.
// The right button is swallowed (no context menu); Escape and Tab are left
// to the dialog.
#pragma once

#include "platform/user/messages.h"
#include "platform/user/winuser.h"

constexpr const wchar_t* RICHTEXTVIEW_CLASSW = L"OrvRichTextView";

constexpr UINT RTVM_SETHTML = WM_USER + 1;         // lParam: const wchar_t* page; back to its top
constexpr UINT RTVM_SCROLLTOANCHOR = WM_USER + 2;  // lParam: const wchar_t* name; TRUE when the page has it
// wParam: const wchar_t* href; lParam: RECT* set to the link's stretch on its first line, in
// client coordinates. TRUE when the page has such a link.
constexpr UINT RTVM_FINDLINK = WM_USER + 3;

// WM_NOTIFY to the parent when a link was clicked (pressed and released on it).
constexpr UINT RTVN_LINKCLICK = 0U - 3100U;
struct NMRICHTEXTLINK {
    NMHDR hdr;
    const wchar_t* href;  // as the page writes it
};
