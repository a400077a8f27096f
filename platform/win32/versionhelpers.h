// Tests of the Windows version. The layer offers what Windows 10 offers (the
// optional interfaces are present), so it answers as Windows 10 does.
#pragma once

#include "platform/win32/types.h"

inline BOOL IsWindows8OrGreater() { return TRUE; }
