// CDescriptionToolBox: the Flag Description box (3003). It shows the
// description of the flag list's focused entry in a multi-line edit and
// writes every keystroke back into the entry. Opened by Change Description
// as a floating window next to the mouse, it closes again when the mouse
// leaves it, until the user types. The entry belongs to the document's flag
// list; the list tells the box before it deletes the entry shown.
// User-interface thread only.
#pragma once

#include "controls/CEditEx.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "toolboxes/CAutoCloseToolBox.h"

class CDescriptionToolBox : public CAutoCloseToolBox, public IFlagDescriptionEditor {
public:
    static constexpr UINT kEditId = 3400;

    CDescriptionToolBox() = default;
    ~CDescriptionToolBox() override;

    // IFlagDescriptionEditor. A hidden floating box opens above the screen
    // point (-1: where it was) and closes itself once the mouse leaves it;
    // in every case the box is shown and focused.
    void ShowNear(int x, int y) override;
    // The same entry again changes nothing (the text and the caret stay);
    // a cursor's description is shown read-only; null shows none.
    void SetFlag(doc::FlagListEntry* entry) override;
    doc::FlagListEntry* GetFlag() override { return m_entry; }
    // False when no entry is shown.
    bool IsGroupShown() override;

    CEditEx& GetEdit() { return m_edit; }
    int GetTitleHeight() const { return m_titleHeight; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The edit's text into the entry, carriage returns dropped before line feeds.
    void StoreDescription();

    CEditEx m_edit;
    doc::FlagListEntry* m_entry = nullptr;  // not owned
    int m_titleHeight = 0;                  // pixels, the UI font's text height
};
