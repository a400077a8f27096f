// COrvalenDoc is one open trace file. The application's document template
// makes it (dynamic creation) with a child frame and a view whenever a trace
// is opened. It owns everything of the open file: the data part
// doc::Document with the trace handle, flags and signal order, one CGuiSignal
// per storage signal, the device manager, the script, file-split and
// attachment settings, the enumeration types, the Signals tool box's state
// for this document and the context that the data-type plug-ins receive.
//
//   constructed (no trace) --OnOpenDocument--> open (normal or viewing mode)
//   --SaveModified (may refuse)--> OnCloseDocument: the record saved, views
//   closed, detached signals purged, the file deleted when asked, deleted.
//
// Lives on the user-interface thread; only OnSignalListChanged may come from
// another thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datatypes/IOrvalenDocument.h"
#include "datatypes/PluginContext.h"
#include "document/AttachmentList.h"
#include "document/CScriptSettings.h"
#include "document/Document.h"
#include "document/DocumentRecord.h"
#include "document/FileSplitSettings.h"
#include "document/ISignalContainer.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "platform/afxwin/docview.h"
#include "services/import/DeviceManager.h"
#include "services/toolboxes/SignalListCtrlSettings.h"
#include "storage/common/StorageResult.h"
#include "storage/trace/ISignalListChangeListener.h"

class CGuiSignal;
class IOrvalenView;
class CSignalListCtrlContext;
class CWnd;

namespace DM {
struct BlockManagerStatistics;
class Signal;
class XmlString;
}  // namespace DM

namespace doc {
class Signal;
}

// The numbers that UpdateAllViews passes to the views (with the object some
// of them use).
enum UpdateHint : LPARAM {
    kHintAll = 0,              // everything may have changed
    kHintOpened = 1,           // the document was opened
    kHintLinkedFile = 2,       // a doc::Signal's linked file was checked again
    kHintSignalDisplay = 3,    // a doc::Signal's display properties or value range
    kHintVisibility = 4,       // visibility or order of signals
    kHintRowLayout = 5,        // row layout of the graph
    kHintSignalsMoved = 6,     // signals were moved
    kHintExternal = 7,         // data changed outside the views; resynchronise first
    kHintCurrentSignal = 8,    // the current signal changed (object 0, 1 or 2)
    kHintFlags = 9,            // flags or cursors
    kHintDisplaySettings = 10, // display settings; then the plug-ins' property states
    kHintMarkerStyle = 11,     // the default marker style
    kHintTimeRange = 12,       // the time range or time offsets
};

