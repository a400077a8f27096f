// GetOpenFileNameW and GetSaveFileNameW: the request from OPENFILENAMEW, an
// answerer's or a person's choice (Qt's file dialog), the dialog's rules
// applied to it, and the result written back without cutting anything.
#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/internal/dialog_support.h"
#include "platform/user/qtmodal.h"
#include "platform/commdlg/internal/file_filter.h"

#include "platform/shell/shellapi.h"
#include "platform/user/messagebox.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <QFileDialog>
#include <QStringList>

#include <cwchar>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using platform::FileDialogRequest;

// Runs the open and save dialogs as one sequence: the caller's structure is checked and turned
// into a request, an answerer or a person fills in the request, the choice is checked, and the
// result is written back. The request is the only thing the two kinds of answer share, so later
// steps treat them alike except for the overwrite question, which Qt's dialog has already asked. A
// cancelled or refused choice returns FALSE with the extended error still 0, while a bad structure
// or a short buffer sets a code.
fs::path PathOf(const std::wstring& wide) { return fs::path(platform::WideToNative(wide)); }
std::wstring WideOf(const fs::path& path) { return platform::NativeToWide(path.native()); }

FileDialogRequest RequestOf(const OPENFILENAMEW& ofn, bool save) {
    FileDialogRequest r;
    r.owner = ofn.hwndOwner;
    r.save = save;
    r.flags = ofn.Flags;
    r.title = ofn.lpstrTitle ? ofn.lpstrTitle : (save ? L"Save As" : L"Open");
    r.filters = platform::commdlg::ParseFilterList(ofn.lpstrFilter);
    // The index counts from 1, and anything out of range selects the first entry: with three
    // filters, 0 and 7 both become 1. Without filters it is left alone.
    if (!r.filters.empty())
        r.filterIndex = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= r.filters.size() ? ofn.nFilterIndex : 1;
    if (ofn.lpstrDefExt) {
        r.defaultExtension = ofn.lpstrDefExt;
        // CheckedChoice adds the '.' itself, so ".txt" is kept as "txt".
        if (!r.defaultExtension.empty() && r.defaultExtension.front() == L'.')
            r.defaultExtension.erase(0, 1);
    }
    // The name to start with; a name with a folder also gives the folder.
    std::wstring start(ofn.lpstrFile, wcsnlen(ofn.lpstrFile, ofn.nMaxFile));
    fs::path startPath = PathOf(start);
    // "/home/a/x.txt" gives the folder "/home/a" and the name "x.txt", and lpstrInitialDir is then
    // ignored.
    if (start.find(L'/') != std::wstring::npos) {
        r.folder = WideOf(startPath.parent_path());
        r.fileName = WideOf(startPath.filename());
    } else {
        r.fileName = start;
        if (ofn.lpstrInitialDir)
            r.folder = ofn.lpstrInitialDir;
    }
    std::error_code ec;
    // If the current folder cannot be read, the error code overload gives an empty path instead of
    // throwing.
    if (r.folder.empty())
        r.folder = WideOf(fs::current_path(ec));
    return r;
}

