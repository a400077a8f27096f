/*
 * Keeps a table of class factories and creates COM objects from it, with a record of
 * initialisation for each thread. RegisterComClass fills the table; CoCreateInstance looks a class
 * up there, but only on a thread that has more successful initialisations than uninitialisations.
 * The Ole functions share that count with the Co functions, and one mutex guards the table for all
 * threads.
 */
#include "platform/shell/objbase.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// What CoInitializeEx recorded for the calling thread.
struct ThreadApartment {
    int initialisations = 0;
    DWORD model = 0;
};
thread_local ThreadApartment t_apartment;

struct ComClass {
    CLSID clsid;
    platform::ComClassFactory create;
};

std::mutex g_classesMutex;
std::vector<ComClass>& Classes() {
    static auto* classes = new std::vector<ComClass>();  // lives to the end
    return *classes;
}

}  // namespace

namespace platform {

void RegisterComClass(const CLSID& clsid, ComClassFactory create) {
    std::lock_guard lock(g_classesMutex);
    for (ComClass& known : Classes())
        if (known.clsid == clsid) {
            // Replacing the factory keeps the table at one entry per CLSID.
            known.create = create;
            return;
        }
    Classes().push_back(ComClass{clsid, create});
}

}  // namespace platform

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    // The model is binding only while the count is above zero. A refused call is not counted,
    // whereas one answered with S_FALSE is and needs its own CoUninitialize.
    if (t_apartment.initialisations > 0 && t_apartment.model != model)
        return RPC_E_CHANGED_MODE;
    t_apartment.model = model;
    return t_apartment.initialisations++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    if (t_apartment.initialisations > 0)
        --t_apartment.initialisations;
}

HRESULT OleInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (t_apartment.initialisations == 0)
        return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    platform::ComClassFactory create = nullptr;
    {
        // The lock ends before the factory runs, so a factory may itself register or create
        // classes without deadlocking on this mutex.
        std::lock_guard lock(g_classesMutex);
        for (const ComClass& known : Classes())
            if (known.clsid == rclsid)
                create = known.create;
    }
    if (create == nullptr || !(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    return create(riid, ppv);
}

// malloc(0) may return null, which a caller would take for a failure.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb != 0 ? cb : 1); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb != 0 ? cb : 1); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
