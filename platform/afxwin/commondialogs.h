// The class library's common dialogs: CFileDialog (opening and saving
// files) and CColorDialog, on GetOpenFileNameW, GetSaveFileNameW and
// ChooseColorW. A test answers them as it answers those calls
// (platform/commdlg/dialog_answers.h).
#pragma once

#include "platform/afxwin/wnd.h"
#include "platform/commdlg/commdlg.h"
#include "platform/mfc/position.h"

#include <string>

// The base of the common dialogs: the parent whose window owns the dialog.
class CCommonDialog : public CWnd {
    DECLARE_DYNAMIC(CCommonDialog)

public:
    explicit CCommonDialog(CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {}
    // Shows the dialog modally: IDOK or IDCANCEL.
    virtual INT_PTR DoModal() = 0;

protected:
    // The owner's window, as CWnd::GetSafeOwner finds it.
    HWND OwnerWindow() const;

    CWnd* m_pParentWnd;
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)

public:
    // lpszFilter: pairs of name and patterns, each followed by '|', the list
    // ending in "||". m_ofn may be changed before DoModal (a larger file
    // buffer for several files, the filter, the title, the start folder).
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    OPENFILENAMEW m_ofn;
    OPENFILENAMEW& GetOFN() { return m_ofn; }
    const OPENFILENAMEW& GetOFN() const { return m_ofn; }

    INT_PTR DoModal() override;

    // After OK: the (first) chosen file's path, its name and its extension
    // (without the '.').
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    // Walks the chosen files: null when there is none; GetNextPathName gives
    // each full path and moves pos on (null after the last).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

protected:
    BOOL m_bOpenFileDialog;
    std::wstring m_strFilter;  // lpszFilter with each '|' made a zero
    CString m_strDefExt;
    wchar_t m_szFileName[MAX_PATH] = {};
    wchar_t m_szFileTitle[MAX_PATH] = {};  // a whole file name fits
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)

public:
    // A colour other than 0 is the one selected at the start (CC_RGBINIT).
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    CHOOSECOLORW m_cc;

    INT_PTR DoModal() override;
    // After OK: the chosen colour.
    COLORREF GetColor() const { return m_cc.rgbResult; }
    static COLORREF* GetSavedCustomColors() { return clrSavedCustom; }

    // The custom colours of dialogs that bring none of their own: white at
    // the start.
    static COLORREF clrSavedCustom[16];
};
