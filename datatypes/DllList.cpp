#include "datatypes/DllList.h"

#include "datatypes/DeviceDllInfo.h"
#include "foundation/Log.h"
#include "foundation/gui/Signatures.h"
#include "platform/win32/codefile.h"
#include "platform/win32/find.h"

namespace {

LPCWSTR CheckText(platform::CodeFileCheck check) {
    switch (check) {
    case platform::CodeFileCheck::Trusted:
        return L"trusted";
    case platform::CodeFileCheck::Missing:
        return L"missing";
    case platform::CodeFileCheck::WrongKind:
        return L"not a regular file";
    case platform::CodeFileCheck::WritableByOthers:
        return L"writable by group or others";
    case platform::CodeFileCheck::ForeignOwner:
        return L"owned by another user";
    }
    return L"";
}

// Whether code may be loaded from the folder or file by its check; logs why
// not. A folder or file that another user can change could hand us their code.
bool MayLoadFrom(const std::wstring& path, platform::CodeFileCheck check) {
    if (check == platform::CodeFileCheck::Trusted)
        return true;
    LogMessage(CAT_INIT, L"CDllList::LoadDlls() - %s skipped: %s\n", path.c_str(), CheckText(check));
    return false;
}

}  // namespace

CDllList::~CDllList() { UnloadDlls(); }

int CDllList::LoadDlls(LPCWSTR folder, LPCWSTR pattern, bool checkSigner, LPCSTR singleEntryName,
                       int interfaceNumber, LPCSTR multiEntryName) {
    if (folder == nullptr || *folder == L'\0' || pattern == nullptr)
        return 0;
    // Each library is loaded by its full path; the current directory stays as
    // it is, since other threads resolve relative paths against it.
    std::wstring base = folder;
    if (base.back() != L'/')
        base += L'/';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((base + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int total = 0;
    if (MayLoadFrom(base, platform::CheckCodeFile(base, true))) {
        do {
            // Opened once: the signature is checked on, and the code loaded
            // from, the very file whose kind, mode and owner were checked.
            const std::wstring path = base + found.cFileName;
            const platform::CodeFile file(path);
            if (!MayLoadFrom(path, file.Check()))
                continue;
            if (checkSigner && !VerifyMakerSignature(file.DescriptorPath().c_str())) {
                LogMessage(CAT_INIT, L"CDllList::LoadDlls() - %s skipped: no maker signature\n", path.c_str());
                continue;
            }
            HMODULE module = platform::LoadCheckedCodeFile(file);
            if (module == nullptr)
                continue;
            // A library whose export throws is dropped with the records it gave
            // so far: they live in the library, which is freed.
            const INT_PTR before = m_dlls.GetSize();
            int added = 0;
            try {
                added = AddRecords(module, found.cFileName, singleEntryName, interfaceNumber, multiEntryName);
            } catch (...) {
                LogMessage(CAT_INIT, L"CDllList::LoadDlls() - %s skipped: its export threw an exception\n",
                           path.c_str());
                m_dlls.SetSize(before);
                added = 0;
            }
            if (added == 0)
                FreeLibrary(module);
            total += added;
        } while (FindNextFileW(search, &found));
    }
    FindClose(search);
    return total;
}

int CDllList::AddRecords(HMODULE module, const std::wstring& fileName, LPCSTR singleEntryName, int interfaceNumber,
                         LPCSTR multiEntryName) {
    auto single = reinterpret_cast<SingleEntryExport>(GetProcAddress(module, singleEntryName));
    auto multi = multiEntryName ? reinterpret_cast<MultiEntryExport>(GetProcAddress(module, multiEntryName)) : nullptr;
    CDllInfo* info = nullptr;
    if (single && single(&info) == interfaceNumber && info != nullptr) {
        LogMessage(CAT_INIT, L"CDllList::LoadDlls() - DLL geladen: %s", fileName.c_str());
        m_dlls.Add(info);
        return 1;
    }
    if (!multi)
        return 0;
    int count = 0;
    for (unsigned int index = 0;; ++index) {
        info = nullptr;
        if (multi(&info, index) != interfaceNumber || info == nullptr)
            break;
        LogMessage(CAT_INIT, L"CDllList::LoadDlls() - Multi-DLL-Eintrag %i geladen: %s", static_cast<int>(index),
                   fileName.c_str());
        // Only the library's last record keeps the module, so it is freed once.
        if (index > 0)
            m_dlls[m_dlls.GetUpperBound()]->m_module = nullptr;
        m_dlls.Add(info);
        ++count;
    }
    return count;
}

void CDllList::UnloadDlls() {
    for (INT_PTR i = 0; i < m_dlls.GetSize(); ++i) {
        CDllInfo* info = m_dlls[i];
        if (info->m_module != nullptr && info->m_ownsModule != 0)
            FreeLibrary(info->m_module);
        else if (auto* device = dynamic_cast<CDeviceDllInfo*>(info))
            device->m_deviceImage.Empty();
    }
    m_dlls.SetSize(0);
}
