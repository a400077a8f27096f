/*
 * Runs the common open and save dialogs and the shell's folder picker. Both file functions build a
 * FileDialog, which supplies the start folder and a buffer of its own, and copy the result out
 * only after the user confirms. The folder of the resulting path is then stored for the kind, so
 * the next dialog of that kind starts there. The folder picker keeps no such memory: it starts
 * from the caller's folder, which its callback selects.
 */
#include "foundation/gui/FileDialogs.h"

#include "foundation/PathHelpers.h"
#include "platform/afxwin/commondialogs.h"
#include "platform/commdlg/browse_folder.h"
#include "platform/shell/objbase.h"
#include "resources/resource.h"

#include <cwchar>

namespace {

constexpr DWORD kSingleFileBuffer = kLongestPath;  // characters: a chosen path is never cut
constexpr DWORD kMultiFileBuffer = 65536;          // characters: the folder and every chosen name

// The caller's filter without the '|' at its end, then "|All Files|*.*|".
// Without a filter of the caller's the list starts with "All Files": a
// leading '|' would end the list before it.
CString FilterWithAllFiles(LPCWSTR filter) {
    CString text = filter != nullptr ? filter : L"";
    text.TrimRight(L'|');
    CString allFiles;
    allFiles.LoadString(IDS_ALL_FILES_FILTER);
    if (text.IsEmpty())
        allFiles.TrimLeft(L'|');
    return text + allFiles;
}

// The name and pattern of the filter at index (from 1) joined by '|'.
CString FilterAt(const CString& filter, DWORD index) {
    CString fields[2];
    int start = 0;
    // Each filter takes two fields, so index 2 in "A|*.a|B|*.b|" walks fields 0 to 3 and keeps 2
    // and 3, giving "B|*.b". A filter with too few fields gives an empty string.
    for (DWORD field = 0; field < 2 * index; ++field) {
        int end = filter.Find(L'|', start);
        if (end < 0)
            return CString();
        if (field >= 2 * (index - 1))
            fields[field % 2] = filter.Mid(start, end - start);
        start = end + 1;
    }
    return fields[0] + L"|" + fields[1];
}

// The dialog with the kind's last folder, the title and a file buffer holding
// the start path, as long as the buffer allows.
class FileDialog : public CFileDialog {
public:
    FileDialog(bool open, FolderKind kind, CWnd* parent, LPCWSTR title, const CString& filter,
               LPCWSTR defaultExtension, const CString& path, DWORD flags, DWORD bufferSize)
        : CFileDialog(open ? TRUE : FALSE, defaultExtension, nullptr, flags, filter, parent),
          m_folder(GetLastFolder(kind)),
          m_buffer(bufferSize, L'\0') {
        // The buffer starts zeroed and its last character is never written, so a start path that
        // is too long is cut but still terminated.
        wcsncpy(m_buffer.data(), path, bufferSize - 1);
        // m_ofn keeps bare pointers. The buffer and the folder are therefore members that live as
        // long as the dialog, and the caller's title must stay valid until DoModal returns.
        m_ofn.lpstrFile = m_buffer.data();
        m_ofn.nMaxFile = bufferSize;
        m_ofn.lpstrTitle = title;
        m_ofn.lpstrInitialDir = m_folder;
        m_ofn.nFilterIndex = 1;
    }

private:
    CString m_folder;
    std::vector<wchar_t> m_buffer;
};

void RememberFolderOf(FolderKind kind, const CString& path) {
    // A path without a folder part leaves the remembered folder as it was.
    const CString folder = GetPathFolder(path);
    if (!folder.IsEmpty())
        SetLastFolder(kind, folder);
}

DWORD RecentFlag(bool addToRecent) { return addToRecent ? 0 : OFN_DONTADDTORECENT; }

}  // namespace

bool ShowOpenFileDialog(FolderKind kind, CWnd* parent, LPCWSTR title, LPCWSTR filter, LPCWSTR defaultExtension,
                        CString& path, bool addToRecent, std::vector<CString>* multi, CString* chosenFilter) {
    DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | RecentFlag(addToRecent) |
                  (multi != nullptr ? OFN_ALLOWMULTISELECT : 0);
    // Kept in a variable because FilterAt needs the same text after the dialog: the chosen index
    // also counts the added "All Files" entry.
    CString filterText = FilterWithAllFiles(filter);
    FileDialog dialog(true, kind, parent, title, filterText, defaultExtension, path, flags,
                      multi != nullptr ? kMultiFileBuffer : kSingleFileBuffer);
    if (dialog.DoModal() != IDOK)
        return false;
    if (multi != nullptr) {
        multi->clear();
        // The paths are read from the dialog's own buffer, so they must be collected while the
        // dialog object exists.
        for (POSITION position = dialog.GetStartPosition(); position != nullptr;)
            multi->push_back(dialog.GetNextPathName(position));
        path = multi->empty() ? CString() : multi->front();
    } else {
        path = dialog.GetPathName();
    }
    if (chosenFilter != nullptr)
        *chosenFilter = FilterAt(filterText, dialog.m_ofn.nFilterIndex);
    RememberFolderOf(kind, path);
    return true;
}

bool ShowSaveFileDialog(FolderKind kind, CWnd* parent, LPCWSTR title, LPCWSTR filter, LPCWSTR defaultExtension,
                        CString& path, bool addToRecent, bool overwritePrompt) {
    // Only the folder has to exist; the file itself may be new.
    DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | RecentFlag(addToRecent) |
                  (overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    FileDialog dialog(false, kind, parent, title, FilterWithAllFiles(filter), defaultExtension, path, flags,
                      kSingleFileBuffer);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    RememberFolderOf(kind, path);
    return true;
}

bool BrowseForFolder(CWnd* parent, CString& folder) {
    wchar_t displayName[MAX_PATH] = {};  // one folder's name, which fits
    BROWSEINFOW info{};
    info.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    info.pszDisplayName = displayName;
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_DONTGOBELOWDOMAIN | BIF_RETURNONLYFSDIRS;
    info.lpfn = &BrowseForFolderCallback;
    // The picker hands this pointer to the callback as data. It stays valid because folder is not
    // changed until the picker has returned.
    info.lParam = reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(folder));
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
    if (item == nullptr)
        return false;
    std::vector<wchar_t> path(kLongestPath, L'\0');
    // The item list belongs to the caller, so it is released right after the conversion, before
    // the result is tested, and both outcomes free it.
    const bool chosen = ::SHGetPathFromIDListEx(item, path.data(), kLongestPath, GPFIDL_DEFAULT) != FALSE;
    ::CoTaskMemFree(item);
    if (!chosen)
        return false;
    CString result = path.data();
    AppendPathSeparator(result);
    folder = result;
    return true;
}

int BrowseForFolderCallback(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    // TRUE tells the picker that data is a path string and not an item list.
    if (message == BFFM_INITIALIZED && data != 0)
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}
