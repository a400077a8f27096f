// Commands run from keys: only when an update handler enabled them.
#include <gtest/gtest.h>

#include <vector>

#include "services/app/CNoMenuCmdUI.h"

namespace no_menu_cmd_ui_test {

namespace {

// Runs commands by number against a small command target and checks that a command's handler is
// reached only after its update handler has enabled it. The four numbers cover the combinations:
// enabled, disabled, no update handler, and no handler at all.
constexpr UINT kEnabled = 41001;
constexpr UINT kDisabled = 41002;
constexpr UINT kNoUpdateHandler = 41003;
constexpr UINT kNoHandler = 41004;

class CTarget : public CCmdTarget {
public:
    std::vector<UINT> ran;

protected:
    afx_msg void OnEnabled() { ran.push_back(kEnabled); }
    afx_msg void OnDisabled() { ran.push_back(kDisabled); }
    afx_msg void OnNoUpdateHandler() { ran.push_back(kNoUpdateHandler); }
    afx_msg void OnUpdateEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
    afx_msg void OnUpdateDisabled(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

// kNoUpdateHandler has a handler but no update entry, and kNoHandler is left out of the map
// altogether.
BEGIN_MESSAGE_MAP(CTarget, CCmdTarget)
    ON_COMMAND(kEnabled, OnEnabled)
    ON_UPDATE_COMMAND_UI(kEnabled, OnUpdateEnabled)
    ON_COMMAND(kDisabled, OnDisabled)
    ON_UPDATE_COMMAND_UI(kDisabled, OnUpdateDisabled)
    ON_COMMAND(kNoUpdateHandler, OnNoUpdateHandler)
END_MESSAGE_MAP()

TEST(NoMenuCmdUI, RunsACommandOnlyWhenItsUpdateHandlerEnablesIt) {
    struct Case {
        UINT id;
        bool runs;
    };
    const Case cases[] = {{kEnabled, true}, {kDisabled, false}, {kNoUpdateHandler, false}, {kNoHandler, false}};
    for (const Case& c : cases) {
        // A new target per case keeps ran free of earlier commands.
        CTarget target;
        CNoMenuCmdUI probe(&target);
        EXPECT_EQ(probe.ExecuteIfEnabled(c.id), c.runs) << c.id;
        // A false result must also mean that no handler ran.
        EXPECT_EQ(target.ran, c.runs ? std::vector<UINT>{c.id} : std::vector<UINT>{}) << c.id;
    }
}

}  // namespace

}  // namespace no_menu_cmd_ui_test
