// The shell's folders and item lists: the user's documents folder, and showing
// files in the file manager.
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/types.h"

// CSIDL values of SHGetSpecialFolderPathW.
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The documents folder (CSIDL_PERSONAL) is the desktop's XDG documents folder
// ($XDG_CONFIG_HOME/user-dirs.dirs, XDG_DOCUMENTS_DIR); the user's data
// folder (CSIDL_LOCAL_APPDATA) is $XDG_DATA_HOME, else ~/.local/share. FALSE
// when it is not set, is disabled (a documents folder set to the home
// folder), does not exist and neither fCreate nor CSIDL_FLAG_CREATE asks to
// make it, or does not fit MAX_PATH characters. Other folders are not known.
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

// An item list. Here every list holds one item: the absolute path of a file or
// folder, as UTF-8 bytes in abID, then the terminating empty item.
#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;  // bytes of this item, cb included
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const PCUITEMID_CHILD*;
using SFGAOF = ULONG;
struct IBindCtx;

// The item of an existing file or folder (relative names taken in the current
// folder); null when there is none. Free it with ILFree (or CoTaskMemFree).
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath);
void ILFree(PIDLIST_ABSOLUTE pidl);
// As ILCreateFromPathW, with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a
// missing file. The bind context and attributes are not used (*psfgaoOut = 0).
HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx* pbc, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn,
                           SFGAOF* psfgaoOut);
// The path of an item, in a buffer of MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
// Options of SHGetPathFromIDListEx: only the default (the file-system path).
using GPFIDL_FLAGS = int;
constexpr GPFIDL_FLAGS GPFIDL_DEFAULT = 0;
// The path of an item in a buffer of cchPath characters, the terminating zero
// included; FALSE (and an empty text) when it does not fit.
BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath, DWORD cchPath, GPFIDL_FLAGS uOpts);

// Shows the items in the file manager: the items themselves (or the folder
// when cidl is 0) through the desktop's org.freedesktop.FileManager1
// ShowItems on the session bus; when no file manager answers there, the
// folder is opened with xdg-open. E_INVALIDARG for a null folder.
HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE pidlFolder, UINT cidl, PCUITEMID_CHILD_ARRAY apidl,
                                   DWORD dwFlags);

inline BOOL SHGetSpecialFolderPath(HWND h, LPWSTR p, int c, BOOL f) { return SHGetSpecialFolderPathW(h, p, c, f); }
inline PIDLIST_ABSOLUTE ILCreateFromPath(LPCWSTR p) { return ILCreateFromPathW(p); }
inline BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE p, LPWSTR s) { return SHGetPathFromIDListW(p, s); }
