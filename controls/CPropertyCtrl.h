// CPropertyCtrl is the owner-drawn grid that shows one property tree as rows:
// a heading per group and, unless the group is collapsed, a row per property
// with its name on the left and its value, drawn by the property, on the
// right. It hands clicks and typed characters to the selected property, which
// opens its own editor, list or dialog, and reports to its parent through
// WM_NOTIFY with the OCN_* codes below.
//
// The grid never owns the tree it shows: the caller deletes the old tree after
// handing over the next one, which it may do inside OCN_VALUECHANGED.
#pragma once

#include <vector>

#include "controls/CPropertyTree.h"
#include "platform/afxwin/afxwin.h"

// The notification codes of the property grid and of the custom controls
// (WM_NOTIFY, standard header). Properties address the grid with id 0; an
// editor or list with its own id; the grid its parent with its control id.
constexpr UINT OCN_VALUECHANGED = 0xF000;  // a value was committed
constexpr UINT OCN_STATECHANGED = 0xF001;  // a row was selected; an edit ended without a value
constexpr UINT OCN_CONTEXTMENU = 0xF002;   // right button released over a value with copyable text

// Sends a WM_NOTIFY with wParam id and the header (from, id, code) to target.
// Whoever sends OCN_VALUECHANGED sends it as its last step: the receiver may
// delete the sender's property, or the sender.
void SendControlNotify(HWND target, HWND from, UINT id, UINT code);

class CPropertyCtrl : public CWnd {
public:
    CPropertyCtrl() = default;

    // An ordinary child window (the default class, with double clicks).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Shows another tree (null: nothing), keeping the selection by name and
    // the groups the user collapsed. Not owned.
    void SetPropertyTree(CPropertyTree* tree);
    CPropertyGroup* GetSelectedGroup() const { return m_selectedGroup; }
    // Null when a heading is selected.
    CProperty* GetSelectedProperty() const { return m_selectedProperty; }
    // A property's editor, list or dialog is open: the tree must stay.
    bool IsEditing() const { return m_editing; }
    // The text of the value last right-clicked (the no-text marker when it had none).
    const CString& GetCopyText() const { return m_copyText; }
    // x of the value column's grid line, in client pixels: after the widest
    // name, unless the grid is too narrow to show the values beside it.
    int GetValueColumnOffset() const { return m_valueColumn; }
    // The open drop-down list, which answers the grid's WM_MEASUREITEM.
    void SetActivePopup(CWnd* popup) { m_activePopup = popup; }

    // Row height and the height of the visible rows, in pixels; the selected
    // row's index (-1: none), counting the rows of collapsed groups too.
    int GetRowHeight() const { return m_rowHeight; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetSelectedRow() const { return m_selectedRow; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kMargin = 16;             // expand box column, x 0..16
    static constexpr int kValueColumnStart = 17;  // value column = name width + 17
    static constexpr int kNameLeft = 20;          // where names and group names begin
    static constexpr int kMaxCollapsedNames = 20;

    // One row of the tree in index order; top is in client coordinates and
    // meaningful only for visible rows.
    struct Row {
        int index;
        CPropertyGroup* group;
        CProperty* property;  // null on headings
        bool visible;
        bool lastOfSeparatedGroup;
        int top;
    };
    // Built from the tree as it is now, so nothing survives a tree's deletion.
    std::vector<Row> BuildRows() const;
    const Row* VisibleRowAt(const std::vector<Row>& rows, int y) const;

    void RecalcLayout(int cx, int cy);
    int FindRow(const CString& groupName, const CString& propertyName) const;
    void SelectRow(int row, bool resolve);
    void HandleClick(CPoint point, bool leftButton);
    void ScrollRowIntoView(int rowTop);
    void ToggleGroup(CPropertyGroup* group);
    void MoveSelection(bool down);
    void RememberCollapsedGroups();
    int ScrollPosition() const;
    void ScrollTo(int position);
    CRect ValueRect(int rowTop) const;
    CSize ClientSize() const;
    bool IsFocused() const;

    void PaintRows(CDC& dc, const CRect& client);
    void PaintNameCell(CDC& dc, const CRect& cell, bool selected, bool firstRow, bool heading);
    void PaintGridLines(CDC& dc, int top, int right, bool valueLine, int previousLine);

    int m_rowHeight = 16;
    int m_contentHeight = 0;
    int m_nameWidth = 0;  // widest property name + 10
    // The value column's grid line; a grid narrower than its names and
    // values keeps m_valueRoom pixels for the values and cuts the names.
    int m_valueColumn = kValueColumnStart + 10;
    int m_valueRoom = 0;
    int m_selectedRow = -1;
    int m_rowCount = 0;
    CPropertyGroup* m_selectedGroup = nullptr;
    CProperty* m_selectedProperty = nullptr;
    bool m_editing = false;
    CPropertyTree* m_tree = nullptr;
    CStringList m_collapsedNames{10};
    CString m_copyText;
    CWnd* m_activePopup = nullptr;
};
