// The class library's non-window classes as the code above calls them.
#pragma once

#include "platform/win32/windows.h"
#include "platform/mfc/object.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/position.h"
#include "platform/mfc/list.h"
#include "platform/mfc/array.h"
#include "platform/mfc/map.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/file.h"
#include "platform/mfc/stdiofile.h"
#include "platform/mfc/criticalsection.h"
#include "platform/mfc/resource_handle.h"
#include "platform/mfc/registry_profile.h"
#include "platform/mfc/time.h"
#include "platform/mfc/appname.h"
