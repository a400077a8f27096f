/*
 * Fills a library's description record from the version resources of its two modules. The
 * constructor turns both module handles into file paths, reads the texts from the resource
 * module's file and the numbers from the code module's file, and takes the file names from the
 * paths. The two reads are independent, so a missing resource in one file leaves the other's
 * values intact. Each resource block lives only inside its own if statement, so everything kept is
 * copied out of it there.
 */
#include "datatypes/DllInfo.h"

#include <memory>
#include <new>

#include "foundation/PathHelpers.h"
#include "platform/mfc/exception.h"
#include "platform/win32/module.h"
#include "platform/win32/shlwapi_path.h"
#include "platform/win32/version.h"

namespace {

// Strips the folder in a copy, because PathStripPathW edits the buffer in place; ReleaseBuffer
// then sets the string's length to the shortened text.
CString FileNameOf(const CString& path) {
    CString name = path;
    PathStripPathW(name.GetBuffer());
    name.ReleaseBuffer();
    return name;
}

// The version resource of a file, or null when it has none. The size comes
// from the resource itself, which the resource format bounds.
std::unique_ptr<BYTE[]> ReadVersionResource(const CString& path) {
    if (path.IsEmpty())
        return nullptr;
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return nullptr;
    // The non-throwing new lets a failed allocation be raised as the MFC memory exception instead
    // of std::bad_alloc.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block)
        AfxThrowMemoryException();
    if (!::GetFileVersionInfoW(path, handle, size, block.get()))
        return nullptr;
    return block;
}

// Language 0x0409 and code page 0x04b0 with the key ProductName give
// \StringFileInfo\040904b0\ProductName. VerQueryValueW returns a pointer into the block, so the
// text is copied before the block is freed.
CString QueryText(const BYTE* block, WORD language, WORD codePage, LPCWSTR key) {
    CString query;
    query.Format(L"\\StringFileInfo\\%04x%04x\\%s", language, codePage, key);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block, query, &value, &length) || value == nullptr || length == 0)
        return CString();
    return CString(static_cast<LPCWSTR>(value));
}

}  // namespace

CDllInfo::CDllInfo(std::uint32_t interfaceMagic, HMODULE codeModule, HMODULE resourceModule)
    : m_interfaceMagic(interfaceMagic), m_module(codeModule), m_resourceModule(resourceModule) {
    const CString codePath = GetModuleFilePath(codeModule);
    const CString resourcePath = GetModuleFilePath(resourceModule);

    // The texts need the first translation's language and code page; without
    // one they stay empty, while the numbers below are still read.
    if (const std::unique_ptr<BYTE[]> block = ReadVersionResource(resourcePath)) {
        void* translation = nullptr;
        UINT length = 0;
        // The length is in bytes: one translation is two WORDs, 4 bytes, and further pairs are
        // ignored.
        if (::VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &translation, &length) &&
            translation != nullptr && length >= 2 * sizeof(WORD)) {
            const WORD* pair = static_cast<const WORD*>(translation);
            const WORD language = pair[0];
            const WORD codePage = pair[1];
            m_productName = QueryText(block.get(), language, codePage, L"ProductName");
            m_internalName = QueryText(block.get(), language, codePage, L"InternalName");
            m_companyName = QueryText(block.get(), language, codePage, L"CompanyName");
            m_comments = QueryText(block.get(), language, codePage, L"Comments");
            m_fileDescription = QueryText(block.get(), language, codePage, L"FileDescription");
            m_legalCopyright = QueryText(block.get(), language, codePage, L"LegalCopyright");
        }
    }

    if (const std::unique_ptr<BYTE[]> block = ReadVersionResource(codePath)) {
        void* fixed = nullptr;
        UINT length = 0;
        if (::VerQueryValueW(block.get(), L"\\", &fixed, &length) && fixed != nullptr &&
            length >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
            m_fileVersionMS = info->dwFileVersionMS;
            m_fileVersionLS = info->dwFileVersionLS;
            m_productVersionMS = info->dwProductVersionMS;
            m_productVersionLS = info->dwProductVersionLS;
        }
    }

    m_moduleName = FileNameOf(codePath);
    m_resourceModuleName = FileNameOf(resourcePath);
}
