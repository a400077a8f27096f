// COM as the program uses it: per-thread initialisation, objects made from an
// in-process class table, task memory and BSTR strings.
//
// No class of the system is registered here (there is no task-bar list, so the
// "TaskbarButtonCreated" message never comes); the layer's own areas register
// the classes they provide with RegisterComClass.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/stream.h"
#include "platform/win32/types.h"

using OLECHAR = wchar_t;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

// CoInitializeEx dwCoInit.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// CoCreateInstance dwClsContext.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// IUnknown and IID_IUnknown come with the stream interfaces of win32.
using LPUNKNOWN = IUnknown*;

// S_OK for the thread's first call, S_FALSE for each further one (each wants
// its CoUninitialize), RPC_E_CHANGED_MODE when the thread chose the other model.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
// CoInitializeEx with COINIT_APARTMENTTHREADED, and its end.
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();

// Makes an object of a class in the table. CO_E_NOTINITIALIZED on a thread
// without CoInitializeEx, REGDB_E_CLASSNOTREG for a class that is not there
// (or a context without CLSCTX_INPROC_SERVER), CLASS_E_NOAGGREGATION with an
// outer object, else the class's own result.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// A BSTR points at its characters; its byte length sits in the 4 bytes before
// them and a terminator follows them.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

namespace platform {

// A class of the in-process table: create makes an object and asks it for riid.
using ComClassFactory = HRESULT (*)(REFIID riid, void** ppv);
void RegisterComClass(const CLSID& clsid, ComClassFactory create);

}  // namespace platform
