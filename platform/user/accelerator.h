// Keyboard accelerators: tables of keys and the commands they send, made
// from entries or from a module's accelerator resource, and the translation
// of a key message into WM_COMMAND (or WM_SYSCOMMAND for a system-menu item).
#pragma once

#include "platform/user/handles.h"
#include "platform/user/messagequeue.h"
#include "platform/win32/types.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// Copies at most cAccelEntries entries; with a null lpAccelDst, the count.
int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A table from the module's accelerator resource (null module: the program).
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);

// A WM_KEYDOWN/WM_SYSKEYDOWN (virtual-key entries) or WM_CHAR/WM_SYSCHAR
// (character entries) that matches an entry with exactly its Shift, Ctrl and
// Alt state sends the entry's command to hWnd and answers TRUE. When the
// command is an item of hWnd's menu, WM_INITMENU and WM_INITMENUPOPUP come
// first, and a disabled or grayed item sends nothing (the key is still taken).
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

inline HACCEL CreateAcceleratorTable(LPACCEL a, int n) { return CreateAcceleratorTableW(a, n); }
inline HACCEL LoadAccelerators(HINSTANCE h, LPCWSTR name) { return LoadAcceleratorsW(h, name); }
inline int TranslateAccelerator(HWND h, HACCEL a, LPMSG m) { return TranslateAcceleratorW(h, a, m); }
inline int CopyAcceleratorTable(HACCEL a, LPACCEL d, int n) { return CopyAcceleratorTableW(a, d, n); }
