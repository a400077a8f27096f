// Copying a registry key's values and sub-keys into another key.
#pragma once

#include "platform/mfc/afx.h"

// Copies every value (name, type and data) and every sub-key, recursively,
// from source into destination. Stops at the first failing registry call,
// at any depth, and returns its error; what was copied so far stays.
// ERROR_SUCCESS when all was copied.
LSTATUS CopyRegistryKey(HKEY destination, HKEY source);
