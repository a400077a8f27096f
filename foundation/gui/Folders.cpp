/*
 * Keeps a configured and a last used folder for each kind, and finds the user's documents folder,
 * the program's data folder and the filters of the document templates. The two tables live for the
 * whole run and are shared by the getters and setters, without locking. A last folder that is
 * still empty is filled from the configured one when first asked for.
 */
#include "foundation/gui/Folders.h"

#include "foundation/PathHelpers.h"
#include "platform/afxwin/docview.h"
#include "platform/afxwin/winthread.h"
#include "platform/shell/shlobj.h"
#include "resources/resource.h"

#include <array>

namespace {

struct FolderTables {
    std::array<CString, kFolderKinds> configured;
    std::array<CString, kFolderKinds> last;
};

FolderTables& Tables() {
    // Built on first use, so the tables are ready even for a call made during static
    // initialization.
    static FolderTables tables;
    return tables;
}

// A kind is used directly as an array index, so the getters and setters check it here first.
bool IsKnownKind(FolderKind kind) { return kind >= 0 && kind < kFolderKinds; }

}  // namespace

CString GetDefaultFolder(FolderKind kind) { return IsKnownKind(kind) ? Tables().configured[kind] : CString(); }

void SetDefaultFolder(FolderKind kind, LPCWSTR path) {
    if (!IsKnownKind(kind))
        return;
    CString folder = path;
    if (!folder.IsEmpty())
        AppendPathSeparator(folder);
    Tables().configured[kind] = folder;
}

CString GetLastFolder(FolderKind kind) {
    if (!IsKnownKind(kind))
        return CString();
    CString& last = Tables().last[kind];
    // The fallback is stored, so a later SetDefaultFolder no longer changes this kind's last
    // folder.
    if (last.IsEmpty())
        last = Tables().configured[kind];
    return last;
}

void SetLastFolder(FolderKind kind, LPCWSTR path) {
    if (!IsKnownKind(kind))
        return;
    CString folder = WithoutLongPathPrefix(path);
    AppendPathSeparator(folder);
    Tables().last[kind] = folder;
}

CString GetDocumentsFolder() {
    wchar_t documents[MAX_PATH] = {};
    return SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE) ? CString(documents) : CString();
}

CString GetProgramDataFolder() {
    wchar_t data[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, data, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, FALSE))
        return CString();
    CString name;
    name.LoadString(IDS_PROGRAM_NAME);
    CString folder(data);
    AppendPathSeparator(folder);
    folder += name;
    // A folder that already exists counts as success; other failures give an empty result.
    if (!::CreateDirectoryW(folder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return CString();
    AppendPathSeparator(folder);
    return folder;
}

void GetDocTemplateFilter(CWinApp* application, CString& filter, CString& defaultExtension) {
    filter.Empty();
    defaultExtension.Empty();
    if (application == nullptr)
        return;
    POSITION position = application->GetFirstDocTemplatePosition();
    while (position != nullptr) {
        CDocTemplate* docTemplate = application->GetNextDocTemplate(position);
        CString name;
        CString extension;
        docTemplate->GetDocString(name, CDocTemplate::filterName);
        docTemplate->GetDocString(extension, CDocTemplate::filterExt);
        // With the name "Text" and the extension ".txt" this adds "Text|*.txt|", and the default
        // extension becomes "txt" without its dot.
        filter += name + L"|*" + extension + L"|";
        if (defaultExtension.IsEmpty())
            defaultExtension = extension.Mid(1);
    }
}
