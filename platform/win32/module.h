// Modules of the process: the program itself, whose resources are linked into
// it, resource modules (a language resource module beside the program) loaded
// as data with LoadLibraryExW, the system libraries of the layer, whose
// functions the code looks up at run time, and extension libraries: shared
// objects loaded by their path.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

// Null: the program. A name finds the program by its file name or full path;
// modules loaded as data are not found by name (as on Windows).
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);

// The path of the module's file; NULL or the program's handle give the running
// executable, an extension library's or a resource module's handle the file it
// was loaded from (as a canonical path; Windows has none for a module loaded
// as data, but plug-in descriptions name their language module). A name longer
// than the buffer is cut to size - 1 characters and returns size with
// ERROR_INSUFFICIENT_BUFFER, as on Windows.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, lpModuleName is an address:
// the module of the program or of a loaded extension library that holds it
// (ERROR_MOD_NOT_FOUND for any other address). Otherwise a name, as
// GetModuleHandleW finds it. A reference is counted unless the flags say
// UNCHANGED_REFCOUNT; PIN keeps the module loaded until the process ends.
BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);

// Maps a resource module with LOAD_LIBRARY_AS_DATAFILE (or _EXCLUSIVE, or
// LOAD_LIBRARY_AS_IMAGE_RESOURCE); the program file itself gives the program's
// module. A name without '/' is looked for beside the program, then in the
// current folder. Fails with ERROR_MOD_NOT_FOUND for a missing file and
// ERROR_BAD_EXE_FORMAT for a file that is not a resource module, or when code
// loading is asked for. Without a data flag, a path that contains '/' names a
// shared object, which is loaded as code with all its symbols bound at once
// and kept to itself (nothing is searched; its own dependencies are found
// through its run path); ERROR_BAD_EXE_FORMAT when it does not load. Loading
// the same file again counts a reference.
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);

// A system library of the layer ("kernel32.dll"; the name without case, with
// or without ".dll"), which is always loaded: every load gives the same
// handle and FreeLibrary leaves it. Any other name is loaded as LoadLibraryExW
// loads it without flags: a shared object by its path as code; a resource
// module, a bare name or a missing file fails (ERROR_BAD_EXE_FORMAT,
// ERROR_MOD_NOT_FOUND).
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);

// A function of a system library by its exported name, to be cast to its
// type. Null with ERROR_PROC_NOT_FOUND when the module offers no such function
// (the program and resource modules offer none), ERROR_INVALID_HANDLE when the
// handle is no module. An extension library offers its exported symbols.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// Drops a reference; the last one unmaps the module (an extension library is
// unloaded then). Freeing the program or a
// system library does nothing.
BOOL FreeLibrary(HMODULE hLibModule);

namespace platform {

class ResourceImage;

// The resources of a module (null: the program), or null when the handle is
// not a loaded module or the program has no resources linked in.
const ResourceImage* ModuleResources(HMODULE module);

// The program file's full path.
const std::wstring& ProgramFilePath();

// Whether a file (or, with folder, a folder) may be trusted to hold code: it
// must be a regular file (a folder), writable by neither group nor others, and
// owned by the user or by root.
enum class CodeFileCheck { Trusted, Missing, WrongKind, WritableByOthers, ForeignOwner };
CodeFileCheck CheckCodeFile(const std::wstring& path, bool folder);

// A function that a system library of the layer offers to GetProcAddress.
struct SystemExport {
    const char* name;
    FARPROC function;
};

// Adds functions to the system library of that name ("uxtheme.dll"), made
// when it is new. The areas above this one register theirs when the program
// starts (platform/system), before the code looks any up.
void RegisterSystemLibrary(const char* name, std::initializer_list<SystemExport> exports);

namespace testing {

// Hides a system library (no function named) or one of its functions from
// LoadLibraryW and GetProcAddress while the object lives, so that tests can
// take the path of an older Windows that lacks them.
class HiddenSystemExport {
public:
    explicit HiddenSystemExport(const char* library, const char* function = nullptr);
    ~HiddenSystemExport();
    HiddenSystemExport(const HiddenSystemExport&) = delete;
    HiddenSystemExport& operator=(const HiddenSystemExport&) = delete;

private:
    std::string m_library;
    std::string m_function;
};

}  // namespace testing

}  // namespace platform
