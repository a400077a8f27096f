// The clipboard, on the desktop's clipboard. Text is CF_UNICODETEXT: a
// global memory block holding wide (wchar_t) characters and a terminating 0.
#pragma once

#include "platform/user/handles.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;

// One opener at a time across the process's threads.
BOOL OpenClipboard(HWND hWndNewOwner);
// Publishes what was set while open.
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of the block. Only CF_UNICODETEXT is kept.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The block stays the clipboard's; it is valid until the clipboard closes.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
