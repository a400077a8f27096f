// CRecentFileList: the recent-file list of the application, kept in the
// registry (a section with one value "File1", "File2", ... per entry) and
// shown in the menu in place of its first command.
#pragma once

#include "platform/afxwin/cmdtarget.h"
#include "platform/mfc/afx.h"

#include <vector>

class CRecentFileList {
public:
    // nStart: the index of the first entry's command after ID_FILE_MRU_FILE1;
    // lpszEntryFormat: the value names, with %d for the number from 1.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 0);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    CString& operator[](int nIndex) { return m_arrNames.at(static_cast<std::size_t>(nIndex)); }
    // Puts the path (normalised) first; the same path further down moves up
    // from there, else the last entry drops out. Paths compare exactly.
    virtual void Add(LPCTSTR lpszPathName);
    // Removes an entry; the ones after it move up.
    virtual void Remove(int nIndex);
    // Shows the entries as "&1 path" ... in place of the update's item, or
    // the item's own text greyed when the list is empty.
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    virtual void ReadList();
    // Writes every entry; empty entries' values are deleted.
    virtual void WriteList();

    int m_nSize;
    std::vector<CString> m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strOriginal;  // the menu item's text shown while the list is empty
};
