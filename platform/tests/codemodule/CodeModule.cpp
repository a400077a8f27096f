// A shared object for the module tests: it finds its own module handle from
// an address of its own, as an extension library does, and counts how often
// it was loaded and unloaded in a file that ORVALEN_TEST_CODE_MODULE_LOG names;
// it also asks for its handle while it loads and unloads.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/module.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_value = 42;

void Note(const char* event) {
    if (const char* log = std::getenv("ORVALEN_TEST_CODE_MODULE_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", event);
            std::fclose(file);
        }
    }
}

// Asking for its own module while it loads or unloads must not hang; the
// handle is not known yet (no longer) then.
void AskForOwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&g_value), &module);
}

__attribute__((constructor)) void OnLoad() {
    AskForOwnModule();
    Note("load");
}
__attribute__((destructor)) void OnUnload() {
    AskForOwnModule();
    Note("unload");
}

}  // namespace

ORV_EXPORT int* OrvTestValue() { return &g_value; }

ORV_EXPORT HMODULE OrvTestOwnModule(DWORD flags) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(flags | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&g_value),
                            &module))
        return nullptr;
    return module;
}
