// Path functions of the files the program opens: the long form in which the system
// opens any path, and the plain absolute form in which paths are compared
// and shown (the trace registry is keyed by it).
//
// Paths here are POSIX paths: the absolute form comes from the system's
// full-path function, and the long form is that same path, since there are
// no drive letters, share names or length limits to prefix for.
#pragma once

#include <string>

namespace io {

// The absolute form the system opens, 8.3-style short names expanded where
// the file exists; an empty string when the system cannot make it absolute.
std::wstring MakeLongPath(const wchar_t* path);

// The path without a "\\?\" long-path prefix ("\\?\UNC\" becomes "\\").
std::wstring StripLongPathPrefix(const wchar_t* path);

// StripLongPathPrefix of MakeLongPath: the form in which paths are compared
// and shown.
std::wstring NormalizePath(const wchar_t* path);

}  // namespace io