class COrvalenDoc : public CDocument,
                   public doc::Document,
                   public IOrvalenDocument,
                   public DM::ISignalListChangeListener,
                   public doc::ISignalContainer {
    DECLARE_DYNCREATE(COrvalenDoc)

public:
    // The record that every data-type plug-in of the document gets.
    using PluginContext = ::PluginContext;

    // Extension of the previous file generation, always opened read-only.
    static constexpr const wchar_t* kPreviousFormatExtension = L".ov3trace";
    static constexpr const wchar_t* kTemplateExtension = L".ovtemplate";

    COrvalenDoc();
    // Deletes every CGuiSignal, shown or removed.
    ~COrvalenDoc() override;
    COrvalenDoc(const COrvalenDoc&) = delete;
    COrvalenDoc& operator=(const COrvalenDoc&) = delete;

    // --- Lifetime (called by the class library)
    // Always fails: a document exists only for a file.
    BOOL OnNewDocument() override;
    // Opens the trace, repairing or refusing it with a message; see the .cpp.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Saves the record, closes the views, purges detached signals, deletes
    // the file when asked, then deletes the document when auto-delete is set.
    void OnCloseDocument() override;
    // Refuses while the document is used from outside or a data source is busy.
    BOOL SaveModified() override;
    // Stores the converted path when there is one, else the path, normalised;
    // the title is the file name. Adds to the recent files unless the file is
    // deleted on close.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;

    // Writes the "Document" record, renumbers the signals' display positions,
    // writes each signal's settings and commits them all with the trace's
    // records as one save; nothing while the trace is closed or in viewing
    // mode (0). On failure the file keeps the last whole save, and everything
    // stays in memory for a later save.
    DM::StorageResult SaveDocumentMetaData();
    // Synchronises the signal list with the trace and notifies the views.
    void UpdateData(bool force);
    // Takes the signal at index out of the display; it stays alive.
    void RemoveSignal(int index);

    // Switches the application sets around its own opening of files: silent
    // shows no message and no repair dialog; the repair request sends the
    // next open straight to the repair dialog.
    static void SetSilentOpen(bool silent) { s_silentOpen = silent; }
    static bool IsSilentOpen() { return s_silentOpen; }
    static void SetRepairRequest(bool repair) { s_repairRequest = repair; }
    static bool IsRepairRequested() { return s_repairRequest; }
    // Whether views follow new data (the application loads and saves it).
    static void SetAutoScroll(bool on) { s_autoScroll = on; }
    static bool IsAutoScroll() { return s_autoScroll; }
    // Half the machine's memory, taken when the first document is made; the
    // open documents share it.
    static std::uint64_t GetMemoryBudget() { return s_memoryBudget; }
    // A trace's share of the budget: budget / (open documents + 1), doubled
    // for the active document.
    static std::uint64_t MemoryShare(std::uint64_t budget, int openDocuments, bool active);

    // --- DM::ISignalListChangeListener: any thread; only sets a flag.
    void OnSignalListChanged() override;
    // --- doc::ISignalContainer
    doc::Signal* FindSignalByKey(const std::string& key) override;

    // --- IOrvalenDocument
    std::wstring GetPathNameCopy() override;
    void ExternalUpdateAllViews() override;
    void AddFlag(const std::wstring& name, std::int64_t time, std::uint32_t color, std::uint8_t alpha, bool visible,
                 const std::wstring& description, int kind, std::int64_t length, const std::wstring& groupName,
                 const std::wstring& groupDescription, bool hiddenFromSave, bool rightOpen) override;
    void MergeFlags(DM::XmlString& reader) override;
    // The time getters serve doc::Document's formatter as well.
    std::int64_t GetStartTime() const override { return m_startTime; }
    std::int64_t GetEndTime() const override { return m_endTime; }
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const override {
        return doc::Document::GetVisibleTimeRange();
    }
    bool HasRelativeTimes() const override { return m_relativeStamps; }
    bool IsTimeRangeEmpty() const override { return doc::Document::IsTimeRangeEmpty(); }
    void Reserved() override {}
    void SetVisibleTimeRange(std::int64_t start, std::int64_t end) override;
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override;
    std::multimap<std::string, std::int32_t> GetSignalMapping() override;
    void ApplySignalConfiguration(const std::set<std::int32_t>& sources,
                                  const std::map<std::uint32_t, const SettingOverrides*>& overrides, bool renumber,
                                  bool resetVisibility) override;
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t id) override;
    std::int32_t AllocateCscIndex() override;
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return &m_enumTypes; }
    AttachmentList* GetAttachments() override { return &m_attachments; }
    void ApplySignalConfigurationRun(const std::set<std::int32_t>& sources, const SignalConfigurationRun& run,
                                     bool renumber, bool resetVisibility) override;

    // --- Services of the views and tool boxes
    // Clears the selection and makes a visible signal current (null: none).
    // sender: the view, pane or tool box that asks.
    void SetCurrentSignal(doc::Signal* signal, CWnd* sender);
    // Gives the selected signals fresh automatic formats with the lowest
    // indices that no other signal holds.
    void FormatSelectedAutomatically();
    // UpdateAllViews; for kHintDisplaySettings also the plug-ins' property states.
    void UpdateAllViewsEx(LPARAM hint);
    // The last visible signal has nothing to stand behind.
    void ClearLastBackgroundFlag();
    void RefreshSignalTexts();
    // Enables the data-source popup of the main menu, or greys it while the
    // trace is read-only or had a storage error.
    void UpdateDataSourceMenu();
    doc::Signal* GetActiveVideoSignal() const { return m_activeVideoSignal; }
    void SetActiveVideoSignal(doc::Signal* signal) { m_activeVideoSignal = signal; }
    // Whether the style changed.
    bool SetDefaultMarkerStyle(std::int32_t style);
    std::wstring GetSignalFilterText() const { return m_signalFilterText; }
    // Null stores an empty text.
    void SetSignalFilterText(const wchar_t* text) { m_signalFilterText = text ? text : L""; }
    // The Signals tool box's tree of this document; empty until the box stores one.
    std::shared_ptr<CSignalListCtrlContext> GetSignalListTree() const { return m_signalListTree; }
    void SetSignalListTree(std::shared_ptr<CSignalListCtrlContext> tree) { m_signalListTree = std::move(tree); }
    SignalListCtrlSettings& GetSignalListSettings() { return m_signalListSettings; }
    CDeviceManager& GetDeviceManager() { return m_deviceManager; }
    bool IsReadOnly() const;
    // The path ends in ".ovtemplate", ignoring case.
    bool IsTemplate() const;
    // A path relative to the document's folder, made absolute and canonical.
    std::wstring ResolveRelativePath(const std::wstring& relative) const;
    // A time typed in the current display mode, in ns, from a base time stamp.
    std::int64_t ParseTime(const std::wstring& text, std::int64_t base);
    // Before an import into the document; nothing to prepare in this program.
    void PrepareImport();
    PluginContext& GetPluginContext() { return m_pluginContext; }
    const std::vector<doc::Signal*>& GetRemovedSignals() const { return m_removedSignals; }

    // --- Changes a person made that the file lacks, named to the session's end
    // A call changed it (a flag added, playback's red cursor): named until a
    // save puts it into the file. A check under way is dropped.
    void NoteUserChange();
    // A person's key or button, which may have changed it or not: named, and
    // a check whether it still holds what the last save wrote is due.
    void NotePersonsAction();
    // One slice of that check, until `until`: whether what a save would write
    // of a person's choices (the record with the panes' settings, each
    // signal's settings without the value ranges found in its samples) is
    // what the last save wrote; if so, the trace is no longer named. A trace of
    // thousands of signals takes many slices, so that input never waits
    // long. True while slices are left.
    bool ContinueChangesCheck(std::chrono::steady_clock::time_point until);
    // ContinueChangesCheck of every open document; true while slices are left.
    static bool ContinueOpenDocumentsChangesChecks(std::chrono::steady_clock::time_point until);

    // --- The application's records of the document
    void SetDeleteOnClose(bool on) { m_deleteOnClose = on; }
    bool IsDeleteOnClose() const { return m_deleteOnClose; }
    const std::wstring& GetConvertedPath() const { return m_convertedPath; }
    std::vector<std::wstring>& GetImportArguments() { return m_importArguments; }
    bool IsStorageErrorReported() const { return m_storageErrorReported; }

