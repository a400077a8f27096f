// The shell's task-bar list interface, as code that drives a task-bar button
// names it. No class provides it here: CoCreateInstance(CLSID_TaskbarList)
// fails with REGDB_E_CLASSNOTREG, and the "TaskbarButtonCreated" message never
// comes.
#pragma once

#include "platform/shell/objbase.h"
#include "platform/user/handles.h"

// {56FDF344-FD6D-11d0-958A-006097C9A090}
inline constexpr CLSID CLSID_TaskbarList = {0x56FDF344, 0xFD6D, 0x11d0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
// {EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}
inline constexpr IID IID_ITaskbarList3 = {0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

enum TBPFLAG { TBPF_NOPROGRESS = 0, TBPF_INDETERMINATE = 0x1, TBPF_NORMAL = 0x2, TBPF_ERROR = 0x4, TBPF_PAUSED = 0x8 };

// The two calls the program makes; the interface's other methods are not
// declared.
struct ITaskbarList3 : IUnknown {
    virtual HRESULT SetProgressValue(HWND hwnd, ULONGLONG ullCompleted, ULONGLONG ullTotal) = 0;
    virtual HRESULT SetProgressState(HWND hwnd, TBPFLAG tbpFlags) = 0;

protected:
    ~ITaskbarList3() = default;
};
