/*
 * Runs a small multiple-document program inside each test and records which command target handled
 * what. SetUp points the resource handle at the Frames module before it builds the application,
 * template and main frame; TearDown destroys the window first and frees the module after the
 * application. Open sends a file through the application or the template, which create the
 * document, child frame and view. Command handlers append to g_log, and documents count themselves
 * in g_documentsAlive; both are shared by the tests and reset in SetUp.
 */
#include "platform/tests/appframe/FrameworkFixture.h"
#include "platform/win32/utf8.h"

#include <fstream>

namespace frames_test {

std::vector<std::string> g_log;
int g_documentsAlive = 0;

namespace {

void Log(const std::string& what, UINT id) { g_log.push_back(what + " " + std::to_string(id)); }

}  // namespace

IMPLEMENT_DYNCREATE(CTraceDoc, CDocument)

BEGIN_MESSAGE_MAP(CTraceDoc, CDocument)
    ON_COMMAND(ID_IN_DOCUMENT, OnInDocument)
    ON_COMMAND(ID_KEY_OF_DOCUMENT, OnKeyOfDocument)
    ON_UPDATE_COMMAND_UI(ID_KEY_OF_DOCUMENT, OnUpdateKeyOfDocument)
    ON_COMMAND(ID_KEY_DISABLED, OnKeyDisabled)
    ON_UPDATE_COMMAND_UI(ID_KEY_DISABLED, OnUpdateKeyDisabled)
END_MESSAGE_MAP()

CTraceDoc::CTraceDoc() { ++g_documentsAlive; }
CTraceDoc::~CTraceDoc() { --g_documentsAlive; }

// Refuses by returning FALSE. The search for "broken" is case-sensitive and covers the whole path,
// including the folder named after the test, so a test that opens files must not have that word in
// its name.
BOOL CTraceDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    std::wstring path = lpszPathName;
    return std::filesystem::exists(platform::WideToNative(path)) && path.find(L"broken") == std::wstring::npos;
}

void CTraceDoc::OnInDocument() { Log("document", ID_IN_DOCUMENT); }
void CTraceDoc::OnKeyOfDocument() { Log("document", ID_KEY_OF_DOCUMENT); }
void CTraceDoc::OnUpdateKeyOfDocument(CCmdUI* pCmdUI) { pCmdUI->Enable(keyEnabled); }
// Logs although its update handler always disables it: an entry in g_log would show that a
// disabled command ran.
void CTraceDoc::OnKeyDisabled() { Log("document", ID_KEY_DISABLED); }
void CTraceDoc::OnUpdateKeyDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

IMPLEMENT_DYNCREATE(CTraceView, CView)

BEGIN_MESSAGE_MAP(CTraceView, CView)
    ON_COMMAND(ID_IN_VIEW, OnInView)
    ON_COMMAND(ID_DISABLED_IN_VIEW, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_DISABLED_IN_VIEW, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_SUB_FIRST, OnUpdateSubFirst)
END_MESSAGE_MAP()

void CTraceView::OnDraw(CDC* pDC) {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(20, 120, 200));  // not the class background: shows that OnDraw ran
}

void CTraceView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // The hint is kept as a bare pointer to compare, not to follow; it may point to an object that
    // ends before this view.
    updates.emplace_back(lHint, pHint);
    CView::OnUpdate(pSender, lHint, pHint);
}

void CTraceView::OnInView() { Log("view", ID_IN_VIEW); }
void CTraceView::OnDisabled() { Log("view", ID_DISABLED_IN_VIEW); }
void CTraceView::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// Asked on behalf of the "More" pop-up (and of its first item): only the
// item may change, never the pop-up that holds it.
void CTraceView::OnUpdateSubFirst(CCmdUI* pCmdUI) {
    // m_pSubMenu is set when the question is about the pop-up itself. Enable(FALSE) is called in
    // both cases, so a pop-up that turned grey would show up in the menu.
    g_log.push_back(pCmdUI->m_pSubMenu ? "update sub-menu" : "update item");
    pCmdUI->Enable(FALSE);
}

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_COMMAND(ID_IN_CHILD_FRAME, OnInChildFrame)
    ON_COMMAND(ID_CHILD_CLOSES_ITSELF, OnClosesItself)
END_MESSAGE_MAP()

