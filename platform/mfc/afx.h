// The class library's non-window classes as the code above calls them.
#pragma once

#include "platform/win32/windows.h"
