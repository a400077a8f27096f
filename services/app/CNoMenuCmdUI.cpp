#include "services/app/CNoMenuCmdUI.h"

CNoMenuCmdUI::CNoMenuCmdUI(CCmdTarget* target) : m_target(target) {}

void CNoMenuCmdUI::Enable(BOOL bOn) {
    m_enabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
}

bool CNoMenuCmdUI::ExecuteIfEnabled(UINT id) {
    m_nID = id;
    m_enabled = false;
    m_bEnableChanged = FALSE;
    // Only the update handler's word counts: the class library's rule would
    // enable any command that has a handler.
    m_target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!m_bEnableChanged || !m_enabled)
        return false;
    m_target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    return true;
}
