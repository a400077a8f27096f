// CSignalListCtrl is the list of the Signals box: an owner-drawn report list
// with the columns Name and Symbol that shows the tree of a
// CSignalListCtrlContext as indented rows with expanders, check or eye
// images, group icons and tree lines. Each row's item data is the
// CSignalListCtrlItem it shows; only the rows of expanded groups exist, so
// expanding inserts rows and collapsing deletes them. A row's image number is
// its expander state (kImageNone for a signal, kImageCollapsed or
// kImageExpanded for a group).
//
// The context owns the items and is shared with the document (which keeps it
// for its tree memory, and to show it again while its signals are
// unchanged); the control never holds items of a document that went away,
// because the Signals box calls SetDocument (null) first.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "controls/CInPlaceEditor.h"
#include "platform/afxwin/afxwin.h"

class COrvalenDoc;
class CSignalGroupItem;
class CSignalListCtrlContext;
class CSignalListCtrlItem;

namespace doc {
class Signal;
}

// WM_NOTIFY codes the list sends its parent (with an NMHDR).
constexpr UINT SLN_CHECKSCHANGED = 0xF001;  // the user changed check states
constexpr UINT SLN_SELECTALL = 0xF002;      // Ctrl+A in the list

class CSignalListCtrl : public CListCtrl {
public:
    // Images of bitmap 262, kImageWidth x kImageHeight each.
    enum Image {
        kImageNone = 0,
        kImageCollapsed = 1,
        kImageExpanded = 2,
        kImageStub = 3,    // joins a tee to the expander of a nested group
        kImageLine = 4,    // vertical tree line
        kImageTee = 5,
        kImageCorner = 6,
        kImageUnchecked = 7,  // check boxes: the item's check state is the image number
        kImageChecked = 8,
        kImageMixed = 9,
        kEyeOffset = 3,  // eyes: the check state plus this
        kImageSourceGroup = 13,
        kImageGroup = 14,
        kImageAutoGroup = 15,
        kImageCount = 16,
    };
    // SetOptions bits.
    static constexpr int kOptionCheckColumn = 1;
    static constexpr int kOptionEyes = 2;  // shows the check column too
    static constexpr int kOptionContextMenu = 4;
    static constexpr int kOptionTreeMemory = 8;
    static constexpr int kImageWidth = 20;  // pixels
    static constexpr int kImageHeight = 32;
    static constexpr int kLevelIndent = 34;  // pixels per level
    static constexpr UINT kEditorId = 3301;

    // Parts of a row a click may hit.
    enum class Zone { kNone, kExpander, kCheck };

    // A cell whose text was shortened: hovering over it shows the full text.
    struct TooltipRegion {
        UINT_PTR id;
        CRect rect;  // client coordinates
        CString text;
    };

    CSignalListCtrl() = default;
    ~CSignalListCtrl() override;
    CSignalListCtrl(const CSignalListCtrl&) = delete;
    CSignalListCtrl& operator=(const CSignalListCtrl&) = delete;

    // Row layout, in pixels from the row's left edge (the list's content x).
    static int TextX(int level, bool group, bool checkColumn);
    static Zone HitZone(int level, bool group, bool checkColumn, int x);
    // From the metrics of the list's font: even, 18 to 32 pixels.
    static int RowHeight(const TEXTMETRICW& metrics);
    // The tooltip id of a cell (column 0 or 1); unequal for all cells of all rows.
    static UINT_PTR TooltipId(int row, int column);
    // How a match range [start, end) of a text of textLength characters
    // falls on the text shown in shownLength characters: unchanged
    // (shownLength == textLength), or with a three-character ellipsis at
    // its end or, with cutAtStart, at its start.
    static std::pair<int, int> ShownMatchRange(int start, int end, int textLength, int shownLength, bool cutAtStart);

