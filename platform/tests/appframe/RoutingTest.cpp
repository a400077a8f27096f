// Command routing through the MDI program: active document window, its
// view, its document, the main frame, the application; menu items updated
// through it when their pop-up opens; accelerators of the frame and of the
// active document.
#include "platform/tests/appframe/FrameworkFixture.h"

namespace platform_routing_test {

using namespace frames_test;

TEST_F(Framework, CommandsRouteThroughViewDocumentFramesAndApplication) {
    ASSERT_NE(Open("a.trace"), nullptr);
    HMENU commands = UpdatePopup(1);  // the document menu's "&Commands"
    struct Case {
        UINT id;
        const char* ranIn;  // null: nobody
        bool enabled;
    };
    const Case cases[] = {
        {ID_IN_VIEW, "view", true},
        {ID_IN_DOCUMENT, "document", true},
        {ID_IN_CHILD_FRAME, "child frame", true},
        {ID_IN_MAIN_FRAME, "main frame", true},
        {ID_IN_APPLICATION, "application", true},
        {ID_HANDLED_BY_NOBODY, nullptr, false},
        {ID_DISABLED_IN_VIEW, nullptr, false},  // its update handler refuses it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Enabled(commands, c.id), c.enabled) << c.id;
        g_log.clear();
        m_main->SendMessage(WM_COMMAND, c.id);
        std::vector<std::string> expected;
        if (c.ranIn)
            expected.push_back(std::string(c.ranIn) + " " + std::to_string(c.id));
        EXPECT_EQ(g_log, expected) << c.id;
    }
}

TEST_F(Framework, WithoutADocumentOnlyTheFrameAndApplicationAnswer) {
    // The main frame's own menu holds none of the test commands: the routing decides alone.
    struct Case {
        UINT id;
        bool runs;
    };
    const Case cases[] = {
        {ID_IN_VIEW, false},
        {ID_IN_DOCUMENT, false},
        {ID_IN_MAIN_FRAME, true},
        {ID_IN_APPLICATION, true},
    };
    for (const Case& c : cases) {
        g_log.clear();
        m_main->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(g_log.size(), c.runs ? 1u : 0u) << c.id;
    }
}

TEST_F(Framework, APopUpItemIsUpdatedForItsFirstCommandButNeverDisabled) {
    ASSERT_NE(Open("a.trace"), nullptr);
    g_log.clear();
    HMENU commands = UpdatePopup(1);
    // "More" is the last item of "&Commands"; its first command's update handler disables.
    const int more = ::GetMenuItemCount(commands) - 1;
    ASSERT_NE(::GetSubMenu(commands, more), nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"update sub-menu"});
    EXPECT_EQ(::GetMenuState(commands, static_cast<UINT>(more), MF_BYPOSITION) & MF_GRAYED, 0u);

    // Opening the pop-up itself updates its item, which does go grey.
    g_log.clear();
    HMENU sub = ::GetSubMenu(commands, more);
    m_main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(more, FALSE));
    EXPECT_EQ(g_log, std::vector<std::string>{"update item"});
    EXPECT_FALSE(Enabled(sub, ID_SUB_FIRST));
}

TEST_F(Framework, KeysRunCommandsThatNoMenuHoldsWhileTheyAreEnabled) {
    // The frame's own table while no document is active.
    PressKey(0x76);  // F7
    EXPECT_EQ(g_log, std::vector<std::string>{"main frame 40031"});

    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    struct Case {
        UINT vk;
        BOOL enabled;
        std::vector<std::string> ran;
    };
    const std::vector<Case> cases = {
        {0x74, TRUE, {"document 40030"}},  // F5: the document type's table, no menu item
        {0x74, FALSE, {}},                 // its update handler now refuses it
        {0x77, TRUE, {}},                  // F8: always refused by its update handler
        {0x76, TRUE, {}},                  // F7: the frame's table is not in force meanwhile
    };
    for (const Case& c : cases) {
        doc->keyEnabled = c.enabled;
        g_log.clear();
        PressKey(c.vk);
        EXPECT_EQ(g_log, c.ran) << c.vk << " " << c.enabled;
    }
}

}  // namespace platform_routing_test
