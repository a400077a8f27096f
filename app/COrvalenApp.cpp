/*
 * Starts the program, opens and creates its documents, and shuts it down. InitInstance prepares
 * name, registry, settings, plug-ins and document template, shows the main frame, then carries out
 * the command line through ActOnCommandLine. Menus, dropped files and the command line open files
 * through OpenDocumentFile. Creation from a template first loads the template as a hidden document
 * and passes it on in g_pendingTemplateDocument, with the new file's path in m_pendingTargetPath.
 * Once the message loop runs, PreTranslateMessage notes a person's input and OnIdle checks the
 * traces for changes in the pauses between.
 */
#include "app/COrvalenApp.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/COrvalenCommandLineInfo.h"
#include "app/CopyDataRequest.h"
#include "app/CrashHandlers.h"
#include "app/MenuTrimming.h"
#include "app/OwnFilePlaces.h"
#include "app/TraceDocuments.h"
#include "app/settings/CProgramSettingsPropertySheet.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/IOrvalenDocument.h"
#include "datatypes/MarkerStyleImages.h"
#include "foundation/FunctionTimings.h"
#include "foundation/Log.h"
#include "foundation/LongPath.h"
#include "foundation/ModuleVersion.h"
#include "foundation/PathHelpers.h"
#include "foundation/RegistryCopy.h"
#include "foundation/StringTable.h"
#include "foundation/gui/FileDialogs.h"
#include "foundation/gui/Folders.h"
#include "foundation/gui/HighPrecisionTimer.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CFastImportDlg.h"
#include "platform/controls/commoncontrols.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlobj.h"
#include "platform/user/paint.h"
#include "platform/user/sessionend.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ProgramOptions.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/app/ViewValues.h"
#include "services/import/DeviceManager.h"
#include "services/import/FastImport.h"
#include "services/remote/DovrentLink.h"

bool g_repairOpen = false;
bool g_templateOpen = false;
CDocument* g_pendingTemplateDocument = nullptr;

namespace {

constexpr const wchar_t* kCompanyKey = L"Vantreol";
constexpr const wchar_t* kSettingsSection = L"Settings";
constexpr int kRecentFiles = 4;
// Counted without the terminating null: a path of 259 characters still goes to the class library's
// own open, 260 and more take the other route in OpenDocumentFile.
constexpr std::size_t kLongPathLength = 260;
// How long start-up waits for the window system to put its window on the
// screen before the command line's import holds the thread: a map and its
// expose take tens of ms; a window the desktop keeps off the screen is not
// waited for longer (the import's reader waits show it when it comes).
constexpr std::chrono::milliseconds kFirstShowingWait{500};
// Windows 7: 6.1, build 7100, without a service pack, as one number of
// major (8 bits), minor (8), build (16), service pack major (8) and minor (8).
constexpr unsigned long long kOldestWindows = 0x6011BBC0000ull;

COrvalenApp* g_app = nullptr;

CString Normalized(LPCTSTR path) { return CString(io::NormalizePath(path).c_str()); }

// Returns a copy of the list, so a caller can open or close documents while going through it
// without upsetting the templates' positions. The pointers are not owned, and one is stale as soon
// as its document closes.
std::vector<CDocument*> OpenDocuments(CWinApp* app) {
    std::vector<CDocument*> all;
    POSITION templates = app->GetFirstDocTemplatePosition();
    while (templates) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
        POSITION documents = docTemplate->GetFirstDocPosition();
        while (documents)
            all.push_back(docTemplate->GetNextDoc(documents));
    }
    return all;
}

// The document of any template whose path is exactly the path.
CDocument* FindOpenDocument(CWinApp* app, const CString& path) {
    for (CDocument* document : OpenDocuments(app))
        if (document->GetPathName() == path)
            return document;
    return nullptr;
}

CDocTemplate* FirstTemplate(CWinApp* app) {
    POSITION position = app->GetFirstDocTemplatePosition();
    return position ? app->GetNextDocTemplate(position) : nullptr;
}