protected:
    // --- Commands
    afx_msg void OnDataSourceManager();
    afx_msg void OnAutoScroll();
    afx_msg void OnUpdateAutoScroll(CCmdUI* pCmdUI);
    afx_msg void OnScripts();
    afx_msg void OnUpdateScripts(CCmdUI* pCmdUI);
    afx_msg void OnDisabledCommand();
    afx_msg void OnUpdateDisabledCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDocumentRange();
    afx_msg void OnUpdateUpdateDocumentRange(CCmdUI* pCmdUI);
    afx_msg void OnAbsoluteTime();
    afx_msg void OnUpdateAbsoluteTime(CCmdUI* pCmdUI);
    afx_msg void OnRelativeTime();
    afx_msg void OnUpdateRelativeTime(CCmdUI* pCmdUI);
    afx_msg void OnShowInFileManager();

    DECLARE_MESSAGE_MAP()

    // Implementation details follow.
private:
    // Where the open road goes after the storage's answer.
    enum class OpenStep { Fail, Repair, Opened, Imported };

    OpenStep ImportOlderFormat(LPCTSTR path);
    UINT ViewingModeText(LPCTSTR path, bool previousFormat);
    OpenStep RepairOrRefuse(LPCTSTR path, DM::StorageResult result, bool& repaired);
    // Opening once the trace is open: path and title, devices, the record,
    // the signals and flags, and the first save.
    BOOL FinishOpening(LPCTSTR path, bool repaired);
    // The parts of the "Document" record, with the first view's panes.
    doc::DocumentRecordParts RecordParts();
    // Text 225 with the busy data sources; true when closing may go on.
    bool ConfirmReleaseDataSources();
    // The storage's first error: recording ends and the trace goes on in
    // error-tolerant mode at once; the box that tells it waits for
    // TellWhatTheStorageFound.
    void TakeStorageError(const DM::BlockManagerStatistics& statistics);
    // The refresh's boxes (the storage's error, damaged blocks), once each,
    // when they may show: not before the document's window shows, not
    // while another program or thread waits for the thread's answer (a
    // request that opened the document is answered first), and not while a
    // modal window runs (one box at a time); the document's window comes in
    // front first, so that the box speaks of the trace in view.
    void TellWhatTheStorageFound(bool damaged);
    bool MayShowBoxes();
    // Tells once that blocks of the trace are damaged and offers the repair:
    // the document closes and its file opens again through the repair.
    void ReportDamagedBlocks();
    // Text textId, then the cause (statistics' text and code) as the storage
    // reported it, in an error box owned by the main window.
    void ShowStorageFailure(UINT textId, const std::wstring& errorText, DM::StorageResult code);
    // The trace's failure text and result, as its statistics give them.
    std::wstring StorageFailureText();
    // A hash of what a save would write of a person's choices: the record's,
    // combined with each signal's in display order.
    std::size_t ChoicesFingerprint();
    std::size_t RecordChoicesHash();
    static std::size_t SignalChoicesHash(doc::Signal& signal);
    bool IsWritable();
    // After a save: whether the file is at its name, or was written there
    // again (a file removed, moved or unmounted under the open trace takes
    // every later save with it); on closing, where the name cannot take it,
    // kept where the user chooses, or beside the name at the session's end
    // (in the program's data folder where that folder takes none). Says what
    // it did, or that the changes are kept only while the document is open,
    // or lost. Not so a file that another program wrote over, cut or added
    // to: the trace is not whole in it, and nothing more is written into it
    // or copied from it.
    // OrvalenDocFilePlace.cpp.
    bool KeepFileAtItsName();
    bool WriteFileAgainAtItsName();
    bool KeepFileWhereChosen();
    bool KeepFileBeside();
    // Whether another program wrote the file since the trace last did (then
    // its saves fail, its reads find that program's bytes); the user is told
    // so, once, that the changes the file lacks are lost.
    bool TellIfWrittenElsewhere();
    // The text with the path and, where it names a second one, keptAs.
    void TellAboutFile(UINT textId, UINT type, LPCWSTR keptAs = L"");
    void ApplyTimeDisplayMode(bool relative);
    // The views of the document that take the document's calls.
    std::vector<IOrvalenView*> DocumentViews();
    // Every storage signal of the trace in slot order, with its source's
    // slot and device.
    struct StoredSignal {
        DM::Signal* signal;
        std::uint32_t sourceSlot;
        CDevice* device;
    };
    std::vector<StoredSignal> StoredSignals();
    // Sorts the signal vector by display position (equal ones in any order).
    void SortByDisplayPosition();
    // The steps of UpdateData, and what they found.
    struct DataChanges;
    void ScanShownSignals(DataChanges& changes);
    void AddNewSignals(DataChanges& changes);
    void TakeTimeRange(CGuiSignal* gui, DataChanges& changes);
    void GrowTimeRange(DataChanges& changes);
    void NotifyViewsOfChanges(const DataChanges& changes);
    void CheckStorageAndMemory();
    int ShowMessage(UINT textId, UINT type);
    // Deletes the signal's CGuiSignal; its storage signal, which another
    // handle on the trace may still show, forgets it first.
    static void DeleteGuiSignal(doc::Signal* signal);
    // Of the signal vector and the removed signals, both left empty.
    void DeleteAllGuiSignals();
    // The Properties tool box lets go of the signals it shows: some of them
    // may be this document's, about to leave it.
    static void ReleasePropertyToolBox();
    static void SetTimeDisplay(bool relative);

    std::int64_t m_externalUse = 0;  // not 0 while held from outside; nothing here sets it
    bool m_renameOnClose = false;    // nothing in this program sets it
    bool m_deleteOnClose = false;
    std::wstring m_signalFilterText;
    std::shared_ptr<CSignalListCtrlContext> m_signalListTree;
    SignalListCtrlSettings m_signalListSettings{true, true};
    std::vector<doc::Signal*> m_removedSignals;  // their CGuiSignals live until the document goes
    doc::Signal* m_activeVideoSignal = nullptr;
    std::atomic<std::int32_t> m_signalListChanged{1};
    DeviceParams m_deviceParams;  // before the device manager, which keeps a reference
    CDeviceManager m_deviceManager;
    bool m_storageErrorReported = false;
    // What the storage's first error leaves to tell (ShowStorageFailure's arguments).
    struct StorageFailure {
        UINT textId = 0;
        std::wstring errorText;
        DM::StorageResult code{};
    };
    std::optional<StorageFailure> m_storageErrorToTell;
    bool m_damageReported = false;
    bool m_closing = false;        // the last save, OnCloseDocument's, is under way
    bool m_fileAwayTold = false;  // that the file cannot be written at its name again
    bool m_writtenElsewhereTold = false;  // that another program changed the file
    FileSplitSettings m_fileSplit;
    CScriptSettings m_scripts;
    EnumTypeDefinitionStore m_enumTypes;
    PluginContext m_pluginContext;
    std::set<std::int32_t> m_cscIndicesInUse;
    std::int32_t m_nextCscIndex = 0;
    AttachmentList m_attachments;
    std::wstring m_convertedPath;
    std::vector<std::wstring> m_importArguments;
    doc::DocumentRecord m_record;  // keeps what it does not read for the next save
    std::optional<std::size_t> m_savedChoices;  // ChoicesFingerprint at the last save
    // The check ContinueChangesCheck takes on: the hash so far and the next
    // signal, of how many at its start.
    struct ChoicesCheck {
        std::size_t hash = 0;
        bool recordDone = false;
        std::size_t nextSignal = 0;
        std::size_t signals = 0;
    };
    std::optional<ChoicesCheck> m_choicesCheck;

    static bool s_silentOpen;
    static bool s_repairRequest;
    static bool s_autoScroll;
    static std::uint64_t s_memoryBudget;
};
