// CDllInfo is the record that an extension library hands out to describe
// itself; the library owns it, a module list only keeps a pointer. It holds
// what the module list works with (the library's module handle and whether
// the list frees that module when it unloads the record) and what the
// description shows of the library: the file names of its code and resource
// modules, the code module's version numbers and the texts of the resource
// module's version resource. The program describes its own built-in plug-in
// containers with it too.
//
// Libraries built apart from the program lay the record out as declared
// here: new members go at the end.
#pragma once

#include <cstdint>

#include "platform/mfc/afx.h"
#include "platform/win32/types.h"

class CDllInfo {
public:
    // A record that the library fills in itself: its own module handle
    // (GetModuleHandleExW from an address of its own) or null; no names,
    // versions or texts.
    explicit CDllInfo(HMODULE codeModule = nullptr) : m_module(codeModule) {}
    // A record of the interface with that number, described from its modules:
    // file names of both, version numbers of the code module and version texts
    // of the resource module (the code module itself when it has no other).
    // What a module lacks stays empty or 0. Raises CMemoryException when the
    // version resource cannot be held.
    CDllInfo(std::uint32_t interfaceMagic, HMODULE codeModule, HMODULE resourceModule);
    // Frees the texts; the modules are not touched.
    virtual ~CDllInfo() = default;
    CDllInfo(const CDllInfo&) = delete;
    CDllInfo& operator=(const CDllInfo&) = delete;

    // The interface the record belongs to; 0 when not given.
    std::uint32_t m_interfaceMagic = 0;
    // The library's code module; cleared by the list on all but the last of
    // several records of one library, so that the library is freed once.
    HMODULE m_module = nullptr;
    CString m_moduleName;  // file name without folder
    // The code module's fixed version information; 0 when it has none. Shown
    // as four 16-bit parts, high word of the high value first.
    DWORD m_fileVersionMS = 0;
    DWORD m_fileVersionLS = 0;
    DWORD m_productVersionMS = 0;
    DWORD m_productVersionLS = 0;
    HMODULE m_resourceModule = nullptr;
    CString m_resourceModuleName;  // file name without folder
    // The resource module's version texts of its first translation; empty
    // when the entry (or the translation) is missing.
    CString m_comments;
    CString m_companyName;
    CString m_fileDescription;
    CString m_internalName;
    CString m_legalCopyright;
    CString m_productName;
    // The list frees the code module only while this is not 0.
    int m_ownsModule = 1;
};