bool FileExists(const CString& path) {
    std::error_code error;
    return std::filesystem::exists(platform::WideToNative(path.GetString()), error);
}

CString WithExtension(const CString& path, const wchar_t* extension) {
    return RemovePathExtension(path) + extension;
}

}  // namespace

BEGIN_MESSAGE_MAP(COrvalenApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_NEW_FROM_CURRENT, OnFileNewFromCurrent)
    ON_UPDATE_COMMAND_UI(ID_FILE_NEW_FROM_CURRENT, OnUpdateFileNewFromCurrent)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_PROGRAM_OPTIONS, OnProgramOptions)
    ON_COMMAND(ID_FILE_REPAIR, OnRepair)
    ON_COMMAND(ID_REVISION_HISTORY, OnNothing)
    ON_COMMAND(ID_WIRESHARK_SETUP, OnNothing)
    ON_COMMAND(ID_SWITCH_TO_SIBLING, OnNothing)
END_MESSAGE_MAP()

COrvalenApp::COrvalenApp()
    : m_reportFilters(ProgramReportFilterFactory(platform::SessionIsEnding, [this] { ShowWindowsWhileReading(); })) {
    g_app = this;
}

COrvalenApp::~COrvalenApp() {
    if (g_app == this)
        g_app = nullptr;
}

COrvalenApp* GetOrvalenApp() { return g_app; }

// The order matters: name and registry key before the first read through the profile, migration
// before the settings are loaded, and handlers, plug-ins and template before the command line can
// open a document. FALSE makes the class library leave without running the message loop.
BOOL COrvalenApp::InitInstance() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InstallInvalidParameterHandler();

    m_name = LoadText(IDS_PROGRAM_NAME);
    m_pszAppName = m_name.GetString();
    platform::SetAppName(m_pszAppName);
    SetRegistryKey(kCompanyKey);
    m_profile.SetProfileName(m_pszAppName);
    m_pszProfileName = m_profile.GetProfileName();
    // The crash filter names its report after the application, so it comes
    // once the name is known (a crash restarts the program up to this point).
    InstallCrashDumpFilter();

    // Reading through the profile creates the section key on a first run.
    GetProfileString(kSettingsSection, L"CreateSettingsKeyForOrvalen");
    LoadLogSettings(m_profile);
    std::setlocale(LC_ALL, "");
    CHighPrecisionTimer::Init();
    // Depends on the empty Settings key that the read above leaves on a first run. It must come
    // before the recent files and the settings are read, or the values it copies would be used
    // only from the next start.
    MigrateOldSettings();
    LoadStdProfileSettings(kRecentFiles);
    LoadSettings();
    LoadLanguageDll();
    if (!CheckWindowsVersion()) {
        AfxMessageBox(IDS_WINDOWS_TOO_OLD, MB_ICONERROR);
        return FALSE;
    }

    LogMessage(CAT_INIT, L"%s", m_lpCmdLine ? m_lpCmdLine : L"");
    COrvalenCommandLineInfo info;
    ParseCommandLine(info);
    info.m_noTimeMerge = true;
    GraphEx_Init();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CPluginDllInfo* container = nullptr;
    GetNumericPluginContainerDllInfo(&container);
    GetPluginManager()->RegisterPlugins(container);
    container = nullptr;
    GetVideoPluginContainerDllInfo(&container);
    GetPluginManager()->RegisterPlugins(container);

    SetProgramOptionsHandler([](int page) {
        if (COrvalenApp* app = GetOrvalenApp())
            app->ShowProgramSettings(page);
    });
    // Files of older trace formats are converted in the fast-import dialog.
    SetFastImportHandler(&CFastImportDlg::Run);
    CMultiDocTemplate* traceTemplate = CreateDocTemplate();
    if (traceTemplate)
        AddDocTemplate(traceTemplate);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    HMENU documentMenu = traceTemplate ? traceTemplate->m_hMenuShared : nullptr;
    SetAboutText(frame->m_hMenuDefault, documentMenu);
    TrimMenus(documentMenu, frame->m_hMenuDefault);

    // Other programs' requests and dropped files pass only as the platform
    // lets them: from the same user; no message filter is relaxed.
    DragAcceptFiles(frame->m_hWnd, TRUE);
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    TellOfSessionFolder();
    // Up only while the command line is carried out: ShowWindowsBeforeImport and
    // ShowWindowsWhileReading do nothing at other times, when the message loop does the painting.
    m_showWindowsDuringImport = true;
    const bool acted = ActOnCommandLine(info);
    m_showWindowsDuringImport = false;
    return acted;
}

