/*
 * Lists trace files in other formats and converts them one after another, either into the open
 * document or into new trace files beside the sources or in a chosen folder. A module is picked
 * per file by the chosen filter entry, then by extension, then by letting the modules look at the
 * content. OnImport only prepares the counters; the work is done in OnKickIdle, which starts the
 * item at m_currentIndex, steps it in short slices and moves on, until the list is through or
 * OnAbort ends the run. m_importing, m_currentItem, m_document and m_ownsDocument carry the state
 * between these calls. A target document made for one file has to be closed, or discarded on
 * failure, before the next file begins.
 */
#include "import/dialogs/CImportDlg.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "document/COrvalenDoc.h"
#include "foundation/LoggedCall.h"
#include "foundation/LongPath.h"
#include "foundation/NameHelpers.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/gui/FileDialogs.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/gui/Folders.h"
#include "foundation/gui/TaskbarProgress.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "foundation/renderer/Dib32Info.h"
#include "import/dialogs/CImportFormatDlg.h"
#include "platform/mfc/appname.h"
#include "platform/user/messagequeue.h"
#include "platform/user/popupmenu.h"
#include "platform/win32/file.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "services/remote/DovrentLink.h"
#include "storage/trace/Trace.h"
#include "platform/win32/utf8.h"

namespace {

// When the current run started (GetTickCount, milliseconds); one for the process.
DWORD g_importStartTick = 0;
// The view update hint of changed flags and data.
constexpr LPARAM kDataChangedHint = 9;
// A new target trace's cache budget while a filter writes it.
constexpr std::uint64_t kTargetMemoryLimit = 100ull * 1024 * 1024;
// How many numbered names a target may try before the folder counts as unusable.
constexpr int kMaxTargetNumber = 100'000;

// Runs call, a call into an import module; an exception from it is logged
// and gives failed instead.
template <class Call, class Result>
Result CallModule(const wchar_t* what, Call&& call, Result failed) {
    // Result is deduced from failed as well as from the call, so both must have the same type;
    // that is why callers cast nullptr to the pointer type they expect.
    return CallLoggingFailures(CAT_IMPORT, L"CImportDlg", what, std::forward<Call>(call), failed);
}

// The duplicates named by path in the message; more are shown as "...".
constexpr int kNamedDuplicates = 8;
// The width the duplicates' paths are shortened to, in pixels.
constexpr int kDuplicatePathWidth = 600;
// The longest wait for the sibling viewer's download, in milliseconds.
constexpr DWORD kDownloadTimeoutMs = 120'000;
// How long the download wait sleeps between status queries unless input comes.
constexpr DWORD kDownloadPollMs = 250;

// Texts that differ only in case count as equal, so a set holding "*.log" ignores a later "*.LOG"
// and keeps the first spelling.
struct CaseLess {
    bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};

// A module's filter string for path (null: a filter for no file).
CString FilterStringOf(CImportDllInfo* module, const wchar_t* path) {
    CString text;
    // The filter lives only for this query. The unique_ptr deletes it on return, and a module that
    // throws while creating one yields null and so an empty text.
    const std::unique_ptr<CImportFilter> filter(CallModule(
        L"creating a filter", [&] { return module->CreateFilter(path); }, static_cast<CImportFilter*>(nullptr)));
    // The address of the returned reference is taken only to give CallModule a pointer to return;
    // the text itself arrives through the argument.
    if (filter)
        CallModule(L"its filter string", [&] { return &filter->GetFilterString(text); },
                   static_cast<CString*>(nullptr));
    return text;
}

// The trimmed patterns of a filter string, after its first '|' (the whole
// text when it has none), split at ';'.
std::vector<CString> PatternsOf(const CString& filterString) {
    const int bar = filterString.Find(L'|');
    const CString list = bar >= 0 ? filterString.Mid(bar + 1) : filterString;
    std::vector<CString> patterns;
    int start = 0;
    // The bound includes the length, so the last pattern is handled like the others. For "*.a;
    // *.b" the ends are 3 and 8, which gives "*.a" and " *.b", trimmed to "*.b"; start then
    // becomes 9 and the loop ends. Empty pieces, as after a trailing ';', are dropped.
    while (start <= list.GetLength()) {
        int end = list.Find(L';', start);
        if (end < 0)
            end = list.GetLength();
        CString pattern = list.Mid(start, end - start);
        pattern.Trim();
        if (!pattern.IsEmpty())
            patterns.push_back(pattern);
        start = end + 1;
    }
    return patterns;
}

// The set's order decides the order of the patterns, so the text does not depend on the order in
// which the modules were asked.
CString Join(const std::set<CString, CaseLess>& patterns, const wchar_t* separator) {
    CString joined;
    for (const CString& pattern : patterns) {
        if (!joined.IsEmpty())
            joined += separator;
        joined += pattern;
    }
    return joined;
}

// The extension of the file name with its point; empty when it has none.
CString ExtensionOf(const wchar_t* path) {
    const CString text(path);
    const int nameStart = std::max(text.ReverseFind(L'/'), text.ReverseFind(L'\\')) + 1;
    const int dot = text.ReverseFind(L'.');
    // A point before the file name does not count: "dir.v1/trace" has its name at 7 and its point
    // at 3, so the result is empty. Without any point, dot is -1 and fails the same test.
    return dot >= nameStart ? text.Mid(dot) : CString();
}

CString FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return CString(slash == std::wstring::npos ? path.c_str() : path.c_str() + slash + 1);
}

// The error_code overload does not throw for a file system error; a missing or unreadable path
// simply gives false.
bool IsRegularFile(const wchar_t* path) {
    std::error_code error;
    return std::filesystem::is_regular_file(platform::WideToNative(path), error);
}

