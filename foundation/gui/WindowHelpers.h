// Small helpers over windows and dialog controls.
#pragma once

#include "platform/afxwin/afxwin.h"

// The window's class name (at most 255 characters); empty for null or for a
// window that is gone.
CString GetWindowClassName(CWnd* window);

// Enables or disables each child of parent whose control id is one of the
// count ids; ids without a child are skipped. Nothing for a null parent or ids.
void EnableDlgItems(CWnd* parent, const UINT* ids, int count, bool enable);

// Shows or hides the elevation shield on a button. False, without sending
// anything, for a null button or one without a window; true once sent.
bool SetButtonShield(CWnd* button, bool show);
