// Event objects: manual-reset events stay signalled until reset; auto-reset
// events release one wait and reset themselves.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/security.h"

// Creates an unnamed event. Named (cross-process) events do not exist here:
// a name gives NULL with ERROR_NOT_SUPPORTED.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);

BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
