// File dialog filters: the list of OPENFILENAMEW::lpstrFilter, and the form
// Qt's dialogs take.
#pragma once

#include "platform/commdlg/dialog_answers.h"

#include <QString>

namespace platform::commdlg {

// The pairs of a filter list (name, zero, patterns separated by ';', zero;
// two zeros at the end). A name without patterns ends the list. Null: none.
std::vector<FileFilter> ParseFilterList(LPCWSTR list);

// The glob Qt's dialog gets for a pattern: letters match either case in
// Qt's case-sensitive globs ("*.orv" gives "*.[oO][rR][vV]"), brackets stand
// for themselves, and "*.*" is "*" (every name, with or without a '.').
QString QtGlob(std::wstring_view pattern);

// The Qt name filter of an entry: its name and its patterns' globs in
// parentheses.
QString QtNameFilter(const FileFilter& filter);

}  // namespace platform::commdlg
