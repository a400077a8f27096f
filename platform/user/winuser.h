// The window side of the Windows API as the code above calls it: windows and
// messages, input, painting of windows, scroll bars, monitors and metrics,
// the clipboard, message boxes and the wait that dispatches messages. The
// controls' styles and messages are the controls' own (platform/controls/commctrl.h).
#pragma once

#include "platform/win32/windows.h"

#include "platform/user/clipboard.h"
#include "platform/user/dialogstyles.h"
#include "platform/user/dpi.h"
#include "platform/user/gditypes.h"
#include "platform/user/handles.h"
#include "platform/user/input.h"
#include "platform/user/accelerator.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/menuitem.h"
#include "platform/user/popupmenu.h"
#include "platform/user/messagebox.h"
#include "platform/user/messagequeue.h"
#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/scrollbar.h"
#include "platform/user/wait.h"
#include "platform/user/window.h"
