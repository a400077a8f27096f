#include "platform/win32/module.h"

#include "platform/win32/utf8.h"

#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The program's module handle: the address of an object of the program, as a
// module handle on Windows is an address inside the module.
const char g_programModule = 0;

HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(const_cast<char*>(&g_programModule)); }

bool ExecutablePath(std::wstring& path) {
    std::vector<char> buffer(1024);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            SetLastErrorFromErrno();
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            path = platform::Utf8ToWide(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr)
        return ProgramModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (module != nullptr && module != ProgramModule()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::wstring path;
    if (!ExecutablePath(path))
        return 0;
    if (path.size() + 1 <= size) {
        std::wmemcpy(fileName, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    if (size > 0) {
        std::wmemcpy(fileName, path.c_str(), size - 1);
        fileName[size - 1] = L'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
