// The MDI frames of the class library: loading the main frame, the menu bar
// while a document is active, the active document window and its maximised
// state, titles, status prompts, the Window commands and the layout.
#include "platform/tests/appframe/FrameworkFixture.h"

#include "platform/user/simulate.h"

#include <string>
#include <vector>

namespace platform_mdi_frames_test {

using namespace frames_test;

namespace {

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(const CWnd* wnd) {
    CString text;
    wnd->GetWindowText(text);
    return text.GetString();
}

// A plain window in the place of the status bar.
class CMessagePane : public CWnd {};

// The colour an icon shows in its middle, drawn on white.
COLORREF MiddleOf(HICON icon) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP canvas = ::CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc, canvas);
    ::PatBlt(dc, 0, 0, 32, 32, WHITENESS);
    ::DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    COLORREF middle = ::GetPixel(dc, 16, 16);
    ::SelectObject(dc, old);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
    return middle;
}

HICON ClassIconOf(HWND hwnd) { return reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICON)); }

}  // namespace

TEST_F(Framework, LoadFrameGivesTheFramesTheIconsOfTheirResources) {
    // The main frame: the icon class it was asked for carried the icon into its own class.
    ASSERT_NE(ClassIconOf(m_main->m_hWnd), nullptr);
    EXPECT_EQ(MiddleOf(ClassIconOf(m_main->m_hWnd)), RGB(0, 128, 128));
    ASSERT_EQ(m_main->preCreateClasses.size(), 2u);
    EXPECT_NE(m_main->preCreateClasses[1], L"");

    // A document window: its type's icon, shown on the menu bar while it is maximised.
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = FrameOf(doc);
    ASSERT_NE(ClassIconOf(frame->m_hWnd), nullptr);
    EXPECT_EQ(MiddleOf(ClassIconOf(frame->m_hWnd)), RGB(255, 128, 0));
    m_main->MDIMaximize(frame);
    ::DrawMenuBar(m_main->m_hWnd);
    ::UpdateWindow(m_main->m_hWnd);
    RECT outer{};
    ::GetWindowRect(m_main->m_hWnd, &outer);
    POINT origin{0, 0};
    ::ClientToScreen(m_main->m_hWnd, &origin);
    const int barBottom = origin.y - outer.top, barTop = barBottom - ::GetSystemMetrics(SM_CYMENU);
    int orange = 0;
    for (int y = barTop; y < barBottom; ++y)
        for (int x = 0; x < 40; ++x)
            orange += platform::GetWindowPixel(m_main->m_hWnd, x, y, true) == RGB(255, 128, 0);
    EXPECT_GE(orange, 64);
    doc->OnCloseDocument();
}

TEST_F(Framework, LoadFrameAsksForTheClassTwiceAndCreatesTheWindowWithTheSecond) {
    ASSERT_EQ(m_main->preCreateClasses.size(), 2u);
    EXPECT_EQ(m_main->preCreateClasses[0], L"");  // the icon class, chosen by the class library
    EXPECT_EQ(ClassOf(m_main->m_hWnd), L"FRAMES_TEST_MAINFRM");
    EXPECT_EQ(TextOf(m_main), L"Frames");
    EXPECT_NE(m_main->m_hMenuDefault, nullptr);
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_main->m_hMenuDefault);
    EXPECT_NE(m_main->m_hAccelTable, nullptr);
    EXPECT_EQ(ClassOf(m_main->m_hWndMDIClient), L"MDICLIENT");
    EXPECT_EQ(::GetDlgCtrlID(m_main->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
}

TEST_F(Framework, TheDocumentTypesMenuIsShownWhileOneOfItsDocumentsIsActive) {
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_main->m_hMenuDefault);
    CTraceDoc* first = Open("a.trace");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_template->m_hMenuShared);
    CTraceDoc* second = Open("b.trace");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_template->m_hMenuShared);

    // The Window menu lists the document windows, the active one checked.
    HMENU window = m_main->GetWindowMenuPopup(m_template->m_hMenuShared);
    ASSERT_NE(window, nullptr);
    const int count = ::GetMenuItemCount(window);
    ASSERT_GE(count, 2);
    wchar_t text[64] = {};
    ::GetMenuStringW(window, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&2 b.trace");
    EXPECT_TRUE(::GetMenuState(window, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_CHECKED);

    second->OnCloseDocument();
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_template->m_hMenuShared);
    first->OnCloseDocument();
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_main->m_hMenuDefault);
    EXPECT_TRUE(::IsMenu(m_template->m_hMenuShared));
}

