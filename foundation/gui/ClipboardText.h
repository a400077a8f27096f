// Putting text on the clipboard.
#pragma once

#include "platform/mfc/afx.h"

// Empties the clipboard and, for a non-empty text, puts it there as Unicode
// text with every line feed preceded by a carriage return (one already there
// is not doubled). The clipboard is closed again in every case.
void CopyToClipboard(const CString& text);
