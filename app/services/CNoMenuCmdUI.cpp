/*
 * Sends a command that has no menu item or button behind it, but only if the target's update
 * handler enables it.
 */
#include "app/services/CNoMenuCmdUI.h"

CNoMenuCmdUI::CNoMenuCmdUI(CCmdTarget* target) : m_target(target) {}

void CNoMenuCmdUI::Enable(BOOL bOn) {
    m_enabled = bOn != FALSE;
    // Tells DoUpdate that a handler has decided, so that its own default does not replace the
    // answer.
    m_bEnableChanged = TRUE;
}

bool CNoMenuCmdUI::ExecuteIfEnabled(UINT id) {
    m_nID = id;
    m_enabled = false;
    DoUpdate(m_target, TRUE);
    if (!m_enabled)
        return false;
    m_target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    return true;
}
