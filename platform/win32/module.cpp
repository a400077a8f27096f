#include "platform/win32/module.h"

#include "platform/win32/codefile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cwchar>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/win32/resource.h"
#include "platform/win32/internal/resource_image.h"
#include "platform/win32/systemtime.h"
#include "platform/win32/utf8.h"

// The program's resource image, linked in from the generated source of the
// program's resource scripts. Weak, so that programs without resources link.
extern "C" {
extern const unsigned char orv_program_resources[] __attribute__((weak));
extern const std::size_t orv_program_resources_size __attribute__((weak));
}

using platform::SystemExport;

// A module: the program, a resource module file mapped read-only, or a
// system library of the layer with its exports.
struct HINSTANCE__ {
    std::filesystem::path path;
    std::vector<SystemExport> exports;  // system libraries only
    platform::ResourceImage image;
    bool hasImage = false;
    void* mapping = nullptr;
    std::size_t mappingSize = 0;
    void* library = nullptr;            // extension libraries: the dlopen handle
    const struct link_map* linkMap = nullptr;  // and its place among the loaded objects
    int descriptor = -1;  // and the file it was loaded from, open while it is loaded
    bool pinned = false;
    int references = 0;
};

namespace {

namespace fs = std::filesystem;

std::mutex g_modulesMutex;
std::map<fs::path, HMODULE> g_loaded;  // by canonical path
// Extension libraries, by canonical path. Never destroyed: a pinned library
// stays loaded until the process ends.
std::map<fs::path, HMODULE>& g_libraries = *new std::map<fs::path, HMODULE>;
std::set<HMODULE> g_handles;

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

HINSTANCE__& Program() {
    static HINSTANCE__* const program = [] {
        auto* module = new HINSTANCE__;  // lives as long as the process
        module->path = ExecutablePath();
        if (&orv_program_resources_size != nullptr && orv_program_resources != nullptr)
            module->hasImage = module->image.Parse(orv_program_resources, orv_program_resources_size);
        return module;
    }();
    return *program;
}

fs::path Canonical(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical;
}

// The file a module name stands for, or an empty path when there is none.
fs::path FindModuleFile(const fs::path& name) {
    std::error_code error;
    if (name.native().find('/') != std::string::npos)
        return fs::is_regular_file(name, error) ? Canonical(name) : fs::path();
    for (const fs::path& folder : {Program().path.parent_path(), fs::current_path(error)}) {
        fs::path candidate = folder / name;
        if (!folder.empty() && fs::is_regular_file(candidate, error))
            return Canonical(candidate);
    }
    return {};
}

// Maps and parses a resource module file; null with the last error set on failure.
HMODULE MapModule(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        platform::SetLastErrorFromErrno();
        return nullptr;
    }
    struct stat info {};
    void* mapping = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        mapping = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapping == MAP_FAILED) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto* module = new HINSTANCE__;
    module->path = file;
    module->mapping = mapping;
    module->mappingSize = static_cast<std::size_t>(info.st_size);
    module->hasImage = module->image.Parse(static_cast<const BYTE*>(mapping), module->mappingSize);
    if (!module->hasImage) {
        ::munmap(mapping, module->mappingSize);
        delete module;
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return module;
}

