// CImportDlg ("Import Signal Data") converts files of foreign formats with
// the loaded import modules: the user collects files in the list, each bound
// to the module that reads it (by the chosen file-dialog filter, the file's
// extension or the module's own recognition), picks where the data goes
// (merged into the document, or one new trace file per source file beside
// the source or in a chosen folder) and starts a run. The run imports the
// files one after another in slices of the modal loop's idle time, without a
// thread, and shows per-file and overall progress.
//
//   idle --Import--> running --list exhausted (summary box)--> idle
//                            --Abort (no summary)-----------> idle
#pragma once

#include <cstdint>
#include <vector>

#include "controls/CDropDownButton.h"
#include "controls/CResizableDialog.h"
#include "import/dialogs/CImportFileListBox.h"
#include "import/services/ImportManager.h"
#include "platform/afxwin/commonctrls.h"
#include "platform/afxwin/controls.h"

class CDovrentLink;
class COrvalenDoc;
class CImportDllInfo;
struct AttachmentEntry;

// The module for a file: the one module whose internal name starts the
// chosen filter text; else the first (of those named, or of all) with a
// pattern for the file's extension; else, when none was named, the first
// whose filter recognises the file. Null when none fits. chosenFilter is the
// file dialog's chosen filter (description and patterns joined by '|'),
// empty for none.
CImportDllInfo* FindImportInfoForFile(const wchar_t* path, const CString& chosenFilter);

// The open-file dialog's filter of the loaded modules: text 373 with every
// pattern, then one entry per internal name (grouped without regard to case)
// with that group's patterns.
CString BuildImportFilterText();

// Waits while the sibling viewer reports path's download pending, without
// spinning: between status queries it sleeps until input arrives, drops
// keyboard and mouse input, and lets one paint through. Escape or the
// time-out end the wait. True when the file became available.
bool WaitForArtifact(CDovrentLink& link, const wchar_t* path, DWORD timeoutMs);

class CImportDlg : public CResizableDialog, public IImportFileListBoxParent, public IImportDlgSettings {
public:
    // Where the data of a run goes.
    enum TargetMode {
        kMergeIntoDocument = 0,  // the dialog's document
        kBesideSource = 1,       // a new trace file in each source file's folder
        kIntoFolder = 2,         // a new trace file in the target folder
    };
    // The related-files menu's ids: Browse, then the entries from 0 on.
    static constexpr UINT kBrowseMenuId = 65000;
    static constexpr UINT kFirstRelatedFileId = 65001;
    // A run's slice of filter steps per idle message, in milliseconds.
    static constexpr std::uint32_t kSliceMs = 100;

    // document may be null (no document is open).
    explicit CImportDlg(COrvalenDoc* document, CWnd* parent = nullptr);
    ~CImportDlg() override;

    // IImportDlgSettings
    int GetTargetMode() override { return m_targetMode; }
    // IImportFileListBoxParent
    void OnFileListChanged() override;
    // 0 when no settings were opened, else what the filter's EditSettings
    // answered (2: cancelled).
    int ShowItemSettings() override;

    // Appends the file bound to module; attachment is the document's entry
    // it came from, or null.
    void AddFile(const wchar_t* path, CImportDllInfo* module, AttachmentEntry* attachment);
    // The list index of the file (normalised paths compared exactly), or -1.
    int FindItem(const wchar_t* path) const;
    // Binds every related file (not ".tcf") of the document to the module
    // that reads it; the number that got one.
    int CountRelatedFiles();
    // Adds files through the open-file dialog; fromMenu: the related-files
    // menu asked, not the Add... button.
    void AddFiles(bool fromMenu);

    CImportFileListBox& GetFileList() { return m_fileList; }
    COrvalenDoc* GetDocument() const { return m_document; }
    bool IsImporting() const { return m_importing; }

    // The trace file for a source in the folder: the source's name with the
    // trace extension, numbered " (2)", " (3)", ... until the name is free,
    // and created there (exclusively, so a file that appears meanwhile is
    // never truncated). Empty when no file can be created.
    static CString BuildTargetPath(const CString& sourcePath, const CString& folder);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    afx_msg void OnAdd();
    afx_msg void OnBrowseMenu();
    afx_msg void OnRemove();
    afx_msg void OnBrowseFolder();
    afx_msg void OnModeChanged();
    afx_msg void OnImport();
    afx_msg void OnAbort();
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // What a run needs enabled, after every change of list, selection, mode
    // or run state.
    void UpdateControls();
    // Starts the current item; true when it goes on with steps.
    bool StartNextImport();
    // One step of the current item; true while it wants more.
    bool StepCurrentImport();
    // Closes and deletes a new target document's half-written file (modes 1
    // and 2); data merged into the document stays.
    void DiscardTarget();
    // Shows or hides the run's progress; changing the run state enables or
    // disables the controls.
    void SetProgress(bool show, int percent);
    // The views and the flag and signal boxes catch up with imported data.
    void NotifyImportEnd();

private:
    // The related-files menu: the entries (marked where the sibling viewer
    // offers a missing file for download), a separator before those that are
    // not saved, then "Browse...".
    void FillRelatedFilesMenu(CMenu& menu, const std::vector<AttachmentEntry*>& entries, CDovrentLink* link,
                              CBitmap& marker);
    // The marker of a file to download, as a 32-bit bitmap; left empty when
    // the image cannot be loaded.
    void LoadDownloadMarker(CBitmap& marker);
    // A relative entry whose file is missing here and which the sibling
    // viewer offers.
    bool IsDownloadable(const AttachmentEntry& entry, CDovrentLink& link) const;
    // Shows the menu below the add-menu button; the chosen command, or 0.
    UINT TrackBelowAddButton(CMenu& menu);
    // The chosen related file: selected when listed, else added (a regular
    // file only) and its settings shown.
    void AddRelatedFile(AttachmentEntry& entry);
    void ShowWarning(const CString& text);
    // A document without frame or views on a new trace file at path, which
    // it keeps open; null (the file deleted) when the trace cannot be made.
    static COrvalenDoc* CreateTargetDocument(const CString& path);
    // The filter's calls, an exception from one logged and taken as failed.
    void EndFilter(CImportFilter* filter, bool aborted);

    CStatic m_progressLabel;
    CButton m_addButton;
    CDropDownButton m_addMenuButton;
    CButton m_importButton;
    CButton m_abortButton;
    CProgressCtrl m_progressBar;
    CButton m_closeButton;
    int m_targetMode = kMergeIntoDocument;
    CString m_targetFolder;
    CImportFileListBox m_fileList;
    // The document given, then after each run the active one; during a run
    // in modes 1 and 2 the current file's new target document, owned here.
    COrvalenDoc* m_document;
    // m_document is a target this run made, to be closed and deleted here.
    bool m_ownsDocument = false;
    bool m_importing = false;
    int m_currentIndex = 0;
    std::int64_t m_totalSize = 0;
    std::int64_t m_doneSize = 0;
    ImportFileItem* m_currentItem = nullptr;
    int m_problemCount = 0;
};
