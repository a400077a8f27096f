// Texts of the flag list's cells that do not need the list itself.
#pragma once

#include <string>

#include "platform/mfc/afx.h"

// The first line of a description as the Description column shows it:
// without leading white space, and without the trailing white space of its
// first line, followed by "..." when a later line holds more than blanks.
CString DescriptionLine(const std::wstring& description);