CMultiDocTemplate* COrvalenApp::CreateDocTemplate() { return CreateTraceDocTemplate(); }

// True also when the command line asks for neither an open nor a template, so the program starts
// without a document. False comes from an open or a template that failed, and InitInstance passes
// it on, which ends the program.
bool COrvalenApp::ActOnCommandLine(COrvalenCommandLineInfo& info) {
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen && !info.m_strFileName.IsEmpty())
        return OpenFromCommandLine(info.m_strFileName, info.m_deleteOnClose, info.m_extraArguments);
    if (info.m_nShellCommand == CCommandLineInfo::FileNew && !info.m_templatePath.IsEmpty())
        return NewFromTemplate(info.m_templatePath, info.m_strFileName);
    return true;
}

bool COrvalenApp::CheckWindowsVersion() {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    // Packed most significant part first, so one comparison ranks the whole version. 6.1 build
    // 7100 gives 0x6011BBC0000 (0x1BBC is 7100) and build 7101 gives 0x6011BBD0000. The test is
    // strict: the first is refused, the second passes, and so does 6.2 with whatever build.
    const unsigned long long number =
        (static_cast<unsigned long long>(version.dwMajorVersion & 0xFF) << 40) |
        (static_cast<unsigned long long>(version.dwMinorVersion & 0xFF) << 32) |
        (static_cast<unsigned long long>(version.dwBuildNumber & 0xFFFF) << 16) |
        (static_cast<unsigned long long>(version.wServicePackMajor & 0xFF) << 8) | (version.wServicePackMinor & 0xFF);
    return number > kOldestWindows;
}

// The main menu's own entry serves as the format, with a place for the program name. It is read
// once before the loop, because the loop overwrites it. When the main menu lacks the entry,
// neither menu is changed.
void COrvalenApp::SetAboutText(HMENU mainMenu, HMENU documentMenu) {
    wchar_t format[256] = {};
    if (!mainMenu || GetMenuStringW(mainMenu, ID_APP_ABOUT, format, 255, MF_BYCOMMAND) <= 0)
        return;
    CString text;
    text.Format(format, m_pszAppName);
    for (HMENU menu : {mainMenu, documentMenu})
        if (menu)
            ModifyMenuW(menu, ID_APP_ABOUT, MF_BYCOMMAND | MF_STRING, ID_APP_ABOUT, text);
}

void COrvalenApp::TellOfSessionFolder() {
    if (const CString text = SessionFolderNotice(); !text.IsEmpty())
        AfxMessageBox(text, MB_ICONWARNING);
}

void COrvalenApp::TrimMenus(HMENU documentMenu, HMENU mainMenu) {
    // The Help entry only when the local help page is there.
    const bool helpPage = GetFileAttributesW(CMainFrame::GetHelpFilePath()) != INVALID_FILE_ATTRIBUTES;
    TrimProgramMenus(documentMenu, mainMenu, helpPage);
}

// The modules go first, then the marker bitmaps, then the graphics services. The base call stays
// last: it writes the recent files back to the profile and supplies the exit code.
int COrvalenApp::ExitInstance() {
    DumpFunctionTimings();
    FreeDeviceDlls();
    if (CDllList* modules = GetPluginManager())
        modules->UnloadDlls();
    FreeMarkerBitmapCaches();
    if (HasGraphicsServices())
        GraphEx_Exit();
    CHighPrecisionTimer::Shutdown();
    return CWinApp::ExitInstance();
}

