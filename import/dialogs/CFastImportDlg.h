// CFastImportDlg converts one file of an older trace format into a trace
// file, so that the document can open it: it asks where the converted file
// goes (beside the source, which is deleted after a clean conversion, or at a
// path of the user's), runs the import module's filter into a new trace file
// in the idle time of its own modal loop with a progress bar, and says
// whether it succeeded. The document's trace handle then holds the
// converted file.
//
//   idle --Convert--> busy --steps ended--> closed (succeeded) or idle (target discarded)
//                          --Abort--> idle (target discarded)
#pragma once

#include <memory>

#include "controls/CGuiFontDialog.h"
#include "platform/afxwin/commonctrls.h"
#include "platform/afxwin/controls.h"
#include "services/import/FastImport.h"

class CImportDllInfo;
class CImportFilter;
class COrvalenDoc;

class CFastImportDlg : public CGuiFontDialog {
public:
    // Where the converted file goes.
    enum Mode {
        kReplaceSource = 0,  // beside the source, with the trace extension; the source is deleted
        kNewLocation = 1,    // the path in the edit box
    };

    // The document's trace handle receives the converted file; the module
    // description belongs to the import manager.
    CFastImportDlg(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer, CWnd* parent = nullptr);
    ~CFastImportDlg() override;

    bool Succeeded() const { return m_succeeded; }
    // The module wrote the trace file itself.
    bool WasConvertedByFilter() const { return m_convertedByFilter; }
    // The converted file, read by the caller once the dialog closed.
    const CString& GetTargetPath() const { return m_targetPath; }

    // The dialog shown over parent, as the document's open road asks for it.
    static FastImportOutcome Run(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer,
                                 CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnOptionChanged();
    afx_msg void OnBrowse();
    afx_msg void OnConvert();
    afx_msg void OnAbort();
    afx_msg void OnDestroy();
    // Runs the filter's steps for about 100 ms; nonzero while work remains.
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetBusy(bool busy, int percent);
    // Convert, the edit box and Browse as the mode and the typed path allow.
    void UpdateOptionControls();
    // The filter's EndImport; an exception from it is logged.
    void EndFilter(bool aborted);
    // Closes the document's trace and deletes the target; a file error is ignored.
    void DiscardTarget();
    // Whether the target names the source file itself, by its normalised
    // path or as the same file on disk.
    bool TargetIsSource() const;
    int ShowMessage(const CString& text, UINT type);

    CButton m_convertButton;
    CButton m_abortButton;
    CButton m_cancelButton;
    CButton m_browseButton;
    CEdit m_targetEdit;
    CStatic m_progressLabel;
    CProgressCtrl m_progressBar;
    int m_mode = kNewLocation;
    CString m_targetPath;
    CString m_sourcePath;
    CString m_defaultTargetPath;
    bool m_busy = false;
    bool m_succeeded = false;
    bool m_convertedByFilter = false;
    COrvalenDoc* m_document;
    CImportDllInfo* m_importer;
    std::unique_ptr<CImportFilter> m_filter;
};
