// CImportErrorDlg shows the warnings and errors of one import: a headline
// and CImportMessageListBox, one owner-drawn row per message with an error
// or warning icon and the message's text, wrapped to two lines.
#pragma once

#include "controls/CResizableDialog.h"
#include "platform/afxwin/controls.h"
#include "services/import/ImportManager.h"

// One message of the list as a row holds it: its key and (error flag, text).
using ImportMessageEntry = ImportMessageList::value_type;

class CImportMessageListBox : public CListBox {
public:
    // Each row's item data is an ImportMessageEntry that the list does not own.
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // Two lines of the list's font (the interface font before the list has a
    // window) and a margin: 2 x text height + 2 x external leading + 8.
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CImportErrorDlg : public CResizableDialog {
public:
    // The list must outlive the dialog.
    CImportErrorDlg(CWnd* parent, const ImportMessageList* messages, const CString& headline);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnCloseButton();
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    DECLARE_MESSAGE_MAP()

private:
    const ImportMessageList* m_messages;
    CImportMessageListBox m_list;
    CString m_headline;
};
