// A small extension library for the module-list tests. Its exports are chosen
// at build time:
//   ORV_SINGLE  0: no single-entry export; 1: answers with the interface
//               number; 2: answers with another number; 3: answers with the
//               interface number but gives no record; 4: throws.
//   ORV_MULTI   how many records the multi-entry export gives (0: no export).
//   ORV_MULTI_THROW  the index at which the multi-entry export throws, if any.
// It notes its loading in the file that ORVALEN_TEST_LOAD_LOG names, and the
// current directory at each call of an export.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "datatypes/DllInfo.h"
#include "platform/win32/module.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

[[maybe_unused]] constexpr int kInterfaceNumber = 0x5A5A1003;  // unused by the builds without a single-entry export

CDllInfo g_records[3];
char g_folderAtCall[4096];
int g_multiCalls = 0;

// Fills the record's module handle from an address of its own, as a library
// does, and notes the current directory.
[[maybe_unused]] CDllInfo* Fill(CDllInfo& record) {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&record), &record.m_module);
    if (::getcwd(g_folderAtCall, sizeof g_folderAtCall) == nullptr)
        g_folderAtCall[0] = '\0';
    return &record;
}

__attribute__((constructor)) void NoteLoading() {
    if (const char* log = std::getenv("ORVALEN_TEST_LOAD_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", ORV_MODULE_NAME);
            std::fclose(file);
        }
    }
}

}  // namespace

ORV_EXPORT const char* OrvTestFolderAtCall() { return g_folderAtCall; }
ORV_EXPORT int OrvTestMultiCalls() { return g_multiCalls; }

#if ORV_SINGLE
ORV_EXPORT int GetOrvTestDllInfo(CDllInfo** info) {
    switch (ORV_SINGLE) {
    case 1:
        *info = Fill(g_records[0]);
        return kInterfaceNumber;
    case 2:
        *info = Fill(g_records[0]);
        return kInterfaceNumber + 1;
    case 3:
        *info = nullptr;
        return kInterfaceNumber;
    default:
        throw std::runtime_error("broken library");
    }
}
#endif

#if ORV_MULTI
ORV_EXPORT int GetOrvTestMultiDllInfo(CDllInfo** info, unsigned int index) {
    ++g_multiCalls;
#ifdef ORV_MULTI_THROW
    if (index == ORV_MULTI_THROW)
        throw std::runtime_error("broken library");
#endif
    if (index >= ORV_MULTI)
        return 0;
    *info = Fill(g_records[index]);
    return kInterfaceNumber;
}
#endif