    // Rebuilds every row for document (null: empties the list). selectSignal
    // is selected and focused, else the focused row keeps the focus; with the
    // check column, the check states come from the signals' checkBits; a
    // filter (even an empty one) filters the rows. The tree is built again
    // only when the document's signals changed since (their change stamps),
    // and then from the previous tree's items of the unchanged ones.
    void SetDocument(COrvalenDoc* document, doc::Signal* selectSignal, int checkBits, const wchar_t* filter);
    void SetOptions(int flags);
    void SetMatchHighlight(bool on);
    // Both columns half of the list's width (less a scroll bar and a half).
    void AutoSizeColumns();
    // The list's window width at which AutoSizeColumns shows both headings
    // whole in the header's font.
    int WidthShowingHeadings() const;
    // The user has sized a column (a divider dragged or double-clicked); the
    // box then leaves the widths alone.
    bool ColumnsSizedByUser() const { return m_columnsSizedByUser; }
    CSignalListCtrlContext* GetContext() const { return m_context.get(); }
    COrvalenDoc* GetDocument() const { return m_document; }
    // Null for a row out of range.
    CSignalListCtrlItem* GetItemAt(int row) const;
    // Null for a group row or a row out of range.
    doc::Signal* GetSignalAt(int row) const;
    doc::Signal* GetFocusedSignal() const;
    std::set<doc::Signal*> GetSelectedSignals() const;
    // Nothing unless the row shows a collapsed group; expanded groups below
    // open as well. Signals equal to selectSignal or focusSignal among the
    // new rows are selected or focused.
    void Expand(int row, doc::Signal* selectSignal, doc::Signal* focusSignal, bool suspendRedraw);
    // Nothing unless the row shows an expanded group; the groups below keep
    // their expanded flags.
    void Collapse(int row);
    // Every group, or the selected ones and everything below them; collapsing
    // clears the flags of all groups below.
    void ExpandCollapseAll(bool expand, bool selectedOnly);
    // The only selected and the focused row: the first group with exactly that path; -1 for none.
    int SelectGroupByPath(const CString& path);
    // Opens the in-place editor over an explicit group's name.
    void BeginRename(int row);
    // kUnchecked or kChecked, or kMixed to toggle; then SLN_CHECKSCHANGED.
    void SetCheck(int row, int state);
    void ApplyChecks(int bits);
    bool HasCheckColumn() const { return m_checkColumn; }
    const std::vector<TooltipRegion>& GetTooltipRegions() const { return m_tooltips; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* toolInfo) const override;

protected:
    void PreSubclassWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* window, CPoint screen);
    afx_msg void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnDeleteAllItems(NMHDR* header, LRESULT* result);
    afx_msg void OnRenameCommitted(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpColumns();
    CSignalGroupItem* GroupAt(int row) const;
    int ImageOf(int row) const;
    void SetImage(int row, int image);
    bool IsSelected(int row) const { return (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
    int FocusedRow() const { return GetNextItem(-1, LVNI_FOCUSED); }
    // The rows of group's children with visible signals, groups first, from
    // row first; the number inserted.
    int InsertChildren(const CSignalGroupItem& group, int first, doc::Signal* selectSignal, doc::Signal* focusSignal);
    // Below group, whose children's rows start at row first and are all
    // collapsed: each group opens by its expanded flag, and the group with
    // focusPath gets the focus. Groups opened on the way are walked too, with
    // a stack of its own, so the walk needs no recursion however deep the tree.
    void ApplyExpansion(const CSignalGroupItem& group, int first, doc::Signal* selectSignal,
                        doc::Signal* focusSignal, const CString& focusPath);
    void CollapseBranch(int row, CSignalGroupItem& group);
    // Where x (from the row's left edge) falls on the row.
    Zone ZoneAt(int row, int x) const;
    void ClickZone(int row, Zone zone);
    void Notify(UINT code);
    void ShowContextMenu(CPoint client);
    void SortByColumn(int column);
    void FitColumn(int column);
    CFont* ListFont() const;

    // Drawing.
    bool DrawCellText(CDC& dc, const CString& text, const CRect& cell, std::pair<int, int> match, bool cutAtStart);
    void DrawTreeLines(CDC& dc, const CSignalListCtrlItem& item, int imageTop);
    void RecordTooltip(int row, int column, const CRect& cell, const CRect& bounds, const CString& text);

    std::shared_ptr<CSignalListCtrlContext> m_context;
    COrvalenDoc* m_document = nullptr;  // not owned
    CImageList m_images;
    CInPlaceEditor m_editor;
    CSignalGroupItem* m_renamed = nullptr;  // the group m_editor edits
    bool m_checkColumn = false;
    bool m_eyes = false;
    bool m_contextMenu = false;
    bool m_treeMemory = false;
    bool m_matchHighlight = false;
    bool m_columnsSetUp = false;
    bool m_columnsSizedByUser = false;
    std::vector<TooltipRegion> m_tooltips;  // rebuilt on every paint
};
