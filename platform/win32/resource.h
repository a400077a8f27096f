// Resources of a module (module.h): FindResourceW and friends hand out the
// bytes of a resource in its documented Windows layout (string-table bundles of
// 16 counted UTF-16 strings, DLGTEMPLATEEX dialogs, menus, accelerator tables,
// bitmaps without their file header, icon and cursor groups, VS_VERSIONINFO).
// A null module handle stands for the program.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/language.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// Resource types, with their documented numbers.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)
// The class library's tool-bar resource.
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

// Finds a resource in the module's default language order: language-neutral,
// then US English, then the lowest language there is.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);

// Copies string uID of the module's string table into lpBuffer (at most
// cchBufferMax - 1 characters and a terminator) and returns its length; 0 when
// the table has no such string. With cchBufferMax 0, lpBuffer receives a
// read-only pointer to the string (which is null-terminated here).
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