// The length test comes first, because the subtraction would wrap around for a text shorter than
// the ending. The comparison respects case.
bool EndsWith(const std::wstring& text, const wchar_t* end) {
    const std::wstring tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A path that cannot be normalised stands for itself, so two such paths still compare by their
// text instead of both being empty and equal.
std::wstring Normalized(const wchar_t* path) {
    std::wstring normal = io::NormalizePath(path);
    return normal.empty() ? std::wstring(path) : normal;
}

// The files of the document that a module reads, in the menu's order: those
// that are saved first, each part by name without regard to case. Each is
// named by its file name, or by its full path where file names are equal.
// The document's list keeps its own order, which the trace file stores and
// the listed files' filters point into.
std::vector<AttachmentEntry*> RelatedFilesInMenuOrder(AttachmentList& attachments) {
    // The pointers lead into the document's own list, so they hold only while no entry is added to
    // or removed from it.
    std::vector<AttachmentEntry*> entries;
    std::map<CString, int> nameCounts;
    for (AttachmentEntry& entry : attachments.m_entries)
        if (entry.m_importModule != nullptr) {
            // m_importModule is set by CountRelatedFiles; entries it skipped or found no module
            // for do not appear in the menu.
            entries.push_back(&entry);
            ++nameCounts[FileNameOf(entry.m_path)];
        }
    for (AttachmentEntry* entry : entries) {
        const CString name = FileNameOf(entry->m_path);
        // With "a/run.log" and "b/run.log" the count for "run.log" is 2 and both show their full
        // path; a single "run.log" shows just its name.
        entry->m_displayName = nameCounts[name] > 1 ? entry->m_path : std::wstring(name.GetString());
    }
    std::stable_sort(entries.begin(), entries.end(), [](const AttachmentEntry* a, const AttachmentEntry* b) {
        if (a->m_doNotSave != b->m_doNotSave)
            return !a->m_doNotSave;
        return CString(a->m_displayName.c_str()).CompareNoCase(b->m_displayName.c_str()) < 0;
    });
    return entries;
}

}  // namespace

// Finds the module for a file in three stages: by the name at the start of the chosen filter
// entry, by extension, and by content. Returns null when none fits. An empty chosenFilter names no
// module, so the search then begins with the extensions of all modules.
CImportDllInfo* FindImportInfoForFile(const wchar_t* path, const CString& chosenFilter) {
    const CImportManager& imports = GetImportManager();
    std::vector<CImportDllInfo*> named;
    for (INT_PTR i = 0; i < imports.GetCount(); ++i) {
        CImportDllInfo* module = imports.GetAt(i);
        // An empty name stands at the start of every text: it names nothing.
        const CString& name = module->m_internalName;
        // The entry's text begins with the module's name, as BuildImportFilterText writes it. One
        // name may be the start of another: for "Log2 (*.l2)" both "Log" and "Log2" are taken, and
        // the extension has to decide between them.
        if (!name.IsEmpty() && chosenFilter.Left(name.GetLength()) == name)
            named.push_back(module);
    }
    // A single named module is the user's explicit choice and is taken without looking at the
    // extension.
    if (named.size() == 1)
        return named.front();

    const CString extension = ExtensionOf(path);
    // When several modules share the chosen name, only those compete; modules of other formats
    // come in only when the entry named none, as with the entry for all formats.
    std::vector<CImportDllInfo*> considered = named;
    if (named.empty())
        for (INT_PTR i = 0; i < imports.GetCount(); ++i)
            considered.push_back(imports.GetAt(i));
    // Mid(1) drops the leading star, so "*.log" is compared as ".log" with the file's extension,
    // without regard to case. The first module in the manager's order wins.
    for (CImportDllInfo* module : considered)
        for (const CString& pattern : PatternsOf(FilterStringOf(module, path)))
            if (pattern.Mid(1).CompareNoCase(extension) == 0)
                return module;

    // Recognising reads the file: a FIFO or a device would block the reader.
    if (!named.empty() || !IsRegularFile(path))
        return nullptr;
    // The last resort is to ask each module in turn, with a fresh filter for the file. A module
    // that throws counts as not recognising it, and the next one is asked.
    for (INT_PTR i = 0; i < imports.GetCount(); ++i) {
        CImportDllInfo* module = imports.GetAt(i);
        const std::unique_ptr<CImportFilter> filter(CallModule(
            L"creating a filter", [&] { return module->CreateFilter(path); }, static_cast<CImportFilter*>(nullptr)));
        if (filter && CallModule(L"recognising the file", [&] { return filter->CanImport(); }, false))
            return module;
    }
    return nullptr;
}

// Builds the open dialog's filter as pairs of description and patterns, each closed by '|'. Two
// modules of the name "Log" with "*.a" and "*.b" give one entry, "Log (*.a; *.b)|*.a;*.b|", after
// the entry for all formats. Each description has to begin with the module's name, since
// FindImportInfoForFile recognises the choice by it.
CString BuildImportFilterText() {
    struct Group {
        CString name;  // as the group's first module writes it
        std::set<CString, CaseLess> patterns;
    };
    // The key ignores case, so modules whose names differ only in case share one entry; the map
    // also sorts the entries by name.
    std::map<CString, Group, CaseLess> groups;
    std::set<CString, CaseLess> all;
    const CImportManager& imports = GetImportManager();
    for (INT_PTR i = 0; i < imports.GetCount(); ++i) {
        CImportDllInfo* module = imports.GetAt(i);
        Group& group = groups[module->m_internalName];
        if (group.name.IsEmpty())
            group.name = module->m_internalName;
        // The null path asks for the patterns of the format in general, as no file has been chosen
        // yet.
        for (const CString& pattern : PatternsOf(FilterStringOf(module, nullptr))) {
            group.patterns.insert(pattern);
            all.insert(pattern);
        }
    }
    CString text = LoadText(IDS_IMPORT_ALL_FORMATS) + L"|" + Join(all, L";") + L"|";
    for (const auto& [key, group] : groups) {
        CString description;
        description.Format(L"%s (%s)", group.name.GetString(), Join(group.patterns, L"; ").GetString());
        text += description + L"|" + Join(group.patterns, L";") + L"|";
    }
    return text;
}

