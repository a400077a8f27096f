// CPropertyToolBox: the Properties box (3002). It shows the display
// properties of the selected signals in the property grid, merged: only the
// properties every one of them has, undefined where their values differ. A
// value committed in the grid is written into every selected signal, their
// views are updated and the document's meta data saved. A description area
// below a divider shows the selected property's name and description; above
// the grid a check box and a combo choose the marker style that documents
// show where a signal's style is "Default". Views and the Signals box decide
// what is selected and hand it over with SetSelection. User-interface thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "controls/CDivider.h"
#include "controls/CMarkerStyleComboBox.h"
#include "controls/CPropertyCtrl.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CToolBox.h"

class CPropertyToolBox : public CToolBox, public IPropertyToolBox {
public:
    static constexpr int kNoMarkerStyle = 11;
    static constexpr int kDefaultMarkerStyle = 7;         // of "DefaultMarkerStyle"
    static constexpr int kDefaultDescriptionHeight = 54;  // pixels
    static constexpr int kDividerHeight = 6;              // pixels

    CPropertyToolBox();
    ~CPropertyToolBox() override;

    // IPropertyToolBox. While the grid edits, a selection is refused (false)
    // and the shown properties stay; the owner is stored all the same. No
    // owner with an empty set (signals leave their document, a pane goes
    // away) ends the edit instead and always takes effect: the box must not
    // keep signals that are about to be freed.
    bool SetSelection(CWnd* owner, Selection& selection) override;
    CWnd* GetSelectionOwner() const override { return m_owner; }
    // The combo's style while "Default marker" is checked, else 11 (no marker).
    int GetDefaultMarkerStyle() const override;
    // SetSelection with the stored owner and the box's own set.
    bool RefreshProperties() override;

    // The base's sizes, then "DescriptionHeight" from the box's section and
    // the default marker from section "Settings".
    void LoadState(LPCTSTR prefix) override;
    void SaveState(LPCTSTR prefix) override;
    // The base's, then a merged tree left by an ended edit is freed.
    void IdleUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Places the check box, the combo, the divider and the grid in the client area.
    void Layout();

    const Selection& GetSelection() const { return m_selection; }
    CPropertyTree* GetMergedTree() const { return m_merged.get(); }
    CPropertyCtrl& GetGrid() { return m_grid; }
    CDivider& GetDivider() { return m_divider; }
    CButton& GetDefaultMarkerCheck() { return m_defaultMarker; }
    CMarkerStyleComboBox& GetMarkerCombo() { return m_markerCombo; }
    int GetDescriptionHeight() const { return m_descriptionHeight; }
    // The area below the divider that shows the selected property's text.
    CRect GetDescriptionRect() const;

protected:
    // The document a committed value goes to: the active one.
    virtual COrvalenDoc* GetEditedDocument();
    // The document's one save after a committed value.
    virtual void SaveMetaData(COrvalenDoc& document);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnCopy();
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnDefaultMarkerChanged();
    DECLARE_MESSAGE_MAP()

private:
    // The merged tree of the selected signals in set order; null when none.
    std::unique_ptr<CPropertyTree> MergeSelection() const;
    // Cancels an open in-place editor; an editor that runs its own loop ends
    // later, and the tree it edits is kept until then.
    void EndEdit();
    // Frees the trees put aside while the grid was editing, once it no longer is.
    void FreeRetiredTrees();
    // Writes the grid's committed value into the selected signals of the
    // edited document, saves it and shows the new values.
    void CommitValue();
    void ShowContextMenu(CPoint screen);
    bool HasCopyText() const;
    void PaintDescription(CDC& dc);

    CButton m_defaultMarker;
    CMarkerStyleComboBox m_markerCombo;
    CToolTipCtrl m_toolTips;
    CPropertyCtrl m_grid;
    CDivider m_divider;
    int m_descriptionHeight = kDefaultDescriptionHeight;
    Selection m_selection;                   // owned by the box: the signals shown
    std::unique_ptr<CPropertyTree> m_merged;  // what the grid shows
    // Trees the grid no longer shows but an editor may still write into.
    std::vector<std::unique_ptr<CPropertyTree>> m_retired;
    CWnd* m_owner = nullptr;  // not owned
};
