// Files, numbered names and fields of string-table texts, as dialogs show them.
#pragma once

#include "platform/mfc/afx.h"

// True when path is not empty, names an existing file (not a folder) and that
// file is read-only (no owner write permission).
bool IsFileReadOnly(LPCWSTR path);

// Numbers a name: "Signal" and "Signal (2)" become "Signal (n)". The name is
// trimmed and a last "(digits)" at its end is replaced; "Signal ()" keeps its
// brackets and becomes "Signal () (n)".
void SetNumberSuffix(CString& name, int n);
// The name a file takes at the n-th try (from 1): stem and extension, then
// numbered before the extension from 2 on: "run - Backup.ovtrace",
// "run - Backup (2).ovtrace".
CString NumberedFileName(LPCWSTR stem, LPCWSTR extension, int n);

// Field number index (from 0) of the string-table text with that id, split at
// ',' with each field trimmed; empty when there is no such field or text.
CString LoadStringField(UINT stringId, int index);