// A person chooses in Qt's file dialog, which keeps the flags' rules itself.
bool AskPerson(FileDialogRequest& r) {
    QFileDialog dialog(platform::commdlg::OwnerWidget(r.owner), QString::fromStdWString(r.title),
                       QString::fromStdWString(r.folder));
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (r.save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (r.flags & OFN_ALLOWMULTISELECT)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode((r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is a negative one, so it is set when the caller did not ask for the prompt.
    // ShowFileDialog then skips its own question for a person's choice, so nobody is asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (r.flags & OFN_OVERWRITEPROMPT) == 0);
    // The entries show their own names; the patterns Qt needs stay hidden.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList names;
    for (const platform::FileFilter& filter : r.filters)
        names << platform::commdlg::QtNameFilter(filter);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        // Subtracting 1 is valid because RequestOf leaves an index of at least 1 whenever there
        // are filters.
        dialog.selectNameFilter(names[static_cast<qsizetype>(r.filterIndex) - 1]);
    }
    if (!r.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdWString(r.defaultExtension));
    if (!r.fileName.empty())
        dialog.selectFile(QString::fromStdWString(r.fileName));
    if (!platform::user::RunQtDialogModal(dialog, r.owner))
        return false;
    for (const QString& file : dialog.selectedFiles())
        r.files.push_back(file.toStdWString());
    // The chosen filter is found again by its text, so of two identical entries the first is
    // reported. When nothing matches, the index from the request stays.
    qsizetype index = names.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        r.filterIndex = static_cast<DWORD>(index + 1);
    return true;
}

bool Refuse(const char* why, const fs::path& file) {
    platform::WriteStandardError("file dialog: " + std::string(why) + ", cancelled: " + file.string() + "\n");
    return false;
}

// Whether a person confirms replacing an existing file.
bool ConfirmOverwrite(const FileDialogRequest& r, const fs::path& file) {
    std::wstring text = WideOf(file.filename()) + L" already exists.\nDo you want to replace it?";
    // Only a Yes counts; every other result of the message box keeps the existing file.
    return MessageBoxW(r.owner, text.c_str(), L"Confirm Save As", MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The choice as the dialog takes it: full paths with the default extension
// where a name has none, every file in one folder. Empty when the dialog
// would not take it.
std::vector<fs::path> CheckedChoice(const FileDialogRequest& r, bool askOverwrite) {
    std::vector<fs::path> files;
    if (r.files.empty() || (r.files.size() > 1 && !(r.flags & OFN_ALLOWMULTISELECT)))
        return files;
    for (const std::wstring& chosen : r.files) {
        // A relative choice is taken from the request's folder, while an absolute one replaces it.
        // With the folder "/home/a", "../b/x" becomes "/home/b/x".
        fs::path file = (PathOf(r.folder) / PathOf(chosen)).lexically_normal();
        std::error_code ec;
        if (!file.has_filename() || fs::is_directory(file, ec))
            return (Refuse("a folder is no file", file), std::vector<fs::path>{});
        // The extension is added before the existence and overwrite tests, so that they look at
        // the name that will be returned: "notes" with "txt" is tested as "notes.txt".
        if (!file.has_extension() && !r.defaultExtension.empty())
            file += "." + platform::WideToNative(r.defaultExtension);
        // WriteResult stores a multiple choice as one folder followed by bare names, which cannot
        // express files from two folders.
        if (!files.empty() && file.parent_path() != files.front().parent_path())
            return (Refuse("the files are in different folders", file), std::vector<fs::path>{});
        if ((r.flags & OFN_FILEMUSTEXIST) && !fs::exists(file, ec))
            return (Refuse("the file does not exist", file), std::vector<fs::path>{});
        if ((r.flags & OFN_PATHMUSTEXIST) && !fs::is_directory(file.parent_path(), ec))
            return (Refuse("the folder does not exist", file), std::vector<fs::path>{});
        // One refusal drops the whole choice, including files already accepted in this loop.
        if (askOverwrite && r.save && (r.flags & OFN_OVERWRITEPROMPT) && fs::exists(file, ec) &&
            !ConfirmOverwrite(r, file))
            return {};
        files.push_back(file);
    }
    return files;
}

// Where the extension of a name starts (after its '.'); the terminating
// zero for a name without one, 0 for a name ending in '.'.
WORD ExtensionOffset(const std::wstring& text, std::size_t nameOffset) {
    std::size_t dot = text.rfind(L'.');
    // A dot before the name belongs to a folder: in "/a.b/readme" the last dot is at 2 and the
    // name starts at 5, so the result is the length, 11. "/a/x.txt" gives 5.
    if (dot == std::wstring::npos || dot < nameOffset)
        return static_cast<WORD>(text.size());
    return dot + 1 == text.size() ? 0 : static_cast<WORD>(dot + 1);
}

// Writes the result, or nothing (FNERR_BUFFERTOOSMALL) when it does not fit.
bool WriteResult(OPENFILENAMEW& ofn, const std::vector<fs::path>& files, DWORD filterIndex) {
    const bool multi = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    std::wstring text;  // every terminating zero included
    WORD nameOffset = 0;
    WORD extensionOffset = 0;
    if (files.size() == 1) {
        text = WideOf(files.front());
        // For "/a/x.txt" this is 8 - 5 = 3, the index of the 'x'.
        nameOffset = static_cast<WORD>(text.size() - WideOf(files.front().filename()).size());
        extensionOffset = ExtensionOffset(text, nameOffset);
        // With multiple selection allowed, a single file also gets the second zero, so a caller
        // walking the strings finds the end of the list.
        text += multi ? std::wstring(2, L'\0') : std::wstring(1, L'\0');
    } else {
        // Files x and y in "/a" become "/a", zero, "x", zero, "y", zero, zero. The name offset is
        // then 3, just past the folder's zero, and the extension offset stays 0.
        text = WideOf(files.front().parent_path()) + L'\0';
        nameOffset = static_cast<WORD>(text.size());
        for (const fs::path& file : files)
            text += WideOf(file.filename()) + L'\0';
        text += L'\0';
    }
    const std::wstring title = WideOf(files.front().filename());
    // The strict comparison leaves room for the title's terminating zero, which text.size()
    // already includes for the path.
    const bool titleFits = ofn.lpstrFileTitle == nullptr || title.size() < ofn.nMaxFileTitle;
    if (text.size() > ofn.nMaxFile || !titleFits) {
        // The first character of the buffer carries the length needed, zeros included, so the
        // caller can retry with a larger one. When only the title is too long, the path buffer is
        // left untouched.
        if (text.size() > ofn.nMaxFile && ofn.nMaxFile >= 1)
            ofn.lpstrFile[0] = static_cast<wchar_t>(text.size());
        platform::commdlg::SetExtendedError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::wmemcpy(ofn.lpstrFile, text.data(), text.size());
    if (ofn.lpstrFileTitle)
        std::wmemcpy(ofn.lpstrFileTitle, title.c_str(), title.size() + 1);
    ofn.nFileOffset = nameOffset;
    ofn.nFileExtension = extensionOffset;
    if (filterIndex != 0)
        ofn.nFilterIndex = filterIndex;
    return true;
}

BOOL ShowFileDialog(LPOPENFILENAMEW ofn, bool save) {
    using namespace platform::commdlg;
    // Clearing the error first keeps a failure of an earlier dialog from being read as this one's.
    SetExtendedError(0);
    if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialogRequest request = RequestOf(*ofn, save);
    bool answered = false;
    bool byPerson = false;
    // The answerer is copied before it is called, so the thread's slot can be replaced while it
    // runs.
    if (platform::FileDialogAnswerer answerer = CurrentFileAnswerer())
        answered = answerer(request);
    else if (!CancelWhenNobodyCanAnswer(save ? "save dialog" : "open dialog", request.title))
        answered = byPerson = AskPerson(request);
    if (!answered)
        return FALSE;
    if (request.filterIndex > request.filters.size())
        request.filterIndex = 0;  // no such filter: nFilterIndex stays
    std::vector<fs::path> files = CheckedChoice(request, !byPerson);
    if (files.empty() || !WriteResult(*ofn, files, request.filterIndex))
        return FALSE;
    if (!(ofn->Flags & OFN_DONTADDTORECENT))
        for (const fs::path& file : files)
            SHAddToRecentDocs(SHARD_PATHW, WideOf(file).c_str());
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return ShowFileDialog(lpofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return ShowFileDialog(lpofn, true); }