bool COrvalenApp::HasGraphicsServices() {
    // Windows 6.0 or later: the drawing services start-up brought up.
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = 6;
    // Minor version and service pack stay 0 in wanted, so they pass with whatever the system
    // reports, and the major number alone decides.
    DWORDLONG conditions = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_GREATER_EQUAL);
    conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, conditions) != FALSE;
}

namespace {

// A key, a button or the wheel a person moved, or the mouse moved with a
// button held: what may change a document (the wheel scrolls and zooms the
// graph, and sizes a signal's range; a drag's moves scroll it, however long
// the button was held before them). A button let go ends a drag, which a
// check must see whole.
bool IsPersonsAction(const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP:
        return true;
    case WM_MOUSEMOVE:
        return (message.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) != 0;
    default:
        return false;
    }
}

// The longest one idle pass checks, before messages are looked at again.
constexpr std::chrono::milliseconds kChangesCheckSlice{4};

}  // namespace

BOOL COrvalenApp::PreTranslateMessage(MSG* pMsg) {
    // The window may have been destroyed while its message was waiting. Such a message gets no
    // translation here; one without a window, as posted to the thread itself, goes on.
    if (pMsg->hwnd && !::IsWindow(pMsg->hwnd))
        return FALSE;
    // Before the action: should it never return, the session's end names
    // the trace it may have changed.
    if (IsPersonsAction(*pMsg)) {
        NoteActionOnActiveTrace();
        m_lastPersonsAction = std::chrono::steady_clock::now();
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

BOOL COrvalenApp::OnIdle(LONG lCount) {
    const BOOL more = CWinApp::OnIdle(lCount);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPersonsAction < kChangesCheckPause)
        return more;
    // The check stands first in the expression so that it runs even when the base has more to do;
    // the other way round || would skip it. Nonzero asks for another idle call, and each call gets
    // a deadline 4 ms after now, so that waiting messages get their turn in between.
    return ContinueTraceChangesChecks(now + kChangesCheckSlice) || more;
}

// Copies the tree under oldKey to newKey only when the new Settings key exists without values and
// the old one has at least one. After a copy the new key has values, so later starts leave it
// alone and do not overwrite what was set since.
void COrvalenApp::MigrateOldSettings() {
    const CString oldKey = CString(L"SOFTWARE\\") + kCompanyKey + L"\\OrvalenViewer\\";
    const CString newKey = CString(L"SOFTWARE\\") + kCompanyKey + L"\\" + m_pszProfileName + L"\\";
    bool copy = false;
    HKEY newSettings = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, newKey + L"Settings", 0, KEY_QUERY_VALUE, &newSettings) == ERROR_SUCCESS) {
        DWORD values = 0;
        if (RegQueryInfoKeyW(newSettings, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            values == 0) {
            HKEY oldSettings = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, oldKey + L"Settings", 0, KEY_QUERY_VALUE, &oldSettings) ==
                ERROR_SUCCESS) {
                DWORD oldValues = 0;
                copy = RegQueryInfoKeyW(oldSettings, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &oldValues,
                                        nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       oldValues > 0;
                RegCloseKey(oldSettings);
            }
        }
        RegCloseKey(newSettings);
    }
    if (!copy)
        return;
    HKEY source = nullptr, target = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, oldKey, 0, KEY_READ, &source) == ERROR_SUCCESS) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, newKey, 0, KEY_WRITE | KEY_QUERY_VALUE, &target) == ERROR_SUCCESS) {
            CopyRegistryKey(target, source);
            // Read back from the key just filled. Only the first two letters are kept: en-US
            // becomes en, while en stays as it is.
            const CString language = GetProfileString(kSettingsSection, L"Language");
            if (!language.IsEmpty())
                WriteProfileString(kSettingsSection, L"Language", language.Left(2));
            RegCloseKey(target);
        }
        RegCloseKey(source);
    }
}

void COrvalenApp::LoadSettings() {
    app::ProgramSettings::Instance()->LoadFromRegistry(m_profile);
    const CString documents = GetDocumentsFolder();
    if (!documents.IsEmpty())
        SetDefaultFolder(FOLDER_TRACES, documents);
    SetDocumentAutoScroll(GetProfileInt(kSettingsSection, L"AutoScroll", 1) != 0);
    ViewValues::Instance().Load(m_profile);
}

