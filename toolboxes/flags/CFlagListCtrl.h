// CFlagListCtrl is the owner-drawn report list of the Flags box: one row per
// ungrouped flag, one per flag group and, while a group is expanded, one per
// member. Each row's item data is the doc::FlagListEntry it shows; the
// entries belong to the document's flag list, and their selected flags are
// the list's selection (the list control keeps none: LVIS_SELECTED is a
// callback bit). The list sorts by any column, toggles visibility and
// expands groups by mouse, and tells its parent of every change with the
// FLN_* notifications below.
//
// A row may carry no entry (the rows a refill keeps until its new rows are
// in, or a row index out of range): everything here takes that as no row.
//
// User-interface thread only; the document and its flag list are touched
// only from there.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "controls/CColorChooser.h"
#include "controls/CInPlaceEditor.h"
#include "foundation/renderer/CGdiPlusBitmap.h"
#include "platform/afxwin/afxwin.h"

class COrvalenDoc;
class IFlagDescriptionEditor;

namespace doc {
class FlagGroup;
class FlagList;
class FlagListEntry;
}  // namespace doc

// WM_NOTIFY codes the list sends its parent (with an NMHDR).
constexpr UINT FLN_GOTOFLAG = 0xF001;       // scroll the views to the focused entry
constexpr UINT FLN_MEASURE = 0xF002;        // show the Measure box
constexpr UINT FLN_FLAGSCHANGED = 0xF003;   // flags changed; the views redraw
constexpr UINT FLN_CHAINSCHANGED = 0xF004;  // ... and the number of chain dimensionings changed

// Orders two colours (COLORREF) as the colour column sorts them: higher hue
// first, then higher luminance, then higher saturation (the shell's HLS,
// 0..240 each). Negative when a goes first, 0 when all three are equal.
int CompareColorsHLS(COLORREF a, COLORREF b);

class CFlagListCtrl : public CListCtrl {
public:
    // Columns, in creation order.
    enum Column {
        kExpanderColumn = 0,
        kVisibilityColumn = 1,
        kKindColumn = 2,
        kNameColumn = 3,
        kColorColumn = 4,
        kPositionColumn = 5,
        kLengthColumn = 6,
        kDescriptionColumn = 7,
        kColumnCount = 8,
    };
    // Images of the icon list (bitmap resource 445).
    enum Icon {
        kIconGroupCollapsed = 0,
        kIconGroupExpanded = 1,
        kIconTreeBranch = 2,
        kIconTreeEnd = 3,
        kIconVisible = 4,
        kIconHidden = 5,
        kIconPartlyVisible = 6,
        kIconFlag = 7,
        kIconTimeMeasurement = 8,
        kIconBinaryMeasurement = 9,
        kIconShading = 10,
        kIconMixedKinds = 11,
        kIconCursor = 12,
        kIconCount = 13,
    };
    // Filter bits of SetFilterBits (shared with the Flags box's kind menus).
    static constexpr std::uint8_t kFilterCursors = 1;
    static constexpr std::uint8_t kFilterFlags = 2;
    static constexpr std::uint8_t kFilterChains = 4;          // time measurements
    static constexpr std::uint8_t kFilterSignalMeasures = 8;  // binary measurements
    static constexpr std::uint8_t kFilterShades = 16;         // shadings are listed whatever the bits
    static constexpr int kDefaultSortMode = 5;                // by position: the flag list's own order
    static constexpr int kIconWidth = 20;                     // pixels; the three icon columns
    static constexpr int kTextRoom = 10;                      // pixels of a column its text may not use
    static constexpr int kIconHeight = 32;
    static constexpr UINT_PTR kRenameTimer = 1;
    static constexpr UINT kNameEditorId = 3150;
    static constexpr UINT kPositionEditorId = 3151;

    CFlagListCtrl() = default;
    ~CFlagListCtrl() override = default;
    CFlagListCtrl(const CFlagListCtrl&) = delete;
    CFlagListCtrl& operator=(const CFlagListCtrl&) = delete;

