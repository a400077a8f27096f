// CDllList loads the extension libraries of a folder whose file names match a
// pattern, keeps the records they answer with, and frees the libraries again.
// The managers of plug-in, import and export libraries derive from it. Used on
// the user-interface thread only.
#pragma once

#include "datatypes/DllInfo.h"
#include "platform/mfc/array.h"

#include <string>

class CDllList {
public:
    using SingleEntryExport = int (*)(CDllInfo** info);
    using MultiEntryExport = int (*)(CDllInfo** info, unsigned int index);

    CDllList() = default;
    // Unloads as UnloadDlls does.
    virtual ~CDllList();
    CDllList(const CDllList&) = delete;
    CDllList& operator=(const CDllList&) = delete;

    // Loads every regular file of the folder that matches the pattern, by its
    // full path, and asks it for its records: through the single-entry export,
    // else the multi-entry export (index 0, 1, ...) when a name is given.
    // Records that answer with the interface number are appended; a library
    // that gives none is freed at once, as is one whose export throws (with the
    // records it gave). Files and folders that another user
    // could have written are skipped with a line in the start-up log. With
    // checkSigner, only libraries with the maker's signature are loaded. The
    // current directory is never changed. Returns the number of records added.
    virtual int LoadDlls(LPCWSTR folder, LPCWSTR pattern, bool checkSigner, LPCSTR singleEntryName,
                         int interfaceNumber, LPCSTR multiEntryName = nullptr);

    // Frees the libraries of the records that own their module; a device
    // record whose library is not freed has its image emptied. The records are
    // not deleted, and the list is empty afterwards.
    virtual void UnloadDlls();

protected:
    // In the order of loading; the records belong to their libraries.
    CArray<CDllInfo*, CDllInfo*> m_dlls;

private:
    // Asks one loaded library for its records; returns how many were added.
    int AddRecords(HMODULE module, const std::wstring& fileName, LPCSTR singleEntryName, int interfaceNumber,
                   LPCSTR multiEntryName);
};