TEST_F(Framework, TheActiveWindowAndItsMaximisedStateAreReported) {
    CTraceDoc* first = Open("a.trace");
    CTraceDoc* second = Open("b.trace");
    ASSERT_TRUE(first && second);
    CChildFrame* one = FrameOf(first);
    CChildFrame* two = FrameOf(second);
    BOOL maximised = TRUE;
    EXPECT_EQ(m_main->MDIGetActive(&maximised), two);
    EXPECT_FALSE(maximised);
    m_main->MDIMaximize(two);
    EXPECT_EQ(m_main->MDIGetActive(&maximised), two);
    EXPECT_TRUE(maximised);

    // Activating the other window hands the maximised state over.
    one->MDIActivate();
    EXPECT_EQ(m_main->MDIGetActive(&maximised), one);
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(one->IsZoomed());
    EXPECT_FALSE(two->IsZoomed());
    EXPECT_EQ(m_main->GetActiveDocument(), first);
    EXPECT_EQ(m_main->GetActiveFrame(), one);

    // A document opened now comes maximised too (ActivateFrame(-1)).
    CTraceDoc* third = Open("c.trace");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(m_main->MDIGetActive(&maximised), FrameOf(third));
    EXPECT_TRUE(maximised);
}

TEST_F(Framework, TitlesNameTheActiveDocument) {
    EXPECT_EQ(TextOf(m_main), L"Frames");
    CTraceDoc* first = Open("a.trace");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TextOf(m_main), L"a.trace - Frames");
    EXPECT_EQ(TextOf(FrameOf(first)), L"a.trace");
    CTraceDoc* second = Open("b.trace");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TextOf(m_main), L"b.trace - Frames");
    FrameOf(first)->MDIActivate();
    EXPECT_EQ(TextOf(m_main), L"a.trace - Frames");
    first->OnCloseDocument();
    EXPECT_EQ(TextOf(m_main), L"b.trace - Frames");
    second->OnCloseDocument();
    EXPECT_EQ(TextOf(m_main), L"Frames");
}

TEST_F(Framework, SeveralWindowsOfOneDocumentAreNumberedInTheirTitlesAndTheWindowMenu) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    CChildFrame* first = FrameOf(doc);
    m_main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CChildFrame* second = dynamic_cast<CChildFrame*>(m_main->MDIGetActive());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(TextOf(first), L"a.trace:1");
    EXPECT_EQ(TextOf(second), L"a.trace:2");
    EXPECT_EQ(TextOf(m_main), L"a.trace - Frames");

    // The Window menu tells the two apart.
    HMENU window = m_main->GetWindowMenuPopup(m_template->m_hMenuShared);
    ASSERT_NE(window, nullptr);
    const int count = ::GetMenuItemCount(window);
    ASSERT_GE(count, 2);
    wchar_t text[64] = {};
    std::vector<std::wstring> listed;
    for (int i = count - 2; i < count; ++i) {
        ::GetMenuStringW(window, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        listed.push_back(text);
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"&1 a.trace:1", L"&2 a.trace:2"}));

    // The one left is the document's only window again.
    first->SendMessage(WM_CLOSE);
    EXPECT_EQ(TextOf(second), L"a.trace");
}

TEST_F(Framework, TheApplicationQuitsThroughItsOwnCommand) {
    // The class library's application answers ID_APP_EXIT, so File > Exit is enabled.
    EXPECT_TRUE(Enabled(UpdatePopup(0), ID_APP_EXIT));
    ASSERT_NE(Open("a.trace"), nullptr);
    EXPECT_TRUE(Enabled(UpdatePopup(0), ID_APP_EXIT));
}

TEST_F(Framework, MenuSelectionsShowTheCommandsPromptInTheStatusBar) {
    auto* pane = new CMessagePane;
    ASSERT_TRUE(pane->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), m_main, AFX_IDW_STATUS_BAR));
    HMENU menu = m_template->m_hMenuShared;
    struct Case {
        UINT item;
        UINT flags;
        const wchar_t* prompt;
    };
    const Case cases[] = {
        {ID_IN_DOCUMENT, MF_STRING, L"Runs the document's command"},  // the first line only
        {ID_IN_VIEW, MF_STRING, L""},                                  // a command without a prompt
        {ID_IN_DOCUMENT, MF_STRING, L"Runs the document's command"},
        {0xFFFF, 0xFFFF, L"Ready"},  // the menu closed: the idle prompt
    };
    for (const Case& c : cases) {
        m_main->SendMessage(WM_MENUSELECT, MAKEWPARAM(c.item, c.flags),
                            c.flags == 0xFFFF ? 0 : reinterpret_cast<LPARAM>(menu));
        EXPECT_EQ(TextOf(pane), c.prompt) << c.item;
    }
    m_main->SetMessageText(L"Loading");
    EXPECT_EQ(TextOf(pane), L"Loading");
    pane->DestroyWindow();
    delete pane;
}