CDocument* COrvalenApp::OpenDocumentFile(LPCTSTR lpszFileName) { return OpenDocumentFile(lpszFileName, TRUE); }

CDocument* COrvalenApp::OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU) {
    if (lpszFileName == nullptr)
        AfxThrowInvalidArgException();
    const CString path = platform::afx::DocumentFileName(lpszFileName);
    // A path this long does not go to CWinApp::OpenDocumentFile, so its work is done here: find
    // the document if it is already open and bring its frame forward, else let the first template
    // open it. Null comes back when there is no template or the open fails.
    if (static_cast<std::size_t>(path.GetLength()) >= kLongPathLength) {
        if (CDocument* open = FindOpenDocument(this, Normalized(path))) {
            POSITION views = open->GetFirstViewPosition();
            if (CView* view = views ? open->GetNextView(views) : nullptr) {
                if (CFrameWnd* frame = view->GetParentFrame()) {
                    frame->ActivateFrame();
                    frame->SetForegroundWindow();
                }
            }
            return open;
        }
        CDocTemplate* docTemplate = FirstTemplate(this);
        CDocument* document = docTemplate ? docTemplate->OpenDocumentFile(path, bAddToMRU, TRUE) : nullptr;
        // On this route only a document just opened is zoomed; one found open above keeps the
        // section a person is looking at.
        if (document)
            ZoomActivePaneToSignalData();
        return document;
    }
    // The name as given: the class library takes the same quotes off it, and
    // a name stripped twice would be another file's.
    CDocument* document = CWinApp::OpenDocumentFile(lpszFileName, bAddToMRU);
    if (document)
        ZoomActivePaneToSignalData();
    return document;
}

void COrvalenApp::AddToRecentFileList(LPCTSTR lpszPathName) {
    const CString normalized = Normalized(lpszPathName);
    if (!m_pRecentFileList)
        return;
    CRecentFileList& list = *m_pRecentFileList;
    const int size = list.GetSize();
    if (size <= 0)
        return;
    // Paths are case-sensitive here: an entry matches only the same path.
    int found = size - 1;
    // found starts at the last place, so a path not in the list pushes the oldest out. With A, B,
    // C, D, adding C finds 2 and gives C, A, B, D, while adding E gives E, A, B, C.
    for (int i = 0; i < size - 1; ++i) {
        if (list[i] == normalized) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i)
        list[i] = list[i - 1];
    list[0] = normalized;
    SHAddToRecentDocs(SHARD_PATHW, io::MakeLongPath(normalized).c_str());
}

void COrvalenApp::RemoveFromRecentFileList(LPCTSTR lpszPathName) {
    if (!m_pRecentFileList)
        return;
    const CString normalized = Normalized(lpszPathName);
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) {
        if ((*m_pRecentFileList)[i] == normalized) {
            // Removing shifts the later entries down, so the method ends here instead of going on
            // with changed indexes. AddToRecentFileList moves a known path rather than adding it
            // twice.
            m_pRecentFileList->Remove(i);
            return;
        }
    }
}

