// CDialog: a CWnd over a dialog of the dialog manager, modal (DoModal) or
// modeless (Create), from a template resource or one in memory; dialog data
// exchange (UpdateData, DoDataExchange with the DDX_ routines); and
// CDialogTemplate, a dialog template in global memory that can be given
// another font.
#pragma once

#include "platform/afxwin/wnd.h"
#include "platform/dialogs/dialogs.h"
#include "platform/mfc/exception.h"
#include "platform/win32/globalmemory.h"

class CDataExchange;
namespace platform {
class ModalOwner;
}

// Thrown by CDataExchange::Fail after the user has been told what is wrong.
class CUserException : public CException {
public:
    explicit CUserException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};
[[noreturn]] void AfxThrowUserException();

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modeless: the dialog is made from the template at once; the owner stays enabled.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                                void* lpDialogInit = nullptr);
    BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);

    // Modal from a template in memory (which must outlive DoModal); RT_DLGINIT
    // data in lpDialogInit fills list and combo boxes.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
    // Runs the dialog, centred on its owner unless its OnInitDialog placed
    // it: its owner is disabled until it ends (however it ends), when the
    // window that was active before gets the activation back
    // (platform/user/modalowner.h); the loop sends WM_KICKIDLE while idle,
    // and where nobody can answer the dialog is answered at its loop's first
    // idle (platform/dialogs/dialoganswer.h).
    // Returns EndDialog's result; -1 when the template is missing or the
    // dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // bSaveAndValidate: controls to members (FALSE: members to controls).
    // FALSE when a value could not be taken (the user was told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCTSTR m_lpszTemplateName = nullptr;  // a name, or an id made with MAKEINTRESOURCE
    UINT m_nIDHelp = 0;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    HGLOBAL m_hDialogTemplate = nullptr;
    void* m_lpDialogInit = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void PreInitDialog();
    // Fills list and combo boxes from RT_DLGINIT data.
    BOOL ExecuteDlgInit(void* lpResource);
    // Makes the window from a template, attached to this object.
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    // The modal loop where nobody can answer the dialog (platform/dialogs/dialoganswer.h).
    void RunAnsweredLoop();

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_templateName;  // a copy of a named template's name
    platform::ModalOwner* m_modalOwner = nullptr;  // while DoModal runs
};

// One exchange between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control with the id, remembered for Fail; a missing one throws.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control (selecting an edit's text) and throws CUserException.
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Attaches the object to the control the first time (subclassing it).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The control's text; numbers are read whole or refused with a message.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// A check box's state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button of the group that starts at nIDC (a
// WS_GROUP control), -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// A dialog template in global memory, in either form.
class CDialogTemplate {
public:
    explicit CDialogTemplate(const DLGTEMPLATE* pTemplate = nullptr);
    explicit CDialogTemplate(HGLOBAL hGlobal);
    ~CDialogTemplate();
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    // Copies a template of cb bytes; FALSE when they are not one.
    BOOL SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb);
    // Copies the dialog resource of the resource module.
    BOOL Load(LPCTSTR lpDialogTemplateID);
    // Gives the template this font (DS_SETFONT), keeping its form.
    BOOL SetFont(LPCTSTR lpFaceName, WORD nFontSize);
    BOOL GetFont(CString& strFaceName, WORD& nFontSize) const;
    static BOOL GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize);
    // The caller owns the memory afterwards.
    HGLOBAL Detach();
    // The bytes a template occupies (read as far as it goes); 0 when it is not one.
    static UINT GetTemplateSize(const DLGTEMPLATE* pTemplate);

    HGLOBAL m_hTemplate = nullptr;
    DWORD m_dwTemplateSize = 0;
    BOOL m_bSystemFont = FALSE;  // the template names no font
};