// Opens a file that may hold code: never blocking (a FIFO could hold the
// open up), and only a regular file. The descriptor and its status, or -1.
int OpenCodeFile(const fs::path& file, struct stat& info) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// The name through which the loader opens exactly the file of a descriptor,
// whatever its path names by now.
std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// After the library of a descriptor was closed: the loader keeps a library
// by the name it was opened through, and would hand it out again for that
// name, so the descriptor (and with it the name) stays taken while the
// library is still loaded (another library of the process needs it).
void ReleaseCodeDescriptor(int fd) {
    if (fd < 0)
        return;
    if (void* still = ::dlopen(DescriptorName(fd).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(still);
        return;  // the descriptor stays open for the rest of the process
    }
    ::close(fd);
}

// Loads a shared object as code from an open file; file is its path, the
// module's name. Takes the descriptor. Null with the last error set on
// failure. The library's constructors run outside g_modulesMutex, so that
// they may call the module functions themselves.
HMODULE LoadCodeModule(const fs::path& file, int fd) {
    {
        std::lock_guard lock(g_modulesMutex);
        if (auto found = g_libraries.find(file); found != g_libraries.end()) {
            ++found->second->references;
            ::close(fd);
            return found->second;
        }
    }
    void* library = ::dlopen(DescriptorName(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
    struct link_map* linkMap = nullptr;
    if (library && ::dlinfo(library, RTLD_DI_LINKMAP, &linkMap) != 0)
        linkMap = nullptr;
    if (!library || !linkMap) {
        if (library)
            ::dlclose(library);
        ReleaseCodeDescriptor(fd);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::unique_lock lock(g_modulesMutex);
    if (auto found = g_libraries.find(file); found != g_libraries.end()) {
        // Another thread loaded it meanwhile: keep its handle.
        ++found->second->references;
        lock.unlock();
        ::dlclose(library);
        ReleaseCodeDescriptor(fd);
        return found->second;
    }
    auto* module = new HINSTANCE__;
    module->path = file;
    module->library = library;
    module->linkMap = linkMap;
    module->descriptor = fd;
    module->references = 1;
    g_libraries[file] = module;
    g_handles.insert(module);
    return module;
}

// The loaded object (the program or a shared object) that holds an address, or null.
const struct link_map* LinkMapAt(const void* address) {
    Dl_info info{};
    struct link_map* linkMap = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&linkMap), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return linkMap;
}

// The loaded extension library that holds an address, or null. The caller
// holds g_modulesMutex.
HMODULE FindCodeModule(const void* address) {
    const struct link_map* linkMap = LinkMapAt(address);
    if (!linkMap)
        return nullptr;
    for (const auto& [path, module] : g_libraries)
        if (module->linkMap == linkMap)
            return module;
    return nullptr;
}

// Whether an address lies in the program's own image.
bool IsInProgram(const void* address) {
    const struct link_map* linkMap = LinkMapAt(address);
    if (!linkMap)
        return false;
    void* self = ::dlopen(nullptr, RTLD_NOW);
    struct link_map* programMap = nullptr;
    bool inProgram = self && ::dlinfo(self, RTLD_DI_LINKMAP, &programMap) == 0 && programMap == linkMap;
    if (self)
        ::dlclose(self);
    return inProgram;
}

// The system libraries of the layer; they live as long as the process. The
// kernel's are here; the areas above register theirs when the program starts
// (platform/system), before any lookup.
std::vector<HMODULE>& SystemLibraries() {
    static std::vector<HMODULE>* const libraries = [] {
        auto* kernel32 = new HINSTANCE__;
        kernel32->path = "kernel32";
        kernel32->exports = {
            {"GetSystemTimePreciseAsFileTime", reinterpret_cast<FARPROC>(&GetSystemTimePreciseAsFileTime)},
        };
        return new std::vector<HMODULE>{kernel32};
    }();
    return *libraries;
}

bool IsSystemLibrary(HMODULE module) {
    const std::vector<HMODULE>& libraries = SystemLibraries();
    return std::find(libraries.begin(), libraries.end(), module) != libraries.end();
}

// Lower case, without ".dll".
std::string SystemLibraryKey(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

HMODULE FindSystemLibraryByKey(const std::string& key) {
    for (HMODULE library : SystemLibraries())
        if (library->path == key)
            return library;
    return nullptr;
}

// What tests hide: (library key, function); an empty function hides the library.
std::mutex g_hiddenMutex;
std::set<std::pair<std::string, std::string>>& Hidden() {
    static auto* const hidden = new std::set<std::pair<std::string, std::string>>;
    return *hidden;
}

bool IsHidden(const std::string& key, const std::string& function) {
    std::lock_guard lock(g_hiddenMutex);
    return Hidden().count({key, std::string()}) || (!function.empty() && Hidden().count({key, function}));
}

// A system library by its name, without case and with or without ".dll".
HMODULE FindSystemLibrary(const std::wstring& fileName) {
    const std::string key = SystemLibraryKey(platform::WideToUtf8(fileName));
    HMODULE library = FindSystemLibraryByKey(key);
    return library && !IsHidden(key, {}) ? library : nullptr;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    HINSTANCE__& program = Program();
    if (lpModuleName == nullptr)
        return &program;
    fs::path name(platform::WideToNative(lpModuleName));
    if (name == program.path || name == program.path.filename())
        return &program;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    if (lpLibFileName == nullptr || *lpLibFileName == L'\0' || hFile != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    fs::path file = FindModuleFile(platform::WideToNative(lpLibFileName));
    if (file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HINSTANCE__& program = Program();
    if (file == Canonical(program.path))
        return &program;
    constexpr DWORD kAsData =
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
    if (!(dwFlags & kAsData)) {
        // Code is loaded only from a path, so that no search can find another file.
        if (std::wcschr(lpLibFileName, L'/') == nullptr) {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        struct stat info {};
        int fd = OpenCodeFile(file, info);
        if (fd < 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return LoadCodeModule(file, fd);
    }
    std::lock_guard lock(g_modulesMutex);
    if (auto found = g_loaded.find(file); found != g_loaded.end()) {
        ++found->second->references;
        return found->second;
    }
    HMODULE module = MapModule(file);
    if (module) {
        module->references = 1;
        g_loaded[file] = module;
        g_handles.insert(module);
    }
    return module;
}

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
    if (phModule == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phModule = nullptr;
    if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        // Named modules are the program's, which keeps no count.
        *phModule = GetModuleHandleW(lpModuleName);
        return *phModule != nullptr;
    }
    if (IsInProgram(lpModuleName)) {
        *phModule = &Program();
        return TRUE;
    }
    std::lock_guard lock(g_modulesMutex);
    HMODULE module = FindCodeModule(lpModuleName);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
        module->pinned = true;
    else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
        ++module->references;
    *phModule = module;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::wstring path;
    if (hModule == nullptr || hModule == &Program()) {
        path = platform::ProgramFilePath();
    } else {
        std::lock_guard lock(g_modulesMutex);
        // Extension libraries and resource modules loaded as data answer with
        // the file they came from (Windows gives none for the latter; the
        // description of a plug-in names its language module by it).
        if (g_handles.count(hModule) == 0) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = platform::NativeToWide(hModule->path.string());
    }
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (path.size() + 1 <= nSize) {
        std::wmemcpy(lpFilename, path.c_str(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    if (nSize > 0) {
        std::wmemcpy(lpFilename, path.c_str(), nSize - 1);
        lpFilename[nSize - 1] = L'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (lpLibFileName != nullptr) {
        if (HMODULE system = FindSystemLibrary(lpLibFileName))
            return system;
    }
    return LoadLibraryExW(lpLibFileName, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    bool known = hModule == nullptr || hModule == &Program() || IsSystemLibrary(hModule);
    if (!known) {
        std::lock_guard lock(g_modulesMutex);
        known = g_handles.count(hModule) != 0;
    }
    if (!known) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (hModule != nullptr && lpProcName != nullptr && !IS_INTRESOURCE(lpProcName)) {
        if (hModule->library) {
            if (void* symbol = ::dlsym(hModule->library, lpProcName))
                return reinterpret_cast<FARPROC>(symbol);
        }
        for (const SystemExport& entry : hModule->exports)
            if (std::strcmp(entry.name, lpProcName) == 0 && !IsHidden(hModule->path.string(), entry.name))
                return entry.function;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (hLibModule == &Program() || IsSystemLibrary(hLibModule))
        return TRUE;
    void* library = nullptr;
    int descriptor = -1;
    {
        std::lock_guard lock(g_modulesMutex);
        if (hLibModule == nullptr || g_handles.count(hLibModule) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--hLibModule->references > 0 || hLibModule->pinned)
            return TRUE;
        g_handles.erase(hLibModule);
        if (hLibModule->library) {
            g_libraries.erase(hLibModule->path);
            library = hLibModule->library;
            descriptor = hLibModule->descriptor;
        } else {
            g_loaded.erase(hLibModule->path);
            ::munmap(hLibModule->mapping, hLibModule->mappingSize);
        }
        delete hLibModule;
    }
    // The library's destructors run outside the lock, as its constructors do.
    if (library) {
        ::dlclose(library);
        ReleaseCodeDescriptor(descriptor);
    }
    return TRUE;
}

namespace platform {

const ResourceImage* ModuleResources(HMODULE module) {
    HINSTANCE__& program = Program();
    if (module == nullptr || module == &program)
        return program.hasImage ? &program.image : nullptr;
    std::lock_guard lock(g_modulesMutex);
    return g_handles.count(module) && module->hasImage ? &module->image : nullptr;
}

const std::wstring& ProgramFilePath() {
    static const std::wstring path = NativeToWide(Program().path.string());
    return path;
}

namespace {

CodeFileCheck Judge(const struct stat& info, bool folder) {
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return CodeFileCheck::WrongKind;
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return CodeFileCheck::WritableByOthers;
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return CodeFileCheck::ForeignOwner;
    return CodeFileCheck::Trusted;
}

}  // namespace

CodeFileCheck CheckCodeFile(const std::wstring& path, bool folder) {
    struct stat info {};
    if (::stat(WideToNative(path).c_str(), &info) != 0)
        return CodeFileCheck::Missing;
    return Judge(info, folder);
}

CodeFile::CodeFile(const std::wstring& path) : m_path(path) {
    struct stat info {};
    m_descriptor = OpenCodeFile(WideToNative(path), info);
    m_check = m_descriptor < 0 ? CodeFileCheck::Missing : Judge(info, false);
}

CodeFile::~CodeFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::wstring CodeFile::DescriptorPath() const {
    return m_descriptor < 0 ? std::wstring() : NativeToWide(DescriptorName(m_descriptor));
}

HMODULE LoadCheckedCodeFile(const CodeFile& file) {
    if (file.Check() != CodeFileCheck::Trusted) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int fd = ::fcntl(file.m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    return LoadCodeModule(Canonical(WideToNative(file.Path())), fd);
}

void RegisterSystemLibrary(const char* name, std::initializer_list<SystemExport> exports) {
    const std::string key = SystemLibraryKey(name);
    HMODULE library = FindSystemLibraryByKey(key);
    if (!library) {
        library = new HINSTANCE__;  // lives as long as the process
        library->path = key;
        SystemLibraries().push_back(library);
    }
    library->exports.insert(library->exports.end(), exports.begin(), exports.end());
}

namespace testing {

HiddenSystemExport::HiddenSystemExport(const char* library, const char* function)
    : m_library(SystemLibraryKey(library)), m_function(function ? function : "") {
    std::lock_guard lock(g_hiddenMutex);
    Hidden().insert({m_library, m_function});
}

HiddenSystemExport::~HiddenSystemExport() {
    std::lock_guard lock(g_hiddenMutex);
    Hidden().erase({m_library, m_function});
}

}  // namespace testing

}  // namespace platform
