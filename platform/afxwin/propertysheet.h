// CPropertySheet and CPropertyPage: the class library's property sheets on
// the dialog manager's (platform/dialogs/prsht.h). A page is a CDialog made
// when the sheet first shows it; the sheet's PSN_ notifications reach the
// page's OnSetActive, OnKillActive, OnApply, OnReset and OnQueryCancel.
#pragma once

#include "platform/afxwin/dialog.h"
#include "platform/afxwin/tabctrl.h"
#include "platform/dialogs/prsht.h"
#include "platform/mfc/array.h"

#include <vector>

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

    // Enables (or, when no page of the sheet has changes left, disables) the sheet's Apply button.
    void SetModified(BOOL bChanged = TRUE);
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    virtual BOOL OnSetActive();    // the first time nothing, later UpdateData(FALSE)
    virtual BOOL OnKillActive();   // UpdateData(TRUE)
    virtual BOOL OnApply();        // OnOK, TRUE
    virtual void OnReset();        // OnCancel
    virtual BOOL OnQueryCancel();  // TRUE
    void OnOK() override;          // nothing: the sheet ends, not the page
    void OnCancel() override;

    // Fills in the description's template fields for the sheet (a page
    // given a template in memory uses PSP_DLGINDIRECT).
    virtual void PreProcessPageTemplate(PROPSHEETPAGEW& psp, BOOL bWizard);

    PROPSHEETPAGEW m_psp{};
    CString m_strCaption;
    CString m_strHeaderTitle;
    CString m_strHeaderSubTitle;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    BOOL m_bFirstSetActive = TRUE;
};

// The class library's own sheet callback: on PSCB_PRECREATE it gives the
// template the style of the sheet being made (its Create's style).
int CALLBACK AfxPropSheetCallback(HWND hWnd, UINT message, LPARAM lParam);

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    // The sheet's tab control (null before the sheet exists).
    CTabCtrl* GetTabControl() const;
    // Rows of tabs (the default) or one scrolling row; before the sheet is made.
    void EnableStackedTabs(BOOL bStacked);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    BOOL PressButton(int nButton);

    // 1 (IDOK) after OK, IDCANCEL after Cancel, -1 when the sheet could not be made.
    virtual INT_PTR DoModal();
    // Modeless; dwStyle -1: popup, visible, caption, modal frame, context help,
    // font, 3-D look, and the system menu unless the sheet is a wizard.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    // Builds m_psh's page descriptions from the pages (before the sheet is made).
    virtual void BuildPropPageArray();
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    PROPSHEETHEADERW m_psh{};
    CPtrArray m_pages;
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bStacked = TRUE;
    BOOL m_bModeless = FALSE;

protected:
    void PostNcDestroy() override;
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    void HookCreation();

    std::vector<PROPSHEETPAGEW> m_descriptions;  // m_psh.ppsp while the sheet is made
    mutable CTabCtrl m_tabCtrl;
};
