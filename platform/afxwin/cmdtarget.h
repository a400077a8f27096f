// CCmdTarget: an object with a message map that commands are routed to; and
// CCmdUI: what a command's update handler changes (a menu item or a
// control).
#pragma once

#include "platform/afxwin/msgmap.h"
#include "platform/mfc/afx.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;

    // Looks for a handler of the command (nCode CN_COMMAND, a control's
    // notification code, or MAKELONG(code, WM_NOTIFY)) or of its update
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) in the message maps and calls
    // it. With pHandlerInfo it only reports the handler it would call.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor of the application while something takes long.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of one map for a message, code and id.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT nMsg, UINT nCode, UINT nID);
};

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 off, 1 on, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // The update handler lets the next command target decide.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target's update handler; without a handler, and when asked
    // to, a command that nobody handles is disabled. TRUE when an update
    // handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;             // the item's position in m_pMenu
    CMenu* m_pMenu = nullptr;      // the menu the item is in (null for a control)
    CMenu* m_pSubMenu = nullptr;   // the pop-up the item opens, if it opens one
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr;      // the control or bar the command belongs to
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};
