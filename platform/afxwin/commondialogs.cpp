// CFileDialog and CColorDialog on the common dialog calls.
#include "platform/afxwin/commondialogs.h"

#include "platform/afxwin/winthread.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cwchar>

// Fills the structures of the system's file and colour dialogs, shows the dialogs and reads the
// answers back. The constructors set up the structure, DoModal adds the owner and makes the call,
// and the answer stays in that structure for the getters. A POSITION of the file walk is a pointer
// into the file buffer, so that buffer must stay in place and unchanged during the walk.
IMPLEMENT_DYNAMIC(CCommonDialog, CWnd)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

HWND CCommonDialog::OwnerWindow() const {
    CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd);
    return owner ? owner->GetSafeHwnd() : nullptr;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    // Points into this object's own arrays, which start zeroed, so the dialog opens with an empty
    // name unless one is copied in below.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    // A start name too long for the buffer is left out rather than cut.
    if (lpszFileName && std::wcslen(lpszFileName) < MAX_PATH)
        std::wcscpy(m_szFileName, lpszFileName);
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        // The call takes strings separated by zeros: "Text|*.txt||" becomes "Text", "*.txt" and an
        // empty string that ends the list.
        std::replace(m_strFilter.begin(), m_strFilter.end(), L'|', L'\0');
        m_strFilter.append(2, L'\0');  // the list ends in two zeros however it was written
        // Taken only after the append, since growing the string can move its characters.
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = OwnerWindow();
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

POSITION CFileDialog::GetStartPosition() const {
    if (m_ofn.lpstrFile == nullptr || m_ofn.lpstrFile[0] == L'\0')
        return nullptr;
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const wchar_t* start = m_ofn.lpstrFile;
    const auto* at = reinterpret_cast<const wchar_t*>(pos);
    if (at == nullptr || start == nullptr) {
        pos = nullptr;
        return CString();
    }
    const std::size_t firstLength = std::wcslen(start);
    // One file: the text is its path. Several: the folder, then each name.
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || start[firstLength + 1] == L'\0') {
        pos = nullptr;
        return CString(start);
    }
    // A walk starts at the folder, which is no file, so the first call steps over it to the first
    // name.
    if (at == start)
        at = start + firstLength + 1;
    CString path(start);
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'/')
        path += L'/';
    path += at;
    // An empty string ends the list. For "/d", "a", "b" the first call gives "/d/a" and leaves pos
    // at "b"; the second gives "/d/b" and sets pos to null.
    const wchar_t* next = at + std::wcslen(at) + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(next)) : nullptr;
    return path;
}

CString CFileDialog::GetPathName() const {
    POSITION pos = GetStartPosition();
    return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    // ReverseFind gives -1 when there is no slash, so Mid then starts at 0 and keeps the whole
    // text.
    return path.Mid(path.ReverseFind(L'/') + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// One array serves the whole program: the constructor points the structure at it, so custom
// colours defined in one dialog are there in the next.
COLORREF CColorDialog::clrSavedCustom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cc{} {
    m_cc.lStructSize = sizeof m_cc;
    m_cc.Flags = dwFlags;
    m_cc.lpCustColors = clrSavedCustom;
    m_cc.rgbResult = clrInit;
    if (clrInit != 0)
        m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
    m_cc.hwndOwner = OwnerWindow();
    return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
