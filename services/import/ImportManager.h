// The import interface as the document meets it: CImportFilter (a filter for
// one foreign file), CImportDllInfo (an import module's record with its filter
// factory) and the program's one CImportManager. This program loads no import
// module, so the manager's list and its three remembered importers of older
// trace formats stay empty, and opening a file that is no trace file finds no
// importer.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "datatypes/DllInfo.h"
#include "datatypes/DllList.h"
#include "platform/mfc/afx.h"
#include "platform/user/messagebox.h"

class CWnd;
class IDeviceManager;
class IImportDlgSettings;
class IOrvalenDocument;
struct AttachmentEntry;

// The warnings and errors of one import: key -> (error flag, text), at most
// one entry per key, listed in ascending key order.
class ImportMessageList : public std::map<std::int32_t, std::pair<bool, CString>> {
public:
    bool HasErrors() const;
    bool HasWarnings() const;
    bool HasMessages() const { return !empty(); }
};

// What an import filter may ask of the import dialog that runs it.
class IImportDlgSettings {
public:
    // Where the data goes: 0 merged into the dialog's document, 1 a new
    // trace file beside each source file, 2 a new trace file in the chosen
    // folder.
    virtual int GetTargetMode() = 0;

protected:
    ~IImportDlgSettings() = default;
};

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

    // Formats the text printf-style and files it under the key: a key not yet
    // used takes it; a used key keeps its message unless replace is set or the
    // new message is an error replacing a warning. The format must be the
    // program's own text: outside text goes through AddMessageText.
    void AddMessage(bool error, std::int32_t key, bool replace, const wchar_t* format, ...);
    // The same for a finished text, stored as it is ("%" in report data stays).
    void AddMessageText(bool error, std::int32_t key, bool replace, const CString& text);
    // The error that the target document could not be written, listed first.
    void AddCreateTargetFailedMessage();
    // Empties the list; the import dialog does so before each file.
    void ClearMessages() { m_messages.clear(); }
    const ImportMessageList& GetMessages() const { return m_messages; }

    // The document attachment the file came from, or null; the import dialog
    // sets it, the filter does not own it.
    AttachmentEntry* m_attachment = nullptr;

protected:
    IDeviceManager* m_devices = nullptr;
    IOrvalenDocument* m_document = nullptr;
    IImportDlgSettings* m_dialogSettings = nullptr;
    CString m_path;
    ImportMessageList m_messages;
};

// An import module's record: its CDllInfo and its filter factory.
class CImportDllInfo : public CDllInfo {
public:
    // What the module's export answers with when it hands out a record.
    static constexpr std::uint32_t kInterfaceMagic = 0xA5A51003;

    // Makes a filter for a path (or none); the caller owns it.
    using FilterFactory = CImportFilter* (*)(const wchar_t* path);

    // A record that the module fills in itself.
    CImportDllInfo(HMODULE module, FilterFactory factory) : CDllInfo(module), m_factory(factory) {}
    // A record described from its code and resource modules.
    CImportDllInfo(HMODULE codeModule, HMODULE resourceModule, FilterFactory factory);

    // The factory's filter, or null when it makes none.
    CImportFilter* CreateFilter(const wchar_t* path) const { return m_factory ? m_factory(path) : nullptr; }

private:
    FilterFactory m_factory;
};

class CImportManager : public CDllList {
public:
    // The remembered importers of the older formats ".trc", ".ov2trace" and
    // ".ov3trace", in the order the document tries them; null while unset.
    enum OlderFormat { kTrc, kOv2Trace, kOv3Trace, kOlderFormatCount };
    CImportDllInfo* GetOlderFormatImporter(int index) const { return m_olderFormats[index]; }

    // Whether any import module is loaded (the Import command's condition).
    bool HasFilters() const { return m_dlls.GetSize() > 0; }
    // The loaded import modules' records, in load order.
    INT_PTR GetCount() const { return m_dlls.GetSize(); }
    CImportDllInfo* GetAt(INT_PTR index) const { return static_cast<CImportDllInfo*>(m_dlls[index]); }

    // Loads the import modules of the folder whose names match the pattern
    // and remembers, by the end of each module's filter string, the importers
    // of the older formats (a later module overwrites an earlier one). Returns
    // the number of records added. Nothing in the program calls it.
    virtual unsigned int Load(LPCWSTR folder, LPCWSTR pattern);

    // Frees the modules and forgets the remembered importers with them.
    void UnloadDlls() override;

private:
    CImportDllInfo* m_olderFormats[kOlderFormatCount] = {};
};

// The program's one import manager.
CImportManager& GetImportManager();
