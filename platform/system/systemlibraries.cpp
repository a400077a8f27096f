#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/system/testing.h"
#include "platform/win32/windows.h"

namespace {

// Through void (*)(), the function type that stands for any other.
template <class Function>
FARPROC Proc(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

using ExportTable = std::map<std::string, FARPROC>;

// Every system library the layer offers, by its lower-case file name, with
// the functions the program looks up in it.
const std::map<std::wstring, ExportTable>& Libraries() {
    static const std::map<std::wstring, ExportTable> libraries = {
        {L"kernel32.dll", {{"GetSystemTimePreciseAsFileTime", Proc(&GetSystemTimePreciseAsFileTime)}}},
    };
    return libraries;
}

std::mutex g_hiddenMutex;
std::set<std::pair<std::wstring, std::string>> g_hidden;  // an empty function hides the library

bool IsHidden(const std::wstring& library, const std::string& function) {
    std::lock_guard lock(g_hiddenMutex);
    return g_hidden.count({library, {}}) || (!function.empty() && g_hidden.count({library, function}));
}

// Lower case, with ".dll" when the name has no extension.
std::wstring NormalisedName(std::wstring name) {
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    const std::size_t slash = name.find_last_of(L'/');
    if (name.find(L'.', slash == std::wstring::npos ? 0 : slash + 1) == std::wstring::npos)
        name += L".dll";
    return name;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring name = NormalisedName(lpLibFileName);
    if (Libraries().count(name)) {
        if (IsHidden(name, {})) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return platform::SystemLibraryHandle(name);
    }
    return LoadLibraryExW(lpLibFileName, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    const std::wstring name = platform::SystemLibraryName(hModule);
    const auto library = Libraries().find(name);
    if (library == Libraries().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto function = lpProcName ? library->second.find(lpProcName) : library->second.end();
    if (function == library->second.end() || IsHidden(name, function->first)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return function->second;
}

namespace platform::testing {

HiddenSystemExport::HiddenSystemExport(std::wstring library, std::string function)
    : m_library(NormalisedName(std::move(library))), m_function(std::move(function)) {
    std::lock_guard lock(g_hiddenMutex);
    g_hidden.insert({m_library, m_function});
}

HiddenSystemExport::~HiddenSystemExport() {
    std::lock_guard lock(g_hiddenMutex);
    g_hidden.erase({m_library, m_function});
}

}  // namespace platform::testing