// WM_KICKIDLE is what MFC's modal loop sends to the dialog when its message queue is empty. The
// handler's nonzero result asks for another call, and this drives the import without a thread or a
// timer.
BEGIN_MESSAGE_MAP(CImportDlg, CResizableDialog)
    ON_BN_CLICKED(IDC_IMPORT_ADD, OnAdd)
    ON_BN_CLICKED(IDC_IMPORT_ADD_MENU, OnBrowseMenu)
    ON_BN_CLICKED(IDC_IMPORT_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_IMPORT_START, OnImport)
    ON_BN_CLICKED(IDC_IMPORT_ABORT, OnAbort)
    ON_BN_CLICKED(IDC_IMPORT_BROWSE, OnBrowseFolder)
    ON_BN_CLICKED(IDC_IMPORT_MODE_MERGE, OnModeChanged)
    ON_BN_CLICKED(IDC_IMPORT_MODE_SOURCE_FOLDER, OnModeChanged)
    ON_BN_CLICKED(IDC_IMPORT_MODE_FOLDER, OnModeChanged)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_WM_MENUCHAR()
    ON_WM_MEASUREITEM()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CImportDlg::CImportDlg(COrvalenDoc* document, CWnd* parent)
    : CResizableDialog(IDD_IMPORT, parent), m_targetFolder(GetLastFolder(FOLDER_TRACES)), m_document(document) {}

CImportDlg::~CImportDlg() = default;

// DDX_Radio stores the zero-based position of the checked button in its group, so the values of
// the target modes have to follow the order of the radio buttons, beginning with merge.
void CImportDlg::DoDataExchange(CDataExchange* pDX) {
    CResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IMPORT_PROGRESS_LABEL, m_progressLabel);
    DDX_Control(pDX, IDC_IMPORT_ADD, m_addButton);
    DDX_Control(pDX, IDC_IMPORT_ADD_MENU, m_addMenuButton);
    DDX_Control(pDX, IDC_IMPORT_START, m_importButton);
    DDX_Control(pDX, IDC_IMPORT_ABORT, m_abortButton);
    DDX_Control(pDX, IDC_IMPORT_PROGRESS_BAR, m_progressBar);
    DDX_Control(pDX, IDCANCEL, m_closeButton);
    DDX_Radio(pDX, IDC_IMPORT_MODE_MERGE, m_targetMode);
    DDX_Text(pDX, IDC_IMPORT_FOLDER, m_targetFolder);
    DDX_Control(pDX, IDC_IMPORT_FILE_LIST, m_fileList);
}

BOOL CImportDlg::OnInitDialog() {
    // The base call comes first: it runs DoDataExchange, which attaches the control members that
    // the lines below use.
    CResizableDialog::OnInitDialog();
    CRect close;
    m_closeButton.GetWindowRect(&close);
    // The settings button in the list takes the size of the Close button, so it fits the dialog at
    // any font or scaling.
    m_fileList.SetButtonSize(close.Width(), close.Height());
    m_fileList.SetListParent(this);
    // The count also stores the module of each related file, which the menu needs later. Only with
    // such files does the menu button take the place of the plain Add button; AddFiles recognises
    // this state by the hidden button.
    if (CountRelatedFiles() > 0) {
        CRect place;
        m_addButton.GetWindowRect(&place);
        ScreenToClient(&place);
        m_addButton.ShowWindow(SW_HIDE);
        m_addMenuButton.MoveWindow(&place);
        m_addMenuButton.ShowWindow(SW_SHOWNA);
    }
    ::CheckDlgButton(m_hWnd, IDC_IMPORT_OPEN_AFTER, BST_CHECKED);
    UpdateControls();
    return TRUE;
}

// The list's MeasureItem is called on the member directly, so the answer does not depend on the
// list window being attached to it already.
void CImportDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (nIDCtl == IDC_IMPORT_FILE_LIST)
        m_fileList.MeasureItem(lpMeasureItemStruct);
    else
        CResizableDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CImportDlg::OnFileListChanged() { UpdateControls(); }

void CImportDlg::OnModeChanged() { UpdateControls(); }

// Brings the controls in line with the mode, the list and the running state. It reads the dialog's
// fields into the members at the start and writes them back at the end, so callers that changed a
// member which a field shows must write that field before calling it.
void CImportDlg::UpdateControls() {
    // Notifications can come before the list control is attached; there is nothing to adjust then.
    if (!m_fileList.GetSafeHwnd())
        return;
    UpdateData(TRUE);
    const bool mergeAllowed = m_document != nullptr && !m_document->IsReadOnly() && !m_document->IsTemplate();
    // Merging needs a writable document that is no template. Otherwise the mode falls back to the
    // source's folder, and the UpdateData(FALSE) at the end moves the radio button along.
    if (!mergeAllowed && m_targetMode == kMergeIntoDocument)
        m_targetMode = kBesideSource;
    const bool idle = !m_importing;
    bool unfinished = false;
    // One item that has not finished well is enough to allow a start, so the loop stops at the
    // first.
    for (int i = 0; i < m_fileList.GetCount() && !unfinished; ++i)
        if (const ImportFileItem* item = m_fileList.GetItem(i))
            unfinished = !item->IsFinishedOk();
    GetDlgItem(IDC_IMPORT_MODE_MERGE)->EnableWindow(mergeAllowed && idle);
    GetDlgItem(IDC_IMPORT_FOLDER)->EnableWindow(m_targetMode == kIntoFolder && idle);
    GetDlgItem(IDC_IMPORT_BROWSE)->EnableWindow(m_targetMode == kIntoFolder && idle);
    GetDlgItem(IDC_IMPORT_OPEN_AFTER)->EnableWindow(m_targetMode != kMergeIntoDocument && idle);
    GetDlgItem(IDC_IMPORT_REMOVE)->EnableWindow(m_fileList.GetSelCount() > 0 && idle);
    m_importButton.EnableWindow(idle && unfinished);
    m_abortButton.EnableWindow(m_importing);
    m_closeButton.EnableWindow(idle);
    // The system menu's Close is greyed along with the Close button, because the dialog must not
    // go away during a run.
    if (CMenu* menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (m_importing ? MF_GRAYED | MF_DISABLED : MF_ENABLED));
    for (CWnd* progress : {static_cast<CWnd*>(&m_progressLabel), static_cast<CWnd*>(&m_progressBar)}) {
        progress->ShowWindow(m_importing ? SW_SHOW : SW_HIDE);
        progress->EnableWindow(m_importing);
    }
    m_fileList.PositionSettingsButton();
    UpdateData(FALSE);
}

