// CSignalToolBox: the Signals box (3005). It lists the signals of the active
// document in a CSignalListCtrl under a search edit and a row of image
// buttons (data sources, signal groups, expand and collapse all, selection
// synchronisation; automatic grouping, its settings menu, group and ungroup
// are made hidden). It hands the list's selection to the Properties box and,
// with synchronisation on, to the document and its views, and follows the
// document's selection back.
//
// The list numbers its rows (groups included) and the document its signals:
// the document's anchor and the list's selection mark are exchanged through
// the signal they show (RowOfSignal, DocumentIndexOfRow), never as plain
// numbers. User-interface thread only.
#pragma once

#include <cstdint>
#include <set>

#include "controls/CEditEx.h"
#include "controls/CImageButton.h"
#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CToolBox.h"
#include "toolboxes/signals/CSignalListCtrl.h"

class COrvalenDoc;
class CSignalGroupItem;

class CSignalToolBox : public CToolBox, public ISignalToolBox {
public:
    static constexpr UINT kListId = 3300;
    static constexpr UINT kSourcesButtonId = 3301;
    static constexpr UINT kGroupsButtonId = 3302;
    static constexpr UINT kExpandAllButtonId = 3303;
    static constexpr UINT kCollapseAllButtonId = 3304;
    static constexpr UINT kAutoGroupButtonId = 3305;
    static constexpr UINT kAutoSettingsButtonId = 3306;
    static constexpr UINT kGroupButtonId = 3307;
    static constexpr UINT kUngroupButtonId = 3308;
    static constexpr UINT kSyncButtonId = 3309;
    static constexpr UINT kSearchEditId = 3310;
    // Posted to the box to handle a burst of the list's selection changes once.
    static constexpr UINT kSelectionChanged = WM_USER;

    CSignalToolBox();
    ~CSignalToolBox() override;

    // ISignalToolBox.
    void SelectSignal(doc::Signal* signal) override;
    void UpdateList(bool clear, bool setFilterText, bool keepSelection) override;
    void UpdateSelection(COrvalenDoc* document) override;
    COrvalenDoc* GetDocument() const override { return m_document; }

    // Whether the box takes the command before the main frame's routing: the
    // list has the focus, or the command is one of the box's own menus'.
    bool HandlesCommand(UINT id) const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Enables and pushes the buttons from the document's settings and the list.
    void UpdateButtons();
    // The nearest non-automatic group above every selected row, when all
    // selected rows lead to the same one; null otherwise.
    CSignalGroupItem* GetCommonParentGroup() const;
    // With synchronisation on: the list's selection, focus and mark become
    // the document's selection, current signal and anchor.
    void SyncDocumentSelection();

    // The row showing signal, or -1 (not listed: filtered, collapsed, none).
    int RowOfSignal(const doc::Signal* signal) const;
    // The document's index of the signal a row shows; -1 for a group row.
    int DocumentIndexOfRow(int row) const;

    bool IsSynchronized() const { return m_buttons[kSyncButtonId - kSourcesButtonId].IsChecked(); }
    CSignalListCtrl& GetList() { return m_list; }
    CEditEx& GetSearchEdit() { return m_search; }
    CImageButton& GetButton(UINT id) { return m_buttons[id - kSourcesButtonId]; }

    // Lists the active document's signals: a hidden box has let its document go.
    void UpdateOnShow() override;
    // Its buttons side by side and the list's two headings whole.
    CSize ContentSize(UINT dockBarId) const override;
    // The base's values, then "SyncSelection".
    void LoadState(LPCTSTR prefix) override;
    void SaveState(LPCTSTR prefix) override;
    // Mouse moves over a disabled button reach the tooltips as the button's.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // The document of the main window's active document window, or null.
    virtual COrvalenDoc* GetActiveDocument() const;
    // Whether the main window has an active document window.
    virtual bool HasActiveChildFrame() const;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Commands (CSignalToolBoxCommands.cpp).
    afx_msg void OnSelectAll();
    afx_msg void OnInvertSelection();
    afx_msg void OnSelectSame(UINT id);
    afx_msg void OnShowHideShow();
    afx_msg void OnShowHideHide();
    afx_msg void OnProperties();
    afx_msg void OnExpandCollapse(UINT id);
    afx_msg void OnToggleSetting(UINT id);
    afx_msg void OnToggleAutoGroup();
    afx_msg void OnAutoGroupSetting(UINT id);
    afx_msg void OnAutoSettingsMenu();
    afx_msg void OnToggleSync();
    afx_msg void OnGroupSignals();
    afx_msg void OnUngroup();
    afx_msg void OnUpdateHasSignals(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSelectSame(CCmdUI* pCmdUI);
    afx_msg void OnUpdateShowHide(CCmdUI* pCmdUI);
    afx_msg void OnUpdateProperties(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAutoGroupSetting(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNever(CCmdUI* pCmdUI);

private:
    static constexpr int kButtonCount = 9;

    bool MakeImageLists();
    bool MakeButtons();
    void Layout(int width, int height);
    // Every row's selected and focused states from the document, then the
    // mark from its anchor; with the busy flag set.
    void CopyDocumentSelection(COrvalenDoc* document);
    // The tail of the selection commands: buttons, document, Properties box.
    void SelectionCommandDone();
    void PassSelectionToProperties(bool always);
    void ClearPropertiesIfOurs();
    void OnSearchChanged();
    void OnCancel();
    // Selects, in addition, every row whose signal has the attribute value.
    void SelectRowsWithAttribute(int attribute, std::int64_t value);
    // Moves a signal into a new group, keeping the part of its old group text
    // below the new group's parent.
    static void MoveIntoGroup(doc::Signal* signal, const CString& groupText);

    CEditEx m_search;
    CSignalListCtrl m_list;
    CImageList m_images;
    CImageList m_disabledImages;
    CImageButton m_buttons[kButtonCount];  // 3301 .. 3309
    CToolTipCtrl m_toolTips;
    COrvalenDoc* m_document = nullptr;  // not owned; null while the list is empty
    bool m_firstLayout = true;
    // Set while the box changes the list's selection itself and while a
    // selection change is posted; the list's changes are ignored meanwhile.
    bool m_selectionBusy = false;
};