void CChildFrame::OnInChildFrame() { Log("child frame", ID_IN_CHILD_FRAME); }
void CChildFrame::OnClosesItself() {
    // Logged first, because WM_CLOSE is handled before SendMessage returns and no member may be
    // used after it.
    Log("child frame", ID_CHILD_CLOSES_ITSELF);
    SendMessage(WM_CLOSE);  // this object is gone afterwards
}

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_COMMAND(ID_IN_MAIN_FRAME, OnInMainFrame)
    ON_COMMAND(ID_KEY_OF_FRAME, OnKeyOfFrame)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // Recorded before the base call, which may fill in a class where none was given.
    preCreateClasses.push_back(cs.lpszClass ? cs.lpszClass : L"");
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // As the program does: the window (the second call) gets a class of its own name.
    if (preCreateClasses.size() >= 2) {
        // Copies the class chosen by the base and changes only its name, so the window procedure
        // and the other attributes stay. The name is a literal, so cs.lpszClass remains valid
        // after wc is gone.
        WNDCLASSW wc{};
        if (!::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &wc))
            return FALSE;
        wc.lpszClassName = L"FRAMES_TEST_MAINFRM";
        AfxRegisterClass(&wc);
        cs.lpszClass = wc.lpszClassName;
    }
    return TRUE;
}

void CMainFrame::OnInMainFrame() { Log("main frame", ID_IN_MAIN_FRAME); }
void CMainFrame::OnKeyOfFrame() { Log("main frame", ID_KEY_OF_FRAME); }

BEGIN_MESSAGE_MAP(CFramesApp, CWinApp)
    ON_COMMAND(ID_IN_APPLICATION, OnInApplication)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

void CFramesApp::OnInApplication() { Log("application", ID_IN_APPLICATION); }

void Framework::SetUp() {
    g_log.clear();
    g_documentsAlive = 0;
    // Loaded as data only: its resources can be read, but none of its code runs.
    m_module = LoadLibraryExW(L"" ORV_TEST_FRAMES_MODULE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_module, nullptr);
    m_previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(m_module);
    // A folder for each test name keeps tests apart; emptying it first removes what an interrupted
    // run left behind.
    m_folder = std::filesystem::temp_directory_path() /
               ("frames-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);

    // The same key as SetRegistryKey sets below. Deleting it first keeps settings such as recent
    // files of an earlier run out of this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Frames company");
    m_app = new CFramesApp;
    m_app->SetRegistryKey(L"Frames company");
    m_template = new CMultiDocTemplate(IDR_TRACETYPE, RUNTIME_CLASS(CTraceDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CTraceView));
    m_app->AddDocTemplate(m_template);
    m_main = new CMainFrame;
    ASSERT_TRUE(m_main->LoadFrame(IDR_MAINFRAME));
    m_app->m_pMainWnd = m_main;
    m_main->ShowWindow(SW_SHOWNORMAL);
    m_main->SetActiveWindow();
}

void Framework::TearDown() {
    // TearDown also runs when an assertion ended SetUp early, so m_main may still be null. The
    // window goes before the application, as closing it still needs the template and documents.
    if (m_main && ::IsWindow(m_main->m_hWnd))
        m_main->DestroyWindow();
    delete m_app;  // and the template
    AfxSetResourceHandle(m_previousResources);
    FreeLibrary(m_module);
    std::filesystem::remove_all(m_folder);
    // A count above zero means that a test left a document undeleted.
    EXPECT_EQ(g_documentsAlive, 0);
}

// Creating truncates a file that is already there. The name's bytes go into the path unchanged, so
// names that are not UTF-8 work too.
std::wstring Framework::File(const std::string& name, bool create) {
    std::filesystem::path path = m_folder / name;
    if (create)
        std::ofstream(path) << "trace";
    return platform::NativeToWide(path.native());
}

// Only the template's call takes a visibility flag, so hidden documents bypass the application.
// The file is made in both cases, and a refused one gives null.
CTraceDoc* Framework::Open(const std::string& name, BOOL visible) {
    if (visible)
        return dynamic_cast<CTraceDoc*>(m_app->OpenDocumentFile(File(name).c_str()));
    return dynamic_cast<CTraceDoc*>(m_template->OpenDocumentFile(File(name).c_str(), FALSE));
}

CChildFrame* Framework::FrameOf(CDocument* doc) {
    // Goes by the first view, so with several windows on a document it gives the first one's
    // frame, and null when no view is left.
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? dynamic_cast<CChildFrame*>(doc->GetNextView(pos)->GetParentFrame()) : nullptr;
}

HMENU Framework::UpdatePopup(int position) {
    HMENU popup = ::GetSubMenu(::GetMenu(m_main->m_hWnd), position);
    // The high word FALSE says that this is not the system menu. SendMessage returns after the
    // update handlers have run, so the caller can read the item states at once.
    m_main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
    return popup;
}

bool Framework::Enabled(HMENU menu, UINT id) {
    // For an id that the menu lacks, GetMenuState gives all bits set, so a missing item counts as
    // not enabled.
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

void Framework::PressKey(UINT vk) {
    CWnd* focus = CWnd::GetFocus();
    MSG msg{};
    msg.hwnd = focus ? focus->m_hWnd : m_main->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = 1;
    // Accelerators are taken here; a key that became a command must not be dispatched as well, or
    // it would act twice.
    if (!m_app->PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace frames_test