// Besides counting, this sets m_importModule of the entries it examines, on which
// RelatedFilesInMenuOrder and AddRelatedFile rely. It has to run before the menu is shown.
int CImportDlg::CountRelatedFiles() {
    AttachmentList* attachments = m_document ? m_document->GetAttachments() : nullptr;
    if (attachments == nullptr)
        return 0;
    int count = 0;
    for (AttachmentEntry& entry : attachments->m_entries) {
        // Configurations of the recording are no import.
        if (EndsWith(entry.m_path, L".tcf"))
            continue;
        // A relative path is meant relative to the document, not to the current directory of the
        // process, so it is resolved before a module looks at the file.
        const std::wstring path =
            IsRelativePath(entry.m_path.c_str()) ? m_document->ResolveRelativePath(entry.m_path) : entry.m_path;
        entry.m_importModule = FindImportInfoForFile(path.c_str(), CString());
        if (entry.m_importModule != nullptr)
            ++count;
    }
    return count;
}

void CImportDlg::OnAdd() { AddFiles(false); }

void CImportDlg::AddFiles(bool fromMenu) {
    // When the Add button is hidden, its command means the menu. OnBrowseMenu comes back here with
    // fromMenu set, which skips this test and so keeps the two from calling each other forever.
    if (!fromMenu && !(m_addButton.GetStyle() & WS_VISIBLE)) {
        OnBrowseMenu();
        return;
    }
    const CString filter = BuildImportFilterText();
    CString path;
    std::vector<CString> files;
    CString chosenFilter;
    if (!ShowOpenFileDialog(FOLDER_MISC, this, LoadText(IDS_IMPORT_TITLE), filter, L"", path, false, &files,
                            &chosenFilter))
        return;
    CWaitCursor wait;
    m_fileList.SetSel(-1, FALSE);
    CClientDC dc(this);
    // The dialog's own font measures the paths as the message box shows them.
    const HGDIOBJ oldFont =
        ::SelectObject(dc.GetSafeHdc(), reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    int duplicates = 0;
    CString duplicateText;
    bool answerForAll = false;
    CImportDllInfo* moduleForAll = nullptr;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CString& file = files[i];
        // The list grows while the loop runs, so a file that names one added a moment ago is
        // caught as well as one listed earlier.
        if (FindItem(file) >= 0) {
            ++duplicates;
            // Ten duplicates give eight shortened paths and a single "...", since that is added
            // only at the ninth.
            if (duplicates <= kNamedDuplicates) {
                CString shown = file;
                FitTextToDCWidth(shown, &dc, kDuplicatePathWidth, true, false);
                duplicateText += shown + L"   \n";
            } else if (duplicates == kNamedDuplicates + 1) {
                duplicateText += L"...";
            }
            continue;
        }
        CImportDllInfo* module = FindImportInfoForFile(file, chosenFilter);
        // An answer given for all applies only to files that no module was found for. It may be
        // null as well, and those files are then left out without asking again.
        if (module == nullptr && answerForAll) {
            module = moduleForAll;
        } else if (module == nullptr) {
            // The last argument tells whether more files follow, that is, whether an answer for
            // all of them has a use.
            CImportFormatDlg format(this, chosenFilter, FileNameOf(file.GetString()), i + 1 < files.size());
            const INT_PTR result = format.DoModal();
            // Cancel gives up the remaining files but keeps those already added; any other result
            // except OK skips just this one. Leaving by break instead of return matters, as the
            // old font must be selected back before the device context goes.
            if (result == IDCANCEL)
                break;
            if (result != IDOK)
                continue;
            bool applyToAll = false;
            module = format.GetResult(applyToAll);
            if (applyToAll) {
                answerForAll = true;
                moduleForAll = module;
            }
        }
        if (module != nullptr)
            AddFile(file, module, nullptr);
    }
    ::SelectObject(dc.GetSafeHdc(), oldFont);
    UpdateControls();
    if (!duplicateText.IsEmpty()) {
        CString text;
        text.Format(LoadText(IDS_IMPORT_DUPLICATES), duplicateText.GetString());
        ShowWarning(text);
    }
}

void CImportDlg::AddFile(const wchar_t* path, CImportDllInfo* module, AttachmentEntry* attachment) {
    ImportFileItem* item = m_fileList.AddItem(path, module);
    // An item without a filter stays in the list as it is; StartNextImport reports it as failed
    // when its turn comes.
    if (item == nullptr || item->filter == nullptr)
        return;
    // When merging, the filter learns the document now, before its settings may be edited. For a
    // new file the target does not exist until StartNextImport makes it.
    if (m_targetMode == kMergeIntoDocument && m_document != nullptr)
        item->filter->SetTarget(&m_document->GetDeviceManager(), m_document, this);
    item->filter->m_attachment = attachment;
}

// Compares normalised paths, so different spellings of one path find the same item. Returns -1
// when the file is not listed.
int CImportDlg::FindItem(const wchar_t* path) const {
    const std::wstring wanted = Normalized(path);
    for (int i = 0; i < m_fileList.GetCount(); ++i)
        if (const ImportFileItem* item = m_fileList.GetItem(i); item && Normalized(item->sourcePath) == wanted)
            return i;
    return -1;
}

void CImportDlg::OnBrowseMenu() {
    AttachmentList* attachments = m_document ? m_document->GetAttachments() : nullptr;
    if (attachments == nullptr) {
        AddFiles(true);
        return;
    }
    // The entries' positions in this vector become the menu ids, so the vector must stay unchanged
    // until the command has been evaluated.
    std::vector<AttachmentEntry*> entries = RelatedFilesInMenuOrder(*attachments);
    CDovrentLink* link = GetDovrentLink();
    // The download marker; only a link to the sibling viewer can offer one.
    CBitmap marker;
    if (link != nullptr)
        LoadDownloadMarker(marker);
    // The menu is declared after the marker and so is destroyed before it. Its items hold just the
    // bitmap's handle, which must stay valid as long as the menu can be drawn.
    CMenu menu;
    menu.CreatePopupMenu();
    FillRelatedFilesMenu(menu, entries, link, marker);
    // The result is the chosen id, or 0 when the menu was dismissed, which then matches neither of
    // the two cases below.
    const UINT command = TrackBelowAddButton(menu);
    if (command == kBrowseMenuId)
        AddFiles(true);
    else if (command >= kFirstRelatedFileId && command < kFirstRelatedFileId + entries.size())
        AddRelatedFile(*entries[command - kFirstRelatedFileId]);
}

