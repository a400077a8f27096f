// CDHtmlDialog: the class library's HTML dialog in the form this platform
// gives it, a child window that shows the program's own HTML pages in the
// layer's read-only rich-text view. "res://<program>/<id>" loads the HTML
// resource <id> of the resource module (else of the program); "#name"
// scrolls to an anchor of the page; "http:///" shows an empty page. Nothing
// else is loaded: there is no script, network or file access. Every
// navigation, link clicks included, first reaches OnBeforeNavigate, which
// may cancel it.
#pragma once

#include "platform/afxwin/wnd.h"

// Host flags of the view (read when it is made).
constexpr DWORD DOCHOSTUIFLAG_FLAT_SCROLLBAR = 0x00000080;
constexpr DWORD DOCHOSTUIFLAG_NO3DOUTERBORDER = 0x00200000;

class CDHtmlDialog : public CWnd {
    DECLARE_DYNAMIC(CDHtmlDialog)

public:
    CDHtmlDialog() = default;

    // Makes the view as a child of parent over rect (the parent's client
    // coordinates), with a sunken border unless the host flags say none.
    BOOL CreateView(CWnd* parent, const RECT& rect, UINT id);
    void SetHostFlags(DWORD flags) { m_dwHostFlags = flags; }

    // Navigates to the address (after OnBeforeNavigate); a page that cannot
    // be loaded leaves the view as it is.
    void Navigate(LPCTSTR lpszURL);
    // Navigates to "res://<program file>/<id>".
    void LoadFromResource(UINT nRes);
    // The address of the page shown; empty before the first.
    CString GetCurrentUrl() const { return m_currentUrl; }
    // The rich-text view window.
    HWND GetViewHwnd() const { return m_view; }

    DWORD m_dwHostFlags = 0;

protected:
    // Called before every navigation; set *pCancel to stop it. Does nothing here.
    virtual void OnBeforeNavigate(LPCTSTR lpszURL, BOOL* pCancel);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    bool ShowResourcePage(const CString& url);

    HWND m_view = nullptr;
    CString m_currentUrl;
};
