// CImportFormatDlg ("Specify File Format") asks for the format of a file
// that no import module recognised: it lists the formats of the modules not
// yet tried and lets the user pick one for the file, skip the file, stop
// adding files, or apply the pick to every further unknown file of the batch.
#pragma once

#include "controls/CGuiFontDialog.h"
#include "platform/afxwin/controls.h"

class CImportDllInfo;

class CImportFormatDlg : public CGuiFontDialog {
public:
    // The modal result of Skip; OK and Cancel end with IDOK and IDCANCEL.
    static constexpr int kSkip = 5;

    // chosenFilter: the file dialog's chosen filter, its description and
    // patterns joined by '|'; fileName: the file's name without its folder;
    // moreFiles: further unknown files follow in the batch.
    CImportFormatDlg(CWnd* parent, const CString& chosenFilter, const CString& fileName, bool moreFiles);

    // The module picked (null when none) and whether the pick applies to all
    // further unknown files.
    CImportDllInfo* GetResult(bool& applyToAll) const {
        applyToAll = m_applyToAll != 0;
        return m_selectedModule;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelChange();
    afx_msg void OnSkip();
    DECLARE_MESSAGE_MAP()

private:
    void FitMessage();

    CListBox m_formatList;
    CString m_message;
    int m_applyToAll = 0;
    CString m_chosenFilter;
    CImportDllInfo* m_selectedModule = nullptr;
    bool m_moreFiles;
};