// Draws the PNG into a bitmap section a menu item can show. When loading or creating fails, the
// marker stays empty and the entries appear without a picture.
void CImportDlg::LoadDownloadMarker(CBitmap& marker) {
    CGdiPlusBitmap png;
    if (!png.Load(IDB_LINKED_FILE_HOT, L"PNG", AfxGetResourceHandle()))
        return;
    const BITMAPINFO info = common::renderer::Dib32Info(static_cast<int>(png.GetWidth()),
                                                        static_cast<int>(png.GetHeight()), true);
    void* bits = nullptr;
    CClientDC screen(this);
    HBITMAP section = ::CreateDIBSection(screen.GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr)
        return;
    marker.Attach(section);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap* old = memory.SelectObject(&marker);
    png.Draw(&memory, 0, 0);
    // The bitmap has to leave the memory context before the menu uses it, because GDI allows a
    // bitmap to be selected into one context at a time.
    memory.SelectObject(old);
}

void CImportDlg::FillRelatedFilesMenu(CMenu& menu, const std::vector<AttachmentEntry*>& entries,
                                      CDovrentLink* link, CBitmap& marker) {
    int withoutDoNotSave = 0;
    bool anyDoNotSave = false;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        AttachmentEntry& entry = *entries[k];
        menu.InsertMenu(static_cast<UINT>(k), MF_BYPOSITION | MF_STRING, kFirstRelatedFileId + k,
                        entry.m_displayName.c_str());
        if (entry.m_doNotSave)
            anyDoNotSave = true;
        else
            ++withoutDoNotSave;
        // Set anew each time the menu is built, and read by AddRelatedFile to decide whether to
        // fetch the file first.
        entry.m_remote = link != nullptr && IsDownloadable(entry, *link);
        if (entry.m_remote) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_BITMAP;
            item.hbmpItem = static_cast<HBITMAP>(marker.GetSafeHandle());
            menu.SetMenuItemInfo(static_cast<UINT>(k), &item, TRUE);
        }
    }
    // The files that are saved come first, a separator before the others.
    if (anyDoNotSave && withoutDoNotSave > 0)
        menu.InsertMenu(static_cast<UINT>(withoutDoNotSave), MF_BYPOSITION | MF_SEPARATOR);
    // The separator between the groups goes in after the loop, so that index k was still the menu
    // position while the pictures were set. With three saved and two other files it lands at
    // position 3; the command ids are unaffected.
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kBrowseMenuId, LoadText(IDS_IMPORT_BROWSE_ITEM));
}

// Only a file given relative to the document, absent on disk and offered by the link qualifies.
// The disk is checked first, so the link is not asked about files that are already there.
bool CImportDlg::IsDownloadable(const AttachmentEntry& entry, CDovrentLink& link) const {
    if (!IsRelativePath(entry.m_path.c_str()))
        return false;
    const std::wstring resolved = m_document->ResolveRelativePath(entry.m_path);
    std::error_code error;
    return !std::filesystem::exists(platform::WideToNative(resolved), error) &&
           link.IsArtifactAvailable(resolved.c_str());
}

UINT CImportDlg::TrackBelowAddButton(CMenu& menu) {
    // GetWindowRect gives screen coordinates, which TrackPopupMenu expects, so no conversion is
    // needed.
    CRect button;
    m_addMenuButton.GetWindowRect(&button);
    CWnd* owner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : this;
    return static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY | TPM_VERPOSANIMATION,
                            button.left, button.bottom, owner));
}

// Lists the file, or selects it when it is listed already, and then offers its settings. A file to
// be downloaded is waited for first.
void CImportDlg::AddRelatedFile(AttachmentEntry& entry) {
    const std::wstring file =
        IsRelativePath(entry.m_path.c_str()) ? m_document->ResolveRelativePath(entry.m_path) : entry.m_path;
    m_fileList.SetSel(-1, FALSE);
    const int listed = FindItem(file.c_str());
    if (listed >= 0) {
        m_fileList.SetSel(listed, TRUE);
    } else {
        bool downloaded = false;
        CDovrentLink* link = GetDovrentLink();
        if (entry.m_remote && link != nullptr && link->DownloadArtifact(file.c_str())) {
            downloaded = true;
            // The wait's result is not needed: whether the file can be read is decided by the test
            // on disk below.
            WaitForArtifact(*link, file.c_str(), kDownloadTimeoutMs);
        }
        // A FIFO or a device would block the filter that reads it.
        if (IsRegularFile(file.c_str())) {
            AddFile(file.c_str(), entry.m_importModule, &entry);
        } else if (!downloaded) {
            // The warning is for files that are simply missing. After a download was started it
            // stays away, also when the wait was given up with Escape.
            CString text;
            text.Format(LoadText(IDS_IMPORT_ATTACHMENT_MISSING), file.c_str());
            ShowWarning(text);
        }
    }
    UpdateControls();
    // A result of 2 from the settings takes the selected item out of the list again; OnRemove
    // works on the selection, which ShowItemSettings has just found to be one item.
    if (ShowItemSettings() == 2)
        OnRemove();
}

// Blocks the caller until the artifact's status is no longer pending, the time is up or Escape is
// pressed; true only when it became available. The dialog's handlers for clicks and keys do not
// run meanwhile.
bool WaitForArtifact(CDovrentLink& link, const wchar_t* path, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        const int status = link.GetArtifactStatus(path);
        if (status != CDovrentLink::kPending)
            return status == CDovrentLink::kAvailable;
        // Sleeps until input or a paint arrives, or the next query is due.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kDownloadPollMs, QS_ALLINPUT);
        // Key and mouse messages are taken out of the queue and dropped, so clicks made while
        // waiting do not act on the dialog afterwards. Only a paint is dispatched, which keeps the
        // windows drawn.
        bool escape = false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            escape = escape || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE);
        while (::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        if (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessageW(&msg);
        // The unsigned difference stays right when the tick counter wraps around to 0 during the
        // wait.
        if (escape || ::GetTickCount() - start >= timeoutMs)
            return false;
    }
}

