// The class library's window side as the code above calls it: CWnd and
// message maps, command routing and update handlers, threads and the
// application, device contexts and drawing objects, with the window layer
// and GDI beneath.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/user/winuser.h"

#include "platform/afxwin/cmdtarget.h"
#include "platform/afxwin/commonctrls.h"
#include "platform/afxwin/controlbar.h"
#include "platform/afxwin/controls.h"
#include "platform/afxwin/dc.h"
#include "platform/afxwin/dialog.h"
#include "platform/afxwin/docking.h"
#include "platform/afxwin/docview.h"
#include "platform/afxwin/frame.h"
#include "platform/afxwin/gdiobject.h"
#include "platform/afxwin/headerctrl.h"
#include "platform/afxwin/image.h"
#include "platform/afxwin/imagelist.h"
#include "platform/afxwin/listctrl.h"
#include "platform/afxwin/menu.h"
#include "platform/afxwin/msgmap.h"
#include "platform/afxwin/propertysheet.h"
#include "platform/afxwin/statusbar.h"
#include "platform/afxwin/tabctrl.h"
#include "platform/afxwin/threadstate.h"
#include "platform/afxwin/toolbar.h"
#include "platform/afxwin/treectrl.h"
#include "platform/afxwin/winthread.h"
#include "platform/afxwin/wnd.h"