    // Shows the flags of document (null: none) that the filter bits let
    // through; the focus entry's row gets the focus (null: the entry of the
    // focused row keeps it).
    void Refill(COrvalenDoc* document, doc::FlagListEntry* focus);
    void RefillFocus(doc::FlagListEntry* focus);
    // Takes effect at the next refill.
    void SetFilterBits(std::uint8_t bits) { m_filterBits = bits; }
    std::uint8_t GetFilterBits() const { return m_filterBits; }
    // 1..7 sort by that column ascending, -1..-7 descending: sorts now and
    // sets the header's arrows. Any other value is ignored.
    void SetSortMode(int mode);
    int GetSortMode() const { return m_sortMode; }
    // A column's width before the user chose one, at the resolution's scale:
    // what the list is created with, and what the box's default size holds.
    int DefaultColumnWidth(int column) const;
    doc::FlagList* GetFlagList() const { return m_flagList; }
    COrvalenDoc* GetDocument() const { return m_document; }
    // Null for a row out of range or one without an entry.
    doc::FlagListEntry* GetEntry(int row) const;
    // The row showing entry, or -1.
    int FindEntry(const doc::FlagListEntry* entry) const;
    // Scrolls the entry's row into view; with select it becomes the only
    // selected row and has the focus.
    void SelectEntry(doc::FlagListEntry* entry, bool select);
    // False when the row holds no group or the group is in that state already.
    bool ExpandGroup(int row, bool redraw);
    bool CollapseGroup(int row);
    // The previous editor is told to show nothing; null allowed; not owned.
    void SetDescriptionEditor(IFlagDescriptionEditor* editor);
    // Passes the focused row's entry (or null) to the description editor.
    void UpdateDescriptionEditor();
    bool CanGroup() const;
    // ns; -1 for an entry without a length.
    std::int64_t GetEntryLength(const doc::FlagListEntry* entry) const;
    // Edits the clicked row's cell in that column: the name or the position
    // in place, the colour in the colour dialog, the description in the Flag
    // Description box.
    void BeginEdit(int column);
    // Exactly one group selected (seen at its first member in time order),
    // and it no chain or signal dimensioning, and no ungrouped flag selected.
    bool CanUngroup() const;
    // Selected rows all of time measurements of one group, and the active
    // view's active pane a graph.
    bool CanContinueChain() const;
    // The context menu (the first pop-up of menu 167) on the row at a client point.
    void ShowContextMenu(CPoint client);