void CImportDlg::OnRemove() {
    const int count = m_fileList.GetSelCount();
    if (count <= 0)
        return;
    CWaitCursor wait;
    std::vector<int> selected(static_cast<std::size_t>(count));
    m_fileList.GetSelItems(count, selected.data());
    // Deleting goes from the highest index down. With items 1 and 3 selected, deleting 1 first
    // would move item 3 to place 2 and the wrong one would follow.
    std::sort(selected.begin(), selected.end());
    for (auto index = selected.rbegin(); index != selected.rend(); ++index)
        m_fileList.DeleteItem(*index);
    m_fileList.HideSettingsButton();
    m_fileList.SetFocus();
    UpdateControls();
}

// Opens the settings of the one selected item and returns the module's result. 0 stands for
// nothing shown: no single selection, no filter, no settings, or a module that threw.
int CImportDlg::ShowItemSettings() {
    if (m_fileList.GetSelCount() != 1)
        return 0;
    int index = -1;
    m_fileList.GetSelItems(1, &index);
    ImportFileItem* item = m_fileList.GetItem(index);
    if (item == nullptr || item->filter == nullptr)
        return 0;
    CImportFilter* filter = item->filter;
    if (!CallModule(L"asking for settings", [&] { return filter->HasSettings(); }, false))
        return 0;
    // The target is set again on each call, since the mode may have changed after the file was
    // added. In the other modes null takes away a document given earlier.
    if (m_targetMode == kMergeIntoDocument && m_document != nullptr)
        filter->SetTarget(&m_document->GetDeviceManager(), m_document, this);
    else
        filter->SetTarget(nullptr, nullptr, this);
    return CallModule(L"editing the settings", [&] { return filter->EditSettings(); }, 0);
}

// Lets the settings button inside the list react to its access key. The key is read from the
// caption, so it follows the translation: with "&Settings" both 's' and 'S' click the button.
LRESULT CImportDlg::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    const CString caption = LoadText(IDS_IMPORT_SETTINGS_BUTTON);
    const int amp = caption.ReverseFind(L'&');
    if (amp >= 0 && amp + 1 < caption.GetLength() &&
        CString(caption[amp + 1]).CompareNoCase(CString(static_cast<wchar_t>(nChar))) == 0) {
        m_fileList.ClickSettingsButton();
        return 1;
    }
    return CResizableDialog::OnMenuChar(nChar, nFlags, pMenu);
}

void CImportDlg::OnBrowseFolder() {
    // Fetches a folder typed by hand, so that the browser starts there and not at an older value.
    UpdateData(TRUE);
    CString folder = m_targetFolder;
    if (BrowseForFolder(this, folder)) {
        m_targetFolder = folder;
        ::SetDlgItemTextW(m_hWnd, IDC_IMPORT_FOLDER, folder);
    }
}

void CImportDlg::ShowWarning(const CString& text) {
    MessageBox(text, LoadText(IDS_IMPORT_TITLE), MB_OK | MB_ICONWARNING);
}

void CImportDlg::OnCancel() {
    // Close and Escape wait for the run to end or be aborted.
    if (!m_importing)
        CResizableDialog::OnCancel();
}

// Every open document's views follow the imported data.
static void UpdateAllDocumentViews() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp != nullptr;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(tp);
        for (POSITION dp = docTemplate->GetFirstDocPosition(); dp != nullptr;) {
            CDocument* document = docTemplate->GetNextDoc(dp);
            // A trace document has its own way of updating its views; other document types get the
            // standard call, with a null sender so that none of their views is left out.
            if (auto* trace = dynamic_cast<COrvalenDoc*>(document))
                trace->UpdateAllViewsEx(kDataChangedHint);
            else
                document->UpdateAllViews(nullptr, kDataChangedHint, nullptr);
        }
    }
}

void CImportDlg::NotifyImportEnd() {
    UpdateAllDocumentViews();
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
    NotifyToolBoxes(kSignalsToolBox, nullptr, false);
}

// Sets up a run and returns at once; the first file starts with the next idle call.
void CImportDlg::OnImport() {
    if (m_importing)
        return;
    UpdateData(TRUE);
    m_fileList.SetSel(-1, FALSE);
    m_totalSize = 0;
    m_doneSize = 0;
    for (int i = 0; i < m_fileList.GetCount(); ++i) {
        ImportFileItem* item = m_fileList.GetItem(i);
        // Cleanly finished items are passed over. Failed ones and those with warnings return to
        // pending, so pressing Import again repeats them.
        if (item == nullptr || item->state == ImportFileItem::kFinished)
            continue;
        m_totalSize += item->size;
        item->state = ImportFileItem::kPending;
        item->ResetText();
    }
    m_problemCount = 0;
    m_currentIndex = 0;
    m_currentItem = nullptr;
    g_importStartTick = ::GetTickCount();
    SetTaskbarProgress(this, 0);
    m_progressBar.SetPos(0);
    // The flag must be set before UpdateControls: that call enables Abort again after the loop has
    // disabled every child window. The list is not enabled there, so its items cannot be changed
    // by the user during the run.
    m_importing = true;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        ::EnableWindow(child, FALSE);
    UpdateControls();
}