bool COrvalenApp::OpenFromCommandLine(const CString& file, bool deleteOnClose,
                                      const std::vector<CString>& extraArguments) {
    // A file to be deleted on close stays out of the recent files, where its entry would soon lead
    // nowhere.
    CDocument* document = OpenDocumentFile(file, !deleteOnClose);
    if (!document)
        return false;
    SetDocumentDeleteOnClose(document, deleteOnClose);
    SetLastFolder(FOLDER_TRACES, GetPathFolder(document->GetPathName()));
    for (const CString& argument : extraArguments) {
        if (HasPrefixNoCase(argument, kServerPortPrefix)) {
            // The number is read from behind the first 17 characters. An argument with nothing
            // there gives the empty string, which wcstoul turns into 0; with several such
            // arguments the last one counts.
            const CString rest = argument.GetLength() > 17 ? argument.Mid(17) : CString();
            m_serverPort = static_cast<unsigned>(std::wcstoul(rest, nullptr, 10));
        }
        // A client port goes to the document's port hook, which does nothing here.
    }
    ShowWindowsBeforeImport();
    // The result only decides whether the flags are refreshed and the window is brought forward;
    // without an imported report the open still counts as a success.
    if (ImportTestReportFromCommandLine(document, extraArguments)) {
        // The Flags box shows the flags the report added.
        NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        if (m_pMainWnd)
            m_pMainWnd->SetForegroundWindow();
    }
    // The sibling viewer that started us learns who we are; there is no link
    // in this program.
    if (CDovrentLink* link = GetDovrentLink())
        link->AttachDovrent(static_cast<int>(m_serverPort));
    return true;
}

void COrvalenApp::ShowWindowsBeforeImport() {
    if (!m_showWindowsDuringImport || !m_pMainWnd)
        return;
    // Paints the frame and all its children now, without waiting for the message loop, which
    // start-up has not reached yet. Only what has been painted can be put on the screen by the
    // call after it.
    m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    platform::ShowPaintedWindows(kFirstShowingWait);
}

void COrvalenApp::ShowWindowsWhileReading() {
    if (m_showWindowsDuringImport)
        platform::ShowPaintedWindows();
}

bool COrvalenApp::ImportTestReportFromCommandLine(CDocument* document, const std::vector<CString>& extraArguments) {
    const bool imported = ImportTestReports(dynamic_cast<IOrvalenDocument*>(document), extraArguments, m_reportFilters);
    SetDocumentImportArguments(document, extraArguments);
    return imported;
}

// Opens a template as a hidden document and leaves it open for the caller, who closes it only when
// wasOpen is false. Null means no such regular file, no document template or a failed open.
CDocument* COrvalenApp::CreateDocumentFromTemplate(const CString& templateName, bool& wasOpen) {
    wasOpen = false;
    CString path = templateName;
    // Only a relative name lies in the templates folder; an absolute one stays.
    if (path.IsEmpty() || IsRelativePath(path))
        path = GetDefaultFolder(FOLDER_TEMPLATES) + path;
    // An extension the name came with is replaced: daily and daily.txt both become
    // daily.ovtemplate, so a request cannot open a file of another kind this way.
    path = WithExtension(path, L".ovtemplate");
    // A template named by another program's request may be anything: only a
    // regular file is opened, since reading a FIFO would hold the window thread.
    if (!IsRegularFilePath(path))
        return nullptr;
    // Taken before the open, because a template that is already open comes back as the same
    // document. Finding it in this list is how wasOpen tells a person's document from one opened
    // here.
    const std::vector<CDocument*> before = OpenDocuments(this);
    CDocTemplate* docTemplate = FirstTemplate(this);
    if (!docTemplate)
        return nullptr;
    g_templateOpen = true;
    SetSilentDocumentOpen(true);
    CDocument* document = docTemplate->OpenDocumentFile(path, FALSE, FALSE);
    SetSilentDocumentOpen(false);
    g_templateOpen = false;
    wasOpen = std::find(before.begin(), before.end(), document) != before.end();
    return document;
}

