// The kernel side of the Windows API as the code above calls it.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/globalmemory.h"
