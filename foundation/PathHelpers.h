// Path splitting, joining and resolving on path text, without touching the file
// system unless a function says so. Paths are native POSIX paths: '/' is the
// only separator (Windows also takes '\' and ':'), there are no drives, UNC
// names or long-path prefixes, and an absolute path starts at the root '/'.
#pragma once

#include <vector>

#include "platform/mfc/afx.h"

// The index just after the last '/'; 0 when there is none.
int FindPathFileNameIndex(LPCWSTR path);
// The file name: a pointer into path at FindPathFileNameIndex.
LPCWSTR FindPathFileName(LPCWSTR path);
// The index of the last '.' after the last '/'; -1 when there is none.
int FindPathExtensionIndex(LPCWSTR path);
// A pointer to that '.', or to the empty text at the end of path.
LPCWSTR FindPathExtension(LPCWSTR path);
// A copy of path without its extension (from its '.').
CString RemovePathExtension(LPCWSTR path);
// The part before the file name, its '/' included; "" without a '/'.
CString GetPathFolder(LPCWSTR path);
// Cuts path after its last '/' (empty when it has none).
void RemovePathFileName(CString& path);
// Appends '/' unless path ends with one; an empty path becomes "/".
void AppendPathSeparator(CString& path);
// False when path starts with '/'; true otherwise, also for an empty path.
bool IsRelativePath(LPCWSTR path);
// The long-path prefix "\\?\" is Windows syntax: a native path has no such
// prefix, so these leave the path as it is.
void StripLongPathPrefix(CString& path);
CString WithoutLongPathPrefix(CString path);

// The components of path. Empty components are dropped; an absolute path's
// first component is the root "/" (where a Windows path keeps its drive "C:"),
// so that joining the components gives the path back: "/a//b/" gives "/", "a"
// and "b".
std::vector<CString> SplitPath(LPCWSTR path);
// The components joined with '/': before each one a '/' unless the text so far
// is empty or already ends with '/'.
CString JoinPath(const std::vector<CString>& components);
// The path with "." dropped and each ".." removing the component before it.
// ".." never climbs above the root ("/a/../../b" gives "/b"); surplus ".." of a
// relative path are dropped (".." gives ""). A '/' at the end of path stays.
CString CanonicalizePath(LPCWSTR path);
// A path given relative to the folder of the file base, made absolute and
// canonicalised (an absolute path stays as it is). When no file exists there,
// the folder of base plus the path's file name.
CString ResolveRelativePath(CString base, LPCWSTR path);

// The folder of path as the shell removes the file name, canonicalised as
// CanonicalizePath does, whatever its length, without a trailing '/' (the root
// stays "/").
CString GetParentFolder(LPCWSTR path);
// The longest path the system takes, in characters with the terminating zero:
// the room for a path that must never be cut.
constexpr DWORD kLongestPath = 32768;

// The folder of a module's file (null: the program).
CString GetModuleFolder(HINSTANCE module);
// The whole path of a module's file (null: the program); empty when the module
// has none.
CString GetModuleFilePath(HINSTANCE module);
// The system's temporary folder, whole, as the system gives it (ending in
// '/'); empty when the system names none.
CString GetTempFolder();
// The user's own temporary folder (ending in '/'), which nobody else may
// enter, whatever TMPDIR names; empty when there is none.
CString GetPrivateTempFolder();
