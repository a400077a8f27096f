// CLicenseTermsDlg shows one of the program's HTML pages (the licence
// agreement or the software notice) in a resizable dialog. Links to other
// pages of the program and to anchors stay in the view; every other address
// goes to the shell (the user's browser or mail program).
#pragma once

#include "controls/CResizableDialog.h"
#include "platform/afxwin/htmldialog.h"

class CLicenseTermsDlg : public CResizableDialog {
public:
    // The HTML view: the navigation filter.
    class CDHtmlDialogEx : public CDHtmlDialog {
    public:
        // Whether an address is shown in the view ("http:///", "res://...",
        // "#..."); everything else is handed to the shell.
        static bool StaysInView(const CString& url);

    protected:
        void OnBeforeNavigate(LPCTSTR lpszURL, BOOL* pCancel) override;
    };

    // Without a parent window; DoModal runs it.
    CLicenseTermsDlg(const CString& title, UINT htmlResource);

    CDHtmlDialogEx& GetView() { return m_view; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnCloseButton();
    DECLARE_MESSAGE_MAP()

private:
    CString m_title;
    UINT m_htmlResource;
    CDHtmlDialogEx m_view;
};
