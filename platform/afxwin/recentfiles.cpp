// The recent-file list: its order, its registry values and its menu items.
#include "platform/afxwin/recentfiles.h"

#include "platform/afxwin/appcommands.h"
#include "platform/afxwin/docview.h"
#include "platform/afxwin/winthread.h"

#include <algorithm>
#include <string>

// Keeps a fixed array of m_nSize paths, newest first, in which an empty string is a free slot. Add
// and Remove shift entries without changing the number of slots, ReadList and WriteList exchange
// them with the application's profile, and UpdateMenu shows those before the first empty slot. A
// negative nSize counts as 0, which leaves a list that holds nothing.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::max(nSize, 0)),
      m_arrNames(static_cast<std::size_t>(std::max(nSize, 0))),
      m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen) {}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
    if (m_nSize == 0 || !lpszPathName || !*lpszPathName)
        return;
    // Normalised first, because the search below compares exactly.
    CString path = AfxFullPath(lpszPathName);
    int i = 0;
    // Stops one short of the end, so a path that is not found lands on the last slot, whose entry
    // is dropped. With A B C D, adding C stops at 2 and gives C A B D; adding E stops at 3 and
    // gives E A B C.
    while (i < m_nSize - 1 && m_arrNames[static_cast<std::size_t>(i)] != path)
        ++i;
    for (; i > 0; --i)
        m_arrNames[static_cast<std::size_t>(i)] = m_arrNames[static_cast<std::size_t>(i - 1)];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    // Refills the end so that the array keeps m_nSize slots.
    m_arrNames.emplace_back();
}

namespace {

// Calls visit(value name, entry) for every entry, with the application whose profile holds them.
template <class Visit>
void ForEachEntry(CRecentFileList& list, Visit visit) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < list.m_nSize; ++i) {
        CString entry;
        entry.Format(list.m_strEntryFormat, i + 1);  // "File1", "File2", ...
        // list[i] is a reference, which is how ReadList's visitor fills the list directly.
        visit(*app, entry, list[i]);
    }
}

}  // namespace

void CRecentFileList::ReadList() {
    ForEachEntry(*this, [this](CWinApp& app, const CString& entry, CString& name) {
        name = app.GetProfileString(m_strSectionName, entry, L"");
    });
}

void CRecentFileList::WriteList() {
    // An empty entry has no value.
    ForEachEntry(*this, [this](CWinApp& app, const CString& entry, CString& name) {
        app.WriteProfileString(m_strSectionName, entry, name.IsEmpty() ? nullptr : name.GetString());
    });
}

namespace {

// The path as the menu shows it: whole, or with its middle cut to fit.
CString DisplayName(const CString& path, int maxLength) {
    std::wstring text = path.GetString();
    // A limit of 4 or less, the default 0 included, means no cutting.
    if (maxLength > 4 && static_cast<int>(text.size()) > maxLength) {
        std::size_t slash = text.find_last_of(L'/');
        std::wstring name = slash == std::wstring::npos ? text : text.substr(slash);
        // With a limit of 20, "/home/docs/report.txt" (21) has the name "/report.txt" (11), so 20
        // - 11 - 3 = 6 characters stay: "/home/.../report.txt". A name too long for the limit is
        // still shown whole after the dots.
        std::size_t keep = static_cast<std::size_t>(maxLength) > name.size() + 3 ? maxLength - name.size() - 3 : 0;
        text = text.substr(0, keep) + L"..." + name;
    }
    // An '&' in a name is shown, not taken as a mnemonic.
    std::wstring doubled;
    for (wchar_t c : text) {
        doubled += c;
        if (c == L'&')
            doubled += L'&';
    }
    return CString(doubled.c_str());
}

}  // namespace

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
    // Saved once, before the item is first replaced by entries; the empty list needs it later.
    if (m_strOriginal.IsEmpty() && pCmdUI->m_pMenu)
        pCmdUI->m_pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_nSize == 0 || m_arrNames[0].IsEmpty()) {
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!pCmdUI->m_pMenu)
        return;
    CMenu* menu = pCmdUI->m_pMenu;
    // Clears the entries of the previous update, whose commands run on from the first one's.
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    for (int i = 0; i < m_nSize; ++i) {
        const CString& path = m_arrNames[static_cast<std::size_t>(i)];
        if (path.IsEmpty())
            break;
        // With m_nStart 0 the entries count 1, 2 and so on to 16, then start at 1 again. Only 1 to
        // 10 get a mnemonic, with 0 as the key for 10.
        const int number = static_cast<int>((static_cast<UINT>(i) + m_nStart) % 16) + 1;
        CString text;
        if (number < 10)
            text.Format(L"&%d %s", number, DisplayName(path, m_nMaxDisplayLength).GetString());
        else if (number == 10)
            text.Format(L"1&0 %s", DisplayName(path, m_nMaxDisplayLength).GetString());
        else
            text.Format(L"%d %s", number, DisplayName(path, m_nMaxDisplayLength).GetString());
        menu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
    }
    // The update goes on after the last item added, all of them enabled.
    pCmdUI->m_nIndex--;
    // The number of items has changed, and the caller's loop over the menu runs to this limit.
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
