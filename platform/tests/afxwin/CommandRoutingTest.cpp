// Command routing: update handlers through CCmdUI on menus and controls, the
// rule that a command nobody handles is disabled, disabled commands refused,
// and routing through several targets.
#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_command_routing_test {

namespace {

std::vector<std::string> g_log;

// A target such as a document: commands 10 to 22.
class CDocumentTarget : public CCmdTarget {
public:
    UINT selected = 21;
    int count = 3;

protected:
    afx_msg void OnTen() { g_log.push_back("ten"); }
    afx_msg void OnUpdateTen(CCmdUI* ui) { ui->SetCheck(1); }
    afx_msg void OnEleven() { g_log.push_back("eleven"); }
    afx_msg void OnUpdateTwelve(CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetText((L"Twelve (" + std::to_wstring(count) + L")").c_str());
    }
    afx_msg void OnSelect(UINT id) { selected = id; }
    afx_msg void OnUpdateSelect(CCmdUI* ui) { ui->SetRadio(ui->m_nID == selected); }
    // Only clears the mark and lets the next target decide about enabling.
    afx_msg void OnUpdateFourteen(CCmdUI* ui) {
        ui->SetCheck(0);
        ui->ContinueRouting();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDocumentTarget, CCmdTarget)
    ON_COMMAND(10, OnTen)
    ON_UPDATE_COMMAND_UI(10, OnUpdateTen)
    ON_COMMAND(11, OnEleven)
    ON_UPDATE_COMMAND_UI(12, OnUpdateTwelve)
    ON_COMMAND_RANGE(20, 22, OnSelect)
    ON_UPDATE_COMMAND_UI_RANGE(20, 22, OnUpdateSelect)
    ON_UPDATE_COMMAND_UI(14, OnUpdateFourteen)
END_MESSAGE_MAP()

// A window that offers commands to its document before itself, as a view does.
class CViewWindow : public CWnd {
public:
    CDocumentTarget document;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (document.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    afx_msg void OnRefused() { g_log.push_back("refused ran"); }
    afx_msg void OnUpdateRefused(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnOwn() { g_log.push_back("own"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CViewWindow, CWnd)
    ON_COMMAND(300, OnRefused)
    ON_UPDATE_COMMAND_UI(300, OnUpdateRefused)
    ON_COMMAND(301, OnOwn)
END_MESSAGE_MAP()

// Runs the update handlers for every item of a menu, as a frame does before showing it.
void UpdateMenu(CMenu& menu, CCmdTarget& target) {
    CCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = menu.GetMenuItemCount();
    for (UINT i = 0; i < ui.m_nIndexMax; ++i) {
        ui.m_nIndex = i;
        ui.m_nID = menu.GetMenuItemID(static_cast<int>(i));
        ui.m_pSubMenu = menu.GetSubMenu(static_cast<int>(i));
        ui.DoUpdate(&target, TRUE);
    }
}

}  // namespace

TEST(CommandRouting, UpdateHandlersSetMenuItemsAndUnhandledCommandsAreDisabled) {
    CDocumentTarget document;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id : {10u, 11u, 12u, 13u})
        menu.AppendMenu(MF_STRING, id, (L"Item " + std::to_wstring(id)).c_str());
    menu.AppendMenu(MF_SEPARATOR);
    for (UINT id : {20u, 21u, 22u})
        menu.AppendMenu(MF_STRING, id, L"Choice");
    CMenu sub;
    sub.CreatePopupMenu();
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), L"More");

    UpdateMenu(menu, document);
    struct Case {
        UINT id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {10, true, true},    // handler, update handler checks it
        {11, true, false},   // handler without an update handler
        {12, false, false},  // the update handler disables it
        {13, false, false},  // nobody handles it
        {20, true, false},   {21, true, true}, {22, true, false},
    };
    for (const Case& c : cases) {
        UINT state = menu.GetMenuState(c.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << c.id;
        EXPECT_EQ((state & MF_CHECKED) != 0, c.checked) << c.id;
    }
    EXPECT_TRUE(menu.GetMenuState(21, MF_BYCOMMAND) & MFT_RADIOCHECK);
    CString text;
    menu.GetMenuString(12, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"Twelve (3)");
    // The pop-up's own item is left alone.
    EXPECT_EQ(menu.GetMenuState(8, MF_BYPOSITION) & MF_GRAYED, 0u);

    // The selection moves: the radio mark follows.
    document.selected = 22;
    UpdateMenu(menu, document);
    EXPECT_FALSE(menu.GetMenuState(21, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(22, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(CommandRouting, UpdateHandlerThatRoutesOnLeavesEnablingToTheNextTarget) {
    CDocumentTarget document;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | MF_CHECKED, 14, L"Fourteen");
    CCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nID = 14;
    EXPECT_FALSE(ui.DoUpdate(&document, FALSE));  // it routed on
    EXPECT_FALSE(menu.GetMenuState(14, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(CommandRouting, UpdateHandlersEnableAndCheckControls) {
    CDocumentTarget document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CWnd twelve;
    CWnd eleven;
    twelve.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 12);
    eleven.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 11);
    parent.UpdateDialogControls(&document, TRUE);
    EXPECT_FALSE(twelve.IsWindowEnabled());
    CString text;
    twelve.GetWindowText(text);
    EXPECT_EQ(text, L"Twelve (3)");
    EXPECT_TRUE(eleven.IsWindowEnabled());
    parent.DestroyWindow();
}

// A frame updates its children before a pop-up of its own: only a button
// whose command nobody handles goes gray; other windows (a frame's client,
// its bars) and controls that keep a state of their own stay as they were.
TEST(CommandRouting, OnlyButtonsWithoutAHandlerAreDisabled) {
    CDocumentTarget document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    const struct Case {
        const char* what;
        const wchar_t* windowClass;
        DWORD style;
        UINT id;
        bool enabled;
    } cases[] = {
        {"push button, no handler", L"Button", BS_PUSHBUTTON, 40, false},
        {"default push button, no handler", L"Button", BS_DEFPUSHBUTTON, 41, false},
        {"push button with a handler", L"Button", BS_PUSHBUTTON, 11, true},
        {"check box", L"Button", BS_AUTOCHECKBOX, 42, true},
        {"three-state box", L"Button", BS_AUTO3STATE, 43, true},
        {"radio button", L"Button", BS_AUTORADIOBUTTON, 44, true},
        {"group box", L"Button", BS_GROUPBOX, 45, true},
        {"edit", L"Edit", 0, 46, true},
        {"a window that is no control (the frame's client)", L"Static", 0, 0xE900, true},
    };
    std::vector<HWND> children;
    for (const Case& c : cases) {
        children.push_back(::CreateWindowExW(0, c.windowClass, L"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 10, 10,
                                             parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)),
                                             nullptr, nullptr));
        ASSERT_NE(children.back(), nullptr) << c.what;
    }
    parent.UpdateDialogControls(&document, TRUE);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(::IsWindowEnabled(children[i]) != FALSE, cases[i].enabled) << cases[i].what;
    parent.DestroyWindow();
}

TEST(CommandRouting, CommandsRouteToTheDocumentAndDisabledOnesAreRefused) {
    CViewWindow view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_log.clear();
    struct Case {
        UINT id;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {10, {"ten"}},   // the document's
        {301, {"own"}},  // the view's own
        {300, {}},       // its update handler disables it: it does not run
        {12, {}},        // disabled in the document
        {999, {}},       // nobody's
    };
    for (const Case& c : cases) {
        g_log.clear();
        view.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(g_log, c.logged) << c.id;
    }
    view.DestroyWindow();
}

}  // namespace platform_command_routing_test
