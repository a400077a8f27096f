// CNoMenuCmdUI asks a command target's update handler about a command outside
// any menu, so that a window runs a command only when it is enabled: the keys
// of the graph run their commands this way.
#pragma once

#include "platform/afxwin/afxwin.h"

class CNoMenuCmdUI : public CCmdUI {
public:
    explicit CNoMenuCmdUI(CCmdTarget* target);

    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}

    // Sends the command to the target's routing when an update handler
    // enabled it; a command without an update handler never runs. True when
    // it ran.
    bool ExecuteIfEnabled(UINT id);

private:
    CCmdTarget* m_target;
    bool m_enabled = false;
};
