// Cursors read from a module's cursor resources (RT_GROUP_CURSOR with its
// RT_CURSOR images), next to the standard cursors of the input code.
#pragma once

#include "platform/user/handles.h"

#include <QCursor>

namespace platform::user {

// The module's cursor, or null (ERROR_RESOURCE_NAME_NOT_FOUND) when it has
// none by that name or its image cannot be read. Cursors are shared, as
// LoadCursor's are: loading one again gives the same handle.
HCURSOR LoadResourceCursor(HINSTANCE module, LPCWSTR name);
// The cursor's shape for the desktop (shape may be null); false for handles
// LoadResourceCursor did not make.
bool ResourceCursorShape(HCURSOR cursor, QCursor* shape);

}  // namespace platform::user