TEST_F(Framework, WindowCommandsArrangeTheDocumentWindows) {
    ASSERT_TRUE(Open("a.trace") && Open("b.trace"));
    HMENU window = UpdatePopup(2);
    for (UINT id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        EXPECT_TRUE(Enabled(window, id)) << id;
    m_main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    CChildFrame* active = dynamic_cast<CChildFrame*>(m_main->MDIGetActive());
    ASSERT_NE(active, nullptr);
    CRect client;
    ::GetClientRect(m_main->m_hWndMDIClient, &client);
    CRect placed;
    active->GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), client.Width());
    EXPECT_NEAR(placed.Height(), client.Height() / 2, 1);
}

TEST_F(Framework, TheClientFillsTheFramesClientAreaAfterASize) {
    m_main->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
    CRect frameClient;
    m_main->GetClientRect(&frameClient);
    CRect client;
    ::GetWindowRect(m_main->m_hWndMDIClient, &client);
    m_main->ScreenToClient(&client);
    EXPECT_EQ(client, frameClient);
}

TEST_F(Framework, AMaximisedWindowsSystemMenuIsTheBarsFirstItem) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    HMENU bar = m_template->m_hMenuShared;
    const int items = ::GetMenuItemCount(bar);
    wchar_t text[64] = {};
    auto textAt = [&](int position) {
        ::GetMenuStringW(::GetMenu(m_main->m_hWnd), static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        return std::wstring(text);
    };
    EXPECT_EQ(textAt(1), L"&Commands");

    m_main->MDIMaximize(FrameOf(doc));
    ASSERT_EQ(::GetMenu(m_main->m_hWnd), bar);
    // The system menu first, the window's minimise, restore and close buttons last.
    EXPECT_EQ(::GetMenuItemCount(bar), items + 4);
    HMENU system = ::GetSubMenu(bar, 0);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(textAt(2), L"&Commands");  // positions count from the system menu
    std::vector<UINT> buttons;
    for (int i = items + 1; i < items + 4; ++i)
        buttons.push_back(::GetMenuItemID(bar, i));
    EXPECT_EQ(buttons, (std::vector<UINT>{SC_MINIMIZE, SC_RESTORE, SC_CLOSE}));
    MENUITEMINFOW first{};
    first.cbSize = sizeof(first);
    first.fMask = MIIM_FTYPE;
    ASSERT_TRUE(::GetMenuItemInfoW(bar, static_cast<UINT>(items + 1), TRUE, &first));
    EXPECT_TRUE(first.fType & MFT_RIGHTJUSTIFY);  // they stand at the bar's right end

    // Restored: the bar is as before.
    m_main->MDIRestore(FrameOf(doc));
    EXPECT_EQ(::GetMenuItemCount(bar), items);
    EXPECT_EQ(textAt(1), L"&Commands");

    // The system menu's Close closes the document window, and its document.
    m_main->MDIMaximize(FrameOf(doc));
    m_main->SendMessage(WM_COMMAND, SC_CLOSE);
    EXPECT_EQ(g_documentsAlive, 0);
    EXPECT_EQ(::GetMenu(m_main->m_hWnd), m_main->m_hMenuDefault);
    EXPECT_EQ(::GetMenuItemCount(bar), items);
    EXPECT_EQ(::GetMenuItemCount(m_main->m_hMenuDefault), 2);
}

TEST_F(Framework, TheClientPaintsItsWorkspaceAroundTheViewsItHolds) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    CView* view = FrameOf(doc)->GetActiveView();
    ASSERT_NE(view, nullptr);
    m_main->UpdateWindow();
    ::UpdateWindow(m_main->m_hWndMDIClient);
    view->UpdateWindow();
    // The document window takes three quarters of the client from its top
    // left; the workspace shows beyond it, the view's drawing inside it.
    CRect client;
    ::GetClientRect(m_main->m_hWndMDIClient, &client);
    HDC clientDC = ::GetDC(m_main->m_hWndMDIClient);
    EXPECT_EQ(::GetPixel(clientDC, client.right - 3, client.bottom - 3), ::GetSysColor(COLOR_APPWORKSPACE));
    ::ReleaseDC(m_main->m_hWndMDIClient, clientDC);
    CRect inside;
    view->GetClientRect(&inside);
    HDC viewDC = ::GetDC(view->m_hWnd);
    EXPECT_EQ(::GetPixel(viewDC, inside.Width() / 2, inside.Height() / 2), RGB(20, 120, 200));
    ::ReleaseDC(view->m_hWnd, viewDC);
}

}  // namespace platform_mdi_frames_test