    // Commands of the context menu; the Flags box's buttons call Group and Ungroup.
    afx_msg void OnScrollToFlag();
    afx_msg void OnMeasureWithCursors();
    afx_msg void OnCreateChain();
    afx_msg void OnContinueChain();
    afx_msg void OnShow();
    afx_msg void OnHide();
    afx_msg void OnRename();
    afx_msg void OnChangeColor();
    afx_msg void OnChangePosition();
    afx_msg void OnChangeDescription();
    afx_msg void OnGroup();
    afx_msg void OnUngroup();
    afx_msg void OnDelete();

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem);

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
    afx_msg void OnItemChanging(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnItemChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnContextMenu(CWnd* window, CPoint screen);
    afx_msg void OnNameEdited(NMHDR* header, LRESULT* result);
    afx_msg void OnPositionEdited(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Implementation details follow.
    // Refill.
    bool IsKeptRow(int row) const { return m_keptRows > 0 && row >= m_firstKeptRow; }
    // The entry of a row whose item data a notification carries.
    doc::FlagListEntry* EntryOf(int row, LPARAM itemData) const;
    void InsertRow(int at, doc::FlagListEntry* entry, doc::FlagListEntry* focus);
    // One row per member of group, in time order, from row at; the count.
    int InsertGroupMembers(doc::FlagGroup* group, int at, doc::FlagListEntry* focus);
    // Sorts the rows in [first, last] by the sort mode; the others keep their places.
    void SortRows(int first, int last);
    static int CALLBACK CompareRows(LPARAM rowA, LPARAM rowB, LPARAM self);
    int CompareEntries(int rowA, int rowB) const;
    int CompareByMode(const doc::FlagListEntry* a, const doc::FlagListEntry* b) const;
    void UpdateSortArrows();

    // Selection and input.
    bool IsRowSelected(int row) const;
    void DeselectAll();
    void SelectRange(int from, int to);
    void FocusRow(int row);
    int FocusedRow() const;
    int LastColumnRight() const;
    // The visibility of one entry toggled (its group's members with it).
    void ToggleVisibility(doc::FlagListEntry* entry);
    // A click in the visibility zone or Space: the selection's Show or Hide
    // when the row is selected, else the toggle of its entry.
    void VisibilityClick(int row);
    void Notify(UINT code);
    // FLN_CHAINSCHANGED when the chain count differs from chainsBefore, else FLN_FLAGSCHANGED.
    void NotifyByChainCount(std::int32_t chainsBefore);
    std::int32_t ChainCount() const;

    // Commands and edits.
    std::vector<doc::FlagListEntry*> SelectedEntries() const;
    void ShowSelected(bool visible);
    // Where the editor of the clicked row's cell in that column goes.
    CRect EditCell(int column) const;
    void OpenEditor(const CRect& cell, UINT id, const CString& text, DWORD extraStyle);
    void ChangeColor(doc::FlagListEntry& edited);
    // The edited entry, forgotten; null when it left the list or the
    // document's flags meanwhile.
    doc::FlagListEntry* TakeEditedEntry();
    // Whether the document's flag list holds entry (a flag or the group of
    // one); compares addresses only, so entry may be gone.
    bool IsListed(const doc::FlagListEntry* entry) const;
    // Deletes the row of a group a deletion emptied, and the group unless
    // the active graph goes on building it; the row deleted, or -1.
    int DeleteEmptiedGroup(doc::FlagGroup* group);
    // Lets go of an entry about to be deleted: the edit and the description box.
    void ForgetEntry(const doc::FlagListEntry* entry);

    // Header.
    BOOL OnHeaderNotify(const NMHEADERW& header, LRESULT* result);
    void FitColumnWidth(int column);
    int WidestText(int column);
    // The position column's width before the user chose one: a time in the
    // widest of the time formats whole, in the list's font.
    int DefaultPositionWidth() const;

    // Drawing.
    HFONT ListFont() const;  // the control's font, else the one the list view draws with
    struct ColumnEdges {
        int left[kColumnCount];
        int right[kColumnCount];
    };
    ColumnEdges ReadColumnEdges(int originX) const;
    void DrawBackground(CDC& dc, const CRect& row, const doc::FlagListEntry& entry, UINT state);
    void DrawIcons(CDC& dc, const CRect& row, const ColumnEdges& edges, int rowIndex, const doc::FlagListEntry& entry);
    void DrawSwatch(CDC& dc, const CRect& row, const ColumnEdges& edges, const doc::FlagListEntry& entry);
    void DrawTexts(CDC& dc, const CRect& row, const ColumnEdges& edges, const doc::FlagListEntry& entry);
    CString PositionText(const doc::FlagListEntry& entry) const;
    CString LengthText(const doc::FlagListEntry& entry) const;

    COrvalenDoc* m_document = nullptr;
    doc::FlagList* m_flagList = nullptr;
    UINT_PTR m_renameTimer = 0;
    CGdiPlusBitmap m_colorStrip;  // 60 x 1, the hue once round the circle
    CImageList m_icons;           // kIconCount images of kIconWidth x kIconHeight
    int m_sortMode = kDefaultSortMode;
    std::uint8_t m_filterBits = 0;
    bool m_editCancelled = false;
    bool m_iconClick = false;
    CInPlaceEditor m_editor;  // names (3150) and positions (3151)
    doc::FlagListEntry* m_editedEntry = nullptr;
    CColorChooser m_colorChooser;
    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    bool m_wasSingleSelection = false;
    IFlagDescriptionEditor* m_descriptionEditor = nullptr;
    int m_sortFirst = 0;
    int m_sortLast = std::numeric_limits<int>::max();
    // The rows' entries while a sort runs, so that comparing reads no message.
    std::vector<doc::FlagListEntry*> m_sortEntries;
    // While a refill runs: the old rows it keeps, from m_firstKeptRow on.
    int m_firstKeptRow = 0;
    int m_keptRows = 0;
};
