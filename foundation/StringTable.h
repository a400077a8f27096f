// The texts of the program's string table, by id, from the resource module in
// use (a loaded language module supplies its own).
#pragma once

#include <string>

#include "platform/mfc/afx.h"

// The string-table text of id; empty when there is none.
CString LoadText(UINT id);
// The same text as a standard wide string.
std::wstring LoadWString(UINT id);
