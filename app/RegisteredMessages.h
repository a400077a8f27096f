// The window messages registered by name that the main frame receives.
#pragma once

#include "platform/win32/types.h"

// "ExternalUpdateAllViews": wParam the document, lParam the update hint.
UINT GetExternalUpdateAllViewsMessage();
// "TaskbarButtonCreated": the shell made the task-bar button.
UINT GetTaskbarButtonCreatedMessage();
