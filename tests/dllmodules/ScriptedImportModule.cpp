// An import library for the import dialogs' tests with one record whose
// filters the test program makes: the record's factory hands each request to
// the factory the test sets (OrvTestSetFactory) before the manager loads the
// library. Like the other test libraries it links nothing of ours.
#include <memory>

#include "platform/win32/module.h"
#include "services/import/ImportManager.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CImportDllInfo::FilterFactory g_factory = nullptr;

CImportFilter* Forward(const wchar_t* path) { return g_factory ? g_factory(path) : nullptr; }

// Made on the first request and freed with the library.
std::unique_ptr<CImportDllInfo> g_record;

}  // namespace

ORV_EXPORT void OrvTestSetFactory(CImportDllInfo::FilterFactory factory) { g_factory = factory; }

ORV_EXPORT int GetOrvalenImportDllInfo(CDllInfo** info) {
    if (!g_record) {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&g_record), &self);
        g_record = std::make_unique<CImportDllInfo>(self, self, Forward);
    }
    *info = g_record.get();
    return static_cast<int>(CImportDllInfo::kInterfaceMagic);
}
