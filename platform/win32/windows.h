// The kernel side of the Windows API as the code above calls it.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/codepage.h"
#include "platform/win32/crt_format.h"
#include "platform/win32/crt_numbers.h"
#include "platform/win32/crt_time.h"
#include "platform/win32/rect.h"
