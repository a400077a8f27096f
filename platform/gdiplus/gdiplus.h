// GDI+ as the code above calls it: the flat interface, its types, and the
// streams images are read from.
#pragma once

#include "platform/gdiplus/flat.h"
#include "platform/gdiplus/types.h"
#include "platform/win32/stream.h"
