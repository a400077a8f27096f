// The import interface as the document meets it: CImportFilter (a filter for
// one foreign file), CImportDllInfo (an import module's record with its filter
// factory) and the program's one CImportManager. This program loads no import
// module, so the manager's list and its three remembered importers of older
// trace formats stay empty, and opening a file that is no trace file finds no
// importer.
#pragma once

#include "datatypes/DllInfo.h"
#include "datatypes/DllList.h"
#include "platform/mfc/afx.h"
#include "platform/user/messagebox.h"

class CWnd;
class IDeviceManager;
class IImportDlgSettings;
class IOrvalenDocument;

class CImportFilter {
public:
    // Keeps the path with '"' trimmed from both ends.
    explicit CImportFilter(const wchar_t* path);
    virtual ~CImportFilter() = default;
    CImportFilter(const CImportFilter&) = delete;
    CImportFilter& operator=(const CImportFilter&) = delete;

    // The file-dialog filter of the format ("description|*.ext;*.ext2"); empty here.
    virtual CString& GetFilterString(CString& filter);
    virtual bool HasSettings();
    // 2 when the user cancelled; 0 here.
    virtual int EditSettings();
    virtual void ReservedOperation();
    // Whether the file is of this filter's format.
    virtual bool CanImport();
    virtual bool BeginImport();
    // One slice of work; true while work remains. Here it waits 10 ms and
    // counts percent up to 100.
    virtual bool ImportStep(int& percent);
    virtual void EndImport(bool aborted);
    // Converts the file straight into a new trace file; false here.
    virtual bool ImportToFile(const wchar_t* targetPath, bool flag);

    // The target; each may be null.
    void SetTarget(IDeviceManager* devices, IOrvalenDocument* document, IImportDlgSettings* dialogSettings);
    const CString& GetPath() const { return m_path; }

protected:
    IDeviceManager* m_devices = nullptr;
    IOrvalenDocument* m_document = nullptr;
    IImportDlgSettings* m_dialogSettings = nullptr;
    CString m_path;
};

// An import module's record: its CDllInfo and its filter factory.
class CImportDllInfo : public CDllInfo {
public:
    // Makes a filter for a path (or none); the caller owns it.
    using FilterFactory = CImportFilter* (*)(const wchar_t* path);

    CImportDllInfo(HMODULE module, FilterFactory factory) : CDllInfo(module), m_factory(factory) {}

    CImportFilter* CreateFilter(const wchar_t* path) const { return m_factory(path); }

private:
    FilterFactory m_factory;
};

class CImportManager : public CDllList {
public:
    // The remembered importers of the older formats ".trc", ".ov2trace" and
    // ".ov3trace", in the order the document tries them; null while unset.
    static constexpr int kOlderFormatCount = 3;
    CImportDllInfo* GetOlderFormatImporter(int index) const { return m_olderFormats[index]; }

    // Whether any import module is loaded (the Import command's condition).
    bool HasFilters() const { return m_dlls.GetSize() > 0; }

private:
    CImportDllInfo* m_olderFormats[kOlderFormatCount] = {};
};

// The program's one import manager.
CImportManager& GetImportManager();

// The fast-import dialog converts an older trace into a new one. No importer
// is ever remembered here, so nothing shows it; it answers as a dialog that
// was cancelled.
class CFastImportDlg {
public:
    CFastImportDlg(const wchar_t* path, IOrvalenDocument* document, CImportDllInfo* importer, CWnd* parent)
        : m_path(path) {}

    INT_PTR DoModal() { return IDCANCEL; }
    bool Succeeded() const { return false; }
    // The filter wrote the trace file itself.
    bool WasConvertedByFilter() const { return false; }
    // The converted file; empty unless Succeeded.
    const CString& GetTargetPath() const { return m_targetPath; }

private:
    CString m_path;
    CString m_targetPath;
};