// Each call does one of three things: it steps the current file, starts the next one, or ends the
// run once the index is past the list. Returning in between lets the modal loop handle messages,
// which is how a click on Abort gets through.
LRESULT CImportDlg::OnKickIdle(WPARAM, LPARAM) {
    if (!m_importing)
        return 0;
    bool finished = false;
    if (m_currentItem != nullptr) {
        const DWORD began = ::GetTickCount();
        bool more = true;
        // At least one step runs per call, however long it takes; further steps follow until the
        // slice is used up.
        do
            more = StepCurrentImport();
        while (more && ::GetTickCount() - began < kSliceMs);
        finished = !more;
    } else {
        if (m_currentIndex >= m_fileList.GetCount()) {
            // Runs into new files leave m_document null, so the dialog takes up the active
            // document again, which may be one just opened from a converted file.
            m_document = GetActiveOrvalenDoc();
            NotifyImportEnd();
            // Ends the run before the message appears, so the progress display is gone and the
            // controls are usable once it closes.
            SetProgress(false, 0);
            if (m_problemCount == 0) {
                MessageBox(LoadText(IDS_IMPORT_SUCCEEDED), AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
            } else {
                CString text;
                text.Format(LoadText(IDS_IMPORT_PROBLEMS), m_problemCount);
                MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
            }
            return 0;
        }
        m_fileList.EnsureVisible(m_currentIndex);
        m_currentItem = m_fileList.GetItem(m_currentIndex);
        // A missing item or a failed start finishes the file at once. After a successful start
        // m_currentItem stays set, and the next idle call begins stepping.
        finished = m_currentItem == nullptr || !StartNextImport();
    }
    m_fileList.InvalidateItem(m_currentIndex);
    if (m_currentItem != nullptr) {
        // Files weigh by their size. With sizes 30 and 70, the first done and the second at 50
        // percent, this gives (50 * 70 + 30 * 100) / 100 = 65. The total is at least 1, so a list
        // of empty files does not divide by zero.
        const std::int64_t percent = finished ? 100 : std::clamp(m_currentItem->percent, 0, 100);
        const std::int64_t total = std::max<std::int64_t>(m_totalSize, 1);
        SetProgress(true, static_cast<int>((percent * m_currentItem->size + m_doneSize * 100) / total));
    }
    if (finished) {
        if (m_currentItem != nullptr) {
            m_currentItem->percent = -1;
            m_doneSize += m_currentItem->size;
        }
        // Clearing the item and advancing the index together make the next call start the
        // following file.
        m_currentItem = nullptr;
        ++m_currentIndex;
    }
    return m_importing ? 1 : 0;
}

// Prepares the current item. True means StepCurrentImport has to go on with it, false that the
// item is over, be it finished earlier or failed just now.
bool CImportDlg::StartNextImport() {
    ImportFileItem* item = m_currentItem;
    // Tested before the filter, because a cleanly finished item has had its filter deleted and
    // would otherwise count as failed.
    if (item->state == ImportFileItem::kFinished)
        return false;
    CImportFilter* filter = item->filter;
    item->showMessages = false;
    // The bar starts empty; -1 would show the text, and the filter counts on from it.
    item->percent = 0;
    auto fail = [&] {
        ++m_problemCount;
        item->state = ImportFileItem::kFailed;
        item->text = LoadText(IDS_IMPORT_ERRORS);
        item->showMessages = filter != nullptr;
        item->percent = -1;
        return false;
    };
    if (filter == nullptr)
        return fail();
    filter->ClearMessages();
    if (m_targetMode != kMergeIntoDocument) {
        // The document of the run before is let go first. If making the new target fails, the null
        // pointer leads to the error below instead of data being written into the wrong document.
        m_document = nullptr;
        CString folder = m_targetFolder;
        if (m_targetMode == kBesideSource) {
            const int slash = std::max(item->sourcePath.ReverseFind(L'/'), item->sourcePath.ReverseFind(L'\\'));
            folder = item->sourcePath.Left(slash + 1);
        }
        // The path comes back with an empty file already reserved under it, or empty when no name
        // could be had.
        item->targetPath = BuildTargetPath(item->sourcePath, folder);
        if (!item->targetPath.IsEmpty()) {
            const CString target = item->targetPath;
            if (CallModule(L"converting to the file", [&] { return filter->ImportToFile(target, true); }, false)) {
                // A module may write the trace file all by itself. The item still returns true, so
                // that StepCurrentImport evaluates the messages and opens the result; because of
                // this state it skips the steps and the ending.
                item->state = ImportFileItem::kFinished;
                return true;
            }
            m_document = CreateTargetDocument(target);
            // Marks the document as made by this run, which is what permits DiscardTarget to close
            // it and delete its file.
            m_ownsDocument = m_document != nullptr;
        }
    }
    if (m_document == nullptr) {
        filter->AddCreateTargetFailedMessage();
        return fail();
    }
    filter->SetTarget(&m_document->GetDeviceManager(), m_document, this);
    if (CallModule(L"beginning", [&] { return filter->BeginImport(); }, false))
        return true;
    // The filter is ended even though its beginning failed, and before the target goes, as it
    // still refers to that document.
    EndFilter(filter, false);
    DiscardTarget();
    return fail();
}

// Makes a document without a view around a new trace file at path. Null means that it could not be
// made; otherwise the caller owns the document.
COrvalenDoc* CImportDlg::CreateTargetDocument(const CString& path) {
    COrvalenDoc* document = nullptr;
    CWinApp* app = AfxGetApp();
    POSITION first = app != nullptr ? app->GetFirstDocTemplatePosition() : nullptr;
    if (first != nullptr)
        document = dynamic_cast<COrvalenDoc*>(app->GetNextDocTemplate(first)->CreateNewDocument());
    else
        document = static_cast<COrvalenDoc*>(RUNTIME_CLASS(COrvalenDoc)->CreateObject());
    if (document == nullptr)
        return nullptr;
    // MFC would otherwise delete the document inside OnCloseDocument, and the explicit delete that
    // follows at both places would be a second one.
    document->m_bAutoDelete = FALSE;
    // FALSE keeps the file out of the recent file list. The path set here is what DiscardTarget
    // later reads to delete the file.
    document->SetPathName(path, FALSE);
    if (document->GetTraceHandle().Open(path, true, false) != DM::StorageResult::Ok) {
        delete document;
        ::DeleteFileW(path);
        return nullptr;
    }
    document->GetTraceHandle()->SetMemoryLimit(kTargetMemoryLimit);
    return document;
}

// Runs one step of the current file and, after the last, settles its result. True while work
// remains.
bool CImportDlg::StepCurrentImport() {
    ImportFileItem* item = m_currentItem;
    CImportFilter* filter = item->filter;
    // A step that throws ends the file as a failed one.
    bool threw = false;
    if (item->state != ImportFileItem::kFinished) {
        int& percent = item->percent;
        // Assumed until the step returns. CallModule gives false both for a throw and for a normal
        // end, so this flag alone tells them apart.
        threw = true;
        const bool more = CallModule(L"a step", [&] {
            const bool result = filter->ImportStep(percent);
            threw = false;
            return result;
        }, false);
        if (more)
            return true;
        // Ending comes before the messages are read, so errors and warnings reported by EndImport
        // count too.
        EndFilter(filter, false);
        UpdateAllDocumentViews();
        NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        NotifyToolBoxes(kSignalsToolBox, nullptr, false);
    }
    const ImportMessageList& messages = filter->GetMessages();
    const bool failed = threw || messages.HasErrors();
    if (failed) {
        item->state = ImportFileItem::kFailed;
        // Has no effect when merging: what was already written into the user's document stays
        // there.
        DiscardTarget();
    } else {
        if (m_targetMode != kMergeIntoDocument) {
            if (m_ownsDocument && m_document != nullptr) {
                // The target is closed and deleted before the file is opened below, so the same
                // trace is not held open twice.
                m_document->OnCloseDocument();
                delete m_document;
            }
            m_document = nullptr;
            m_ownsDocument = false;
            if (::IsDlgButtonChecked(m_hWnd, IDC_IMPORT_OPEN_AFTER) == BST_CHECKED && AfxGetApp() != nullptr)
                AfxGetApp()->OpenDocumentFile(item->targetPath);
        } else if (m_document != nullptr) {
            m_document->UpdateData(false);
            m_document->OnCmdMsg(ID_UPDATE_DOCUMENT_RANGE, CN_COMMAND, nullptr, nullptr);
        }
        // Read while the filter still exists; the message list belongs to it and is not touched
        // after the delete below.
        item->state = messages.HasWarnings() ? ImportFileItem::kFinishedWithWarnings : ImportFileItem::kFinished;
    }
    item->percent = -1;
    if (item->state == ImportFileItem::kFinished) {
        item->ResetText();
        // Only a clean result gives up the filter. With errors or warnings it is kept, since it
        // holds the messages the item offers to show and is needed to repeat the import.
        delete item->filter;
        item->filter = nullptr;
        m_fileList.SetSel(m_currentIndex, TRUE);
        return false;
    }
    ++m_problemCount;
    item->text = LoadText(failed ? IDS_IMPORT_ERRORS : IDS_IMPORT_WARNINGS);
    item->showMessages = true;
    return false;
}

void CImportDlg::DiscardTarget() {
    // Only a target this run made: the document the dialog was given is
    // never closed here, whatever the mode.
    if (m_targetMode == kMergeIntoDocument || !m_ownsDocument || m_document == nullptr)
        return;
    // Ownership is given up first, so a second call finds nothing left to discard.
    m_ownsDocument = false;
    // Copied before the document goes, as the file can be deleted only once the document has
    // closed it.
    const CString path = m_document->GetPathName();
    m_document->OnCloseDocument();
    delete m_document;
    m_document = nullptr;
    // A file that cannot be deleted stays; nothing else depends on it.
    ::DeleteFileW(path);
}

// Stops the run at the current file. Files converted before it keep their results, and the
// interrupted one stays pending, so a new start takes it up again.
void CImportDlg::OnAbort() {
    if (!m_importing)
        return;
    if (m_currentItem != nullptr) {
        // A file the module converted by itself was never begun, so there is nothing to end for
        // it.
        if (m_currentItem->state != ImportFileItem::kFinished)
            EndFilter(m_currentItem->filter, true);
        DiscardTarget();
        UpdateAllDocumentViews();
        NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        NotifyToolBoxes(kSignalsToolBox, nullptr, false);
        m_currentItem->percent = -1;
        m_currentItem = nullptr;
        m_fileList.Invalidate(FALSE);
    }
    SetProgress(false, 0);
}

// Shows progress, and starts or ends the busy state when show differs from m_importing. Calls with
// an unchanged state only move the bars.
void CImportDlg::SetProgress(bool show, int percent) {
    if (!m_importing && show)
        g_importStartTick = ::GetTickCount();
    else if (m_importing && !show)
        LogMessage(CAT_IMPORT, L"Import brauchte %u ms", static_cast<unsigned>(::GetTickCount() - g_importStartTick));
    SetTaskbarProgress(this, show ? percent : -1);
    m_progressBar.SetPos(percent);
    if (show != m_importing) {
        m_importing = show;
        // Enables or disables all child windows roughly; UpdateControls then sets the exceptions,
        // so it has to come after the loop.
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
            ::EnableWindow(child, !show);
        UpdateControls();
    }
}

// Finds a free name in folder and reserves it by creating an empty file, which from then on is the
// caller's to fill or delete. Returns an empty string when that is impossible.
CString CImportDlg::BuildTargetPath(const CString& sourcePath, const CString& folder) {
    const int nameStart = std::max(sourcePath.ReverseFind(L'/'), sourcePath.ReverseFind(L'\\')) + 1;
    CString name = sourcePath.Mid(nameStart);
    // Only the last extension goes: "run.v2.old" becomes "run.v2", to which the trace extension is
    // added.
    if (const int dot = name.ReverseFind(L'.'); dot >= 0)
        name = name.Left(dot);
    CString directory = folder;
    if (!directory.IsEmpty() && directory.Right(1) != L"/" && directory.Right(1) != L"\\")
        directory += L"/";
    const CString extension = L"." + LoadText(IDS_TRACE_FILE_EXTENSION);
    for (int n = 1; n <= kMaxTargetNumber; ++n) {
        CString stem = name;
        // The first try is the plain name; numbers start at 2 and are put on a fresh copy of the
        // name each time, so they do not pile up.
        if (n > 1)
            SetNumberSuffix(stem, n);
        const CString path = directory + stem + extension;
        // Made only when the name is free: a file that appeared since is never truncated.
        const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return path;
        }
        // Only a taken name is worth another number. Other errors, such as a missing folder or no
        // right to write, would come back for each name, so the search ends at once.
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return CString();
    }
    return CString();
}

void CImportDlg::EndFilter(CImportFilter* filter, bool aborted) {
    if (filter == nullptr)
        return;
    // The lambda returns true only because CallModule needs a result. A module that throws while
    // ending is logged, and the cleanup after it still runs.
    CallModule(L"ending", [&] {
        filter->EndImport(aborted);
        return true;
    }, false);
}

void CImportDlg::OnDestroy() {
    // A run cut short by the window going leaves no half-written target.
    if (m_importing) {
        // Same order as in OnAbort: the filter ends while its target document still exists, then
        // the target is discarded. The controls are not updated here, as their windows are being
        // destroyed.
        if (m_currentItem != nullptr && m_currentItem->state != ImportFileItem::kFinished)
            EndFilter(m_currentItem->filter, true);
        DiscardTarget();
        m_currentItem = nullptr;
        m_importing = false;
        SetTaskbarProgress(this, -1);
    }
    CResizableDialog::OnDestroy();
}
