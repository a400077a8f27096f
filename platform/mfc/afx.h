// The class library's non-window classes as the code above calls them.
#pragma once

#include "platform/win32/windows.h"
#include "platform/mfc/resource_handle.h"
#include "platform/mfc/registry_profile.h"