bool COrvalenApp::NewFromTemplate(const CString& templateName, const CString& targetName) {
    bool wasOpen = false;
    g_pendingTemplateDocument = CreateDocumentFromTemplate(templateName, wasOpen);
    if (!g_pendingTemplateDocument) {
        AfxMessageBox(IDS_TEMPLATE_NOT_FOUND, MB_ICONWARNING);
        return false;
    }
    const CString extension = L"." + LoadText(IDS_TRACE_FILE_EXTENSION);
    if (!targetName.IsEmpty()) {
        CString target = targetName;
        if (target.FindOneOf(L"\\/") < 0)
            target = GetDefaultFolder(FOLDER_TRACES) + target;
        m_pendingTargetPath = WithExtension(target, extension);
    } else {
        const CString base = GetDefaultFolder(FOLDER_TRACES) +
                             RemovePathExtension(FindPathFileName(g_pendingTemplateDocument->GetPathName()));
        // Looks for a name not yet taken, starting from the template's own: with daily and daily
        // (2) present, the third try, daily (3), is chosen. Numbering starts at 2 because the
        // plain name counts as the first.
        CString candidate = base + extension;
        for (int suffix = 2; FileExists(candidate); ++suffix) {
            candidate.Format(L"%s (%i)%s", base.GetString(), suffix, extension.GetString());
        }
        m_pendingTargetPath = candidate;
    }
    g_templateOpen = true;
    if (CDocTemplate* docTemplate = FirstTemplate(this))
        docTemplate->OpenDocumentFile(nullptr, TRUE, TRUE);
    g_templateOpen = false;
    // Closing destroys the hidden template document, so it waits until the new document is made,
    // and the pointer is cleared right after. A template a person had open stays open.
    if (!wasOpen)
        g_pendingTemplateDocument->OnCloseDocument();
    g_pendingTemplateDocument = nullptr;
    return true;
}

void COrvalenApp::UpdateAllDocuments(LPARAM hint) {
    for (CDocument* document : OpenDocuments(this))
        UpdateDocumentViews(document, hint);
}

void COrvalenApp::ShowProgramSettings(int page) {
    // Each page applies its own changes: the sheet's result says nothing more.
    CProgramSettingsPropertySheet sheet(m_pMainWnd, page);
    sheet.DoModal();
}

void COrvalenApp::OnAppAbout() {
    CAboutDlg about{CString()};
    about.RunModal(AfxGetMainWnd());
}

void COrvalenApp::OnFileNew() {
    // OnFileNewFromCurrent leaves its document in this pointer, so a plain new document must clear
    // it first.
    g_pendingTemplateDocument = nullptr;
    CWinApp::OnFileNew();
}

void COrvalenApp::OnFileNewFromCurrent() {
    CMDIFrameWnd* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    // The active document takes the place of a template here. Without an MDI frame or an active
    // document the pointer is null, the same state as for a plain new document.
    g_pendingTemplateDocument = frame ? frame->GetActiveDocument() : nullptr;
    CWinApp::OnFileNew();
}

void COrvalenApp::OnUpdateFileNewFromCurrent(CCmdUI* pCmdUI) {
    CMDIFrameWnd* frame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    pCmdUI->Enable(frame && frame->GetActiveDocument() != nullptr);
}

void COrvalenApp::OnFileOpen() {
    g_templateOpen = false;
    g_repairOpen = false;
    CString filter, extension, path;
    GetDocTemplateFilter(this, filter, extension);
    if (ShowOpenFileDialog(FOLDER_TRACES, m_pMainWnd, LoadText(61440), filter, extension, path, true))
        OpenDocumentFile(path, TRUE);
}

void COrvalenApp::OnRepair() {
    CString filter, extension, path;
    GetDocTemplateFilter(this, filter, extension);
    if (!ShowOpenFileDialog(FOLDER_TRACES, m_pMainWnd, LoadText(IDS_REPAIR_CAPTION), filter, extension, path, false))
        return;
    // The open runs to its end within this call, so the two switches hold for this one file only
    // and are off for the next. Cancelling the dialog returns before they are touched.
    g_repairOpen = true;
    SetDocumentRepairRequest(true);
    OpenDocumentFile(path);
    SetDocumentRepairRequest(false);
    g_repairOpen = false;
}

void COrvalenApp::OnProgramOptions() { ShowProgramSettings(0); }

void COrvalenApp::OnNothing() {}

CString GetRecentFileName(int index) {
    CWinApp* app = AfxGetApp();
    // An index outside the list gives the empty string, and so does a slot with no file in it.
    // CMainFrame::GetMessageString takes the empty string as the sign to use the default text.
    if (!app || !app->m_pRecentFileList || index < 0 || index >= app->m_pRecentFileList->GetSize())
        return CString();
    return (*app->m_pRecentFileList)[index];
}
