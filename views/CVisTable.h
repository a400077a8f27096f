// CVisTable is the table pane: one row per distinct sample time of the
// visible signals, one column per signal, a time column at the left and a
// flag column at the right, with a vertical scroll tool, four page-range
// buttons and a range strip in a strip at the right edge.
//
// The pane never lists the whole document: its vertical position is the time
// of the first shown row inside a scroll range (the whole document or one
// day, hour, minute, second or millisecond from a page start), and every move
// by rows builds a small row model, CVisTable::CTable, around a start time
// for only as many rows as it needs (a page, a neighbour row, a chunk to
// copy). User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/CGlyphButton.h"
#include "foundation/TraceTime.h"
#include "platform/win32/types.h"
#include "views/COrvalenVisWnd.h"
#include "views/CScrollTool.h"
#include "views/IMutableScroller.h"
#include "views/TableSource.h"

namespace doc {
enum class Cursor;
class Flag;
class Signal;
}  // namespace doc

class CVisTable : public COrvalenVisWnd, public IMutableScroller {
public:
    class CTable {
    public:
        struct Cell {
            std::wstring text;  // a sample's value text, a point flag's name, or empty
            int column;         // the signal's index in the document's list, or the flag column
        };
        struct Row {
            COLORREF colour = 0;    // that of the cell inserted last; painted only with a flag cell
            std::list<Cell> cells;  // newest first, so flag cells stand at the front
        };
        using Rows = std::map<std::int64_t, Row>;  // by time, ns

        static constexpr std::int64_t kLargestTime = DM::kMaxTime;       // the open upper limit
        static constexpr std::int64_t kSmallestTime = -kLargestTime - 1;  // −2^62 ns, the open lower limit
        static constexpr unsigned kWatchdogMs = 1000;  // a walk logs once per this much time it runs

        // rows: N, the rows wanted after the start (and N − 1 before it). A
        // null document or N < 1 gives an empty table. withFlags adds the
        // point flags and shadings; blankUnselected leaves the cells of
        // unselected signals without text.
        CTable(ITableDocument* document, std::int64_t startTime, int rows, bool withFlags, bool blankUnselected);

        // The walks over one signal: up to count samples at or after start
        // (not beyond limit), or before start (not below limit). Each returns
        // the new limit.
        std::int64_t InsertFollowingCells(ITableSignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count, bool blank);
        std::int64_t InsertPrecedingCells(ITableSignal& signal, int column, std::int64_t start, std::int64_t limit,
                                          int count, bool blank);
        void InsertCell(std::int64_t time, int column, std::wstring text, COLORREF colour);

        // The time of the row n rows from the start row (the first at or
        // after the start time, else the last row), clamped to the first and
        // last row; the start time when the table is empty.
        std::int64_t StepRows(int n) const;

        const Rows& GetRows() const { return m_rows; }
        std::int64_t GetStartTime() const { return m_startTime; }

        // The millisecond clock of the walks' watchdog; tests replace it.
        using TickSource = DWORD (*)();
        static void SetTickSource(TickSource source);

    private:
        // Implementation details follow.
        void InsertPointFlags(ITableDocument& document, int flagColumn, int wanted, std::int64_t lower,
                              std::int64_t upper);
        void InsertShadings(ITableDocument& document, int flagColumn);
        static void Watchdog(DWORD& last, const char* function, const char* file, int line);

        Rows::iterator m_cursor;  // the row touched last: insertion hint and trimming point
        Rows m_rows;
        std::int64_t m_startTime;
    };

    // Child ids: the page-range buttons (+large, +small, -large, -small step)
    // and the two scrollers (the vertical tool and the horizontal bar share it).
    static constexpr UINT kIdLargeForward = 3800;
    static constexpr UINT kIdSmallForward = 3801;
    static constexpr UINT kIdLargeBack = 3802;
    static constexpr UINT kIdSmallBack = 3803;
    static constexpr UINT kIdScroller = 3805;
    // Timers: the thumb drag's auto-scroll, and the pane's caption drag.
    static constexpr UINT_PTR kThumbTimer = 1;
    static constexpr UINT kThumbTimerPeriod = 50;  // ms
    static constexpr int kThumbPixelsPerRow = 10;  // overshoot per row and tick
    static constexpr int kButtonHeight = 18;       // px, the page-range buttons
    static constexpr int kRangeStripWidth = 10;    // px, right of the scroll tool
    static constexpr int kMinColumnWidth = 50;     // px, a signal column while its edge is dragged
    static constexpr int kTipMaxTexts = 10;         // texts listed in one tool tip
    static constexpr int kTipMaxLength = 2048;      // characters of one tool-tip text
    // Scroll ranges (spanKind).
    enum SpanKind : int { kWholeDocument = 0, kDay = 1, kHour = 2, kMinute = 3, kSecond = 4, kMillisecond = 5 };
    // Commands of the View menu's scroll-range pop-up (in its order: whole,
    // day, hour, minute, second) and those the table leaves disabled.
    enum TableCommand : UINT {
        kCmdRangeWhole = ID_SCROLL_RANGE_WHOLE_DOCUMENT,
        kCmdRangeHour = ID_SCROLL_RANGE_HOUR,
        kCmdRangeMinute = ID_SCROLL_RANGE_MINUTE,
        kCmdRangeDay = ID_SCROLL_RANGE_DAY,
        kCmdRangeSecond = ID_SCROLL_RANGE_SECOND,
        kCmdZoomIn = ID_ZOOM_IN,
        kCmdGraphView = ID_GRAPH_VIEW_AT_TIME,
        kCmdMeasureTimeSpans = ID_MEASURE_TIME_SPANS,
        kCmdMeasureBinary = ID_MEASURE_BINARY_SIGNALS,
        kCmdAlignFlags = ID_ALIGN_FLAGS,
        kCmdAlignFeatures = ID_ALIGN_FEATURES,
        kCmdAlignSamples = ID_ALIGN_SAMPLES,
        kCmdCopySelectedColumns = ID_COPY_SELECTED_COLUMNS,
        kCmdCopyCursorRange = ID_COPY_CURSOR_RANGE,
        kCmdCopyWithHeader = ID_COPY_WITH_HEADER,
        kCmdCopyWithTime = ID_COPY_WITH_TIME,
    };
    // A copy longer than this many characters is cut after the line that
    // crossed it.
    static constexpr int kCopyLimit = 10'485'760;

    explicit CVisTable(CView* view);
    ~CVisTable() override;
    CVisTable(const CVisTable&) = delete;
    CVisTable& operator=(const CVisTable&) = delete;

    // --- Pane interface
    void OnActivatePane(bool active) override;
    void OnDocUpdate(CView* sender, LPARAM hint, CObject* data) override;
    void DiscardCache() override;
    bool SaveSettings(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    void Draw(CDC* dc, const CRect& client) override;
    void DrawOverlay(CDC* dc, const CRect& client) override;
    CString GetCaption() override;
    std::int64_t GetTimePosition() override;
    void ScrollToTime(std::int64_t time) override;
    void OnNewData(bool follow, std::int64_t dataEnd) override;
    CString GetViewState() override;
    // Applies "Table,kind,page start,position,horizontal position" (kind 0
    // to 5, the rest decimal); anything else is logged and changes nothing.
    void SetViewState(const std::vector<CString>& fields) override;
    int HitTestSignal(CPoint point) override;
    void RefreshHeader(bool makeCurrentVisible, bool notify) override;
    void GoToBeginOfDocument() override;
    void GoToEndOfDocument() override;
    // The document index of the signal column at a client x; -1 outside the
    // signal area and in the gaps between columns.
    virtual int ColumnFromX(int x);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;

    // IMutableScroller: line and page steps go by rows.
    void Scroll(CScrollTool* tool, int type) override;

    // --- Layout and scroll range
    void RecalcLayout();
    void UpdateHorzScrollBar();
    void UpdateScroller();
    // Moves the scroll range to start at time (clamped into the document),
    // keeping the position's offset in it; false when the start stayed.
    bool SetPageStart(std::int64_t time);
    void ResetToDocumentStart();
    void EnsureCurrentRowVisible();
    // The span of the scroll range, ns (0 for an unknown kind).
    std::int64_t GetPageSpan() const;

    // --- State read by the tests and the menus
    int GetSpanKind() const { return m_spanKind; }
    std::int64_t GetPageStart() const { return m_pageStart; }
    std::optional<std::int64_t> GetCurrentTime() const { return m_currentTime; }
    std::optional<std::int64_t> GetFirstShownTime() const { return m_firstShownTime; }
    int GetSelectedRow() const { return m_selectedRow; }
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetRowsDrawn() const { return m_rowsDrawn; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetHeaderHeight() const { return m_headerHeight; }
    int GetTimeColumnShown() const { return m_timeColumnShown; }
    int GetFlagColumnShown() const { return m_flagColumnShown; }
    int GetSignalAreaWidth() const { return m_signalAreaWidth; }
    int GetRightStripWidth() const { return m_rightStripWidth; }
    int GetHScrollHeight() const { return m_hScrollHeight; }
    int GetColumnX(int index) const;
    // The time column's wanted width in pixels (the one "TimeColumn" keeps
    // when the user chose it).
    int GetTimeColumnWidth() const { return m_timeColumnWidth; }
    // The time column has its built-in width: it holds the current time
    // format's texts and follows the format, until the user sizes it.
    bool IsTimeColumnFollowingFormat() const { return m_timeColumnFollowsFormat; }
    bool IsLayoutPending() const { return m_layoutPending; }
    const CTable* GetPageTable() const { return m_pageTable.get(); }
    const CaptionTips& GetToolTips() const { return m_toolTips; }
    CScrollTool& GetScrollTool() { return m_scrollTool; }
    CScrollBar& GetHorzScrollBar() { return m_hScrollBar; }
    CGlyphButton& GetPageButton(UINT id) { return m_pageButtons[id - kIdLargeForward]; }
    // Widths the user chose: the time column no longer follows the format.
    void SetColumnWidths(int timeColumn, int flagColumn);
    // A row table over this pane's document with flags.
    CTable BuildTable(std::int64_t start, int rows) const;
    // The tool-tip text of a cell's or a caption's texts: sorted regardless
    // of case, one per line, at most ten and then "...", each cut to 2048
    // characters.
    static CString JoinToolTipTexts(std::vector<std::wstring> texts);

    // --- Copies to the clipboard
    // The program-wide copy options, read from the registry section
    // "Settings" by every constructor (default on).
    static bool IsCopyWithHeader() { return s_copyWithHeader; }
    static bool IsCopyWithTime() { return s_copyWithTime; }
    // Every copy is tab-separated text as spreadsheets read it: a field that
    // holds a tab, a line break or a double quote stands in double quotes,
    // its quotes doubled.
    // The text of the signal column's cell at exactly time (empty without one).
    void CopyCell(std::int64_t time, int column);
    // The rounded time and every visible signal's text at time, tab-separated.
    void CopyRow(std::int64_t time);
    // The visible selected signals' rows from from to to (ns, both included),
    // with the header and time column as the options say, each ending in a
    // line feed; empty without such a signal.
    CString BuildCopyText(std::int64_t from, std::int64_t to);
    // Ctrl+C: the current signal's cell of the current row; nothing without both.
    void CopyCurrentCell();

    // --- mouse and flags
    // Where a client point lies, from the left: the time column, its
    // splitter, the signal captions, the signal cells, the flag column's
    // splitter, the flag column and the strip at the right; along the bottom
    // the horizontal scroll bar under the cells and the corner under the flag
    // column.
    enum HitZone : int {
        kZoneTime = 1,
        kZoneTimeSplitter = 2,
        kZoneHeader = 3,
        kZoneCells = 4,
        kZoneFlagSplitter = 5,
        kZoneFlags = 6,
        kZoneHorzBar = 7,
        kZoneRightStrip = 8,
        kZoneCorner = 9,
    };
    // What a splitter drag moves.
    enum TrackKind : int { kTrackNone = -1, kTrackTimeSplitter = 0, kTrackFlagSplitter = 1, kTrackColumnEdge = 2 };
    enum FlagCommand : UINT {
        kCmdRename = ID_FLAG_RENAME,
        kCmdPlaceCursorR = ID_TABLE_PLACE_CURSOR_R,
        kCmdPlaceCursorB = ID_TABLE_PLACE_CURSOR_B,
        kCmdPlaceNewFlag = ID_TABLE_PLACE_NEW_FLAG,
        kCmdSetFlags = ID_SET_FLAGS,
    };
    static constexpr UINT kIdRenameEditor = 3806;
    static constexpr int kSplitterWidth = 5;          // px, a splitter and a column edge's grip
    static constexpr int kCaptionDragThreshold = 10;  // px a caption press moves before it drags

    // Sets the hit zone from the cursor position.
    void UpdateHitZone();
    // The page row under a client point: sets the hit row, and on a row also
    // the hit time and the first visible point flag at exactly that time.
    // False above the rows, below the last drawn row and without a page; the
    // hit time is then forgotten.
    bool HitTestCell(CPoint point);
    // Places the cursor at the hit time and tells every view.
    void PlaceCursor(doc::Cursor cursor);

    // The cursor of "Set Flags" mode: an arrow with a small flag (with a
    // shadow where the system draws cursor shadows); loaded once.
    static HCURSOR GetFlagCursor();
    int GetHitZone() const { return m_hitZone; }
    int GetHitRow() const { return m_hitRow; }
    int GetHitColumn() const { return m_hitColumn; }
    std::optional<std::int64_t> GetHitTime() const { return m_hitTime; }
    doc::Flag* GetHitFlag() const { return m_hitFlag; }
    int GetEdgeColumn() const { return m_edgeColumn; }
    bool IsSetFlagsMode() const { return m_setFlagsMode; }
    bool IsTrackingSplitter() const { return m_tracking; }

    // --- menus and copies
    // Commands of the cell pop-ups.
    static constexpr UINT kCmdCopyHitCell = ID_COPY_CELL;
    static constexpr UINT kCmdCopyHitRow = ID_COPY_ROW;
    static constexpr UINT kCmdOpenUrl = ID_OPEN_URL;
    // The address of the URL sample under the last right click: the text
    // before the first '|' of the sample at exactly the hit time in the hit
    // column, and only an http or https address; empty otherwise.
    CString GetCellUrl();
    // Whether text is an http or https address (scheme in any case, then
    // "//" and a host), the only kind the table hands to the shell.
    static bool IsWebAddress(const CString& text);
    // The copy limit in characters (kCopyLimit unless a test lowers it);
    // returns the previous one.
    static int SetCopyLimit(int limit);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnScrollRange(UINT id);
    afx_msg void OnUpdateScrollRange(CCmdUI* ui);
    afx_msg void OnUpdateDisabled(CCmdUI* ui);
    afx_msg void OnGraphView();
    afx_msg void OnCopySelectedColumns();
    afx_msg void OnCopyCursorRange();
    afx_msg void OnUpdateCopyCursorRange(CCmdUI* ui);
    afx_msg void OnCopyOption(UINT id);
    afx_msg void OnUpdateCopyOption(CCmdUI* ui);
    // menus and copies
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnCopyHitCell();
    afx_msg void OnUpdateCopyHitCell(CCmdUI* ui);
    afx_msg void OnCopyHitRow();
    afx_msg void OnUpdateCopySelectedColumns(CCmdUI* ui);
    afx_msg void OnOpenUrl();
    afx_msg void OnUpdateOpenUrl(CCmdUI* ui);
    afx_msg void OnUpdateFlagMeasure(CCmdUI* ui);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // mouse and flags
    // A click into the table gives it the keys, as it does the graph.
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnPlaceCursor(UINT id);
    afx_msg void OnPlaceNewFlag();
    afx_msg void OnSetFlags();
    afx_msg void OnUpdateSetFlags(CCmdUI* ui);
    afx_msg void OnRename();
    afx_msg void OnUpdateRename(CCmdUI* ui);
    // A splitter drag takes the window's own mouse and key messages first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    // Set while "Set Flags" mode places flags with left clicks.
    bool m_setFlagsMode = false;
    bool m_rowTracking = false;

private:
    // Implementation details follow.
    struct Colours {
        COLORREF grid;
        COLORREF side;
    };
    void PlaceScroller(int width, int height);
    void DrawCell(CDC* dc, const CRect& cellArea, int row, int column, const std::wstring& text);
    void DrawHeader(CDC* dc, bool makeCurrentVisible);
    int DrawRangeStrip(CDC* dc, const CRect& client);
    void DrawRows(CDC* dc, const CRect& cellArea, int contentRight, int right, COLORREF grid);
    CString RangeName() const;
    int HorzPosition() const;
    // Adds delta to the horizontal position; true when it moved.
    bool ScrollHorizontally(int delta);
    void Repaint();
    // Sets the scroll tool's position; true when it reached time.
    bool SetPosition(std::int64_t time);
    void StepCurrentRow(int rows, int tableRows, int selectedRow);
    void OnScrollerNotify(const CScrollTool::Notification& notice);
    void OnThumbTimer();
    void OnCaptionDragTimer();
    std::int64_t LastRowTime() const;
    std::pair<std::int64_t, std::int64_t> PageSteps() const;
    static void ReadCopyOptions();
    CTable BuildCopyTable(std::int64_t start, int rows, bool blankUnselected) const;
    std::vector<int> CopyColumns() const;
    CString BuildCopyHeader(const std::vector<int>& columns) const;
    // menus and copies
    void ShowCellMenu(UINT flags, CPoint point);
    void ShowFlagMenu(CPoint point);
    void TrackTableMenu(CMenu& popup, CPoint point);
    // Makes the signal of document index the only selected one, current and anchor.
    void SelectHitSignal(int index);

    static bool s_copyWithHeader;
    static bool s_copyWithTime;
    static int s_copyLimit;

    // mouse and flags
    // The right edge of a visible signal column within the grip at client x
    // in the caption strip: sets the edge column and its bounds.
    void FindColumnEdge(int x);
    void TrackSplitter(TrackKind kind, int x);
    // A message of the drag; true when the drag consumed it.
    bool TrackMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void DrawTrackBar();
    // apply: lay the new widths out (not while the window goes away).
    void EndTrackSplitter(bool apply);
    bool SizeColumnsToCaption();
    // The width that holds the time column's caption and every time of the
    // document in the current time format.
    int FittedTimeColumnWidth();
    // The double click on the time column's splitter: the fitted width, kept
    // from then on.
    bool SizeTimeColumn();
    // The time column while it follows the format, and the numeric signals'
    // columns that still have their built-in widths (also as a trace stored
    // them when it was opened before) become as wide as the time texts and
    // the signals' values; a signal column never gets narrower than the
    // built-in width. Done when a trace opens.
    void FitDefaultWidths();
    // The time column while it follows the format takes the width of the
    // current format's texts (after a change of the format or the time line).
    void FitTimeColumnToFormat();
    void OnRenameEnded(UINT code);
    // Adds a flag the list takes over and tells every view; warns when the
    // list is full.
    bool AddFlag(doc::Flag* flag);
    // Selects the hit row as the current row.
    void SelectHitRow();

    int m_hitZone = 0;
    int m_edgeColumn = -1;
    std::unique_ptr<CTable> m_pageTable;
    std::vector<int> m_columnX;
    CaptionTips m_toolTips;
    static constexpr int kDefaultSideWidth = 150;  // px, the time and the flag column's built-in width
    int m_timeColumnWidth = kDefaultSideWidth;
    // The time column has the built-in width, stored as such ("TimeColumn"
    // kDefaultSideWidth), and is shown as wide as its texts need.
    bool m_timeColumnFollowsFormat = true;
    int m_flagColumnWidth = kDefaultSideWidth;
    int m_timeColumnShown = 0;
    int m_flagColumnShown = 0;
    int m_signalAreaWidth = 0;
    int m_minSignalArea = 0;
    int m_hScrollHeight = 0;
    int m_rightStripWidth = 0;
    int m_headerHeight = 0;
    int m_rowHeight = 1;
    int m_rowsDrawn = 0;
    int m_rowsPerPage = 0;
    int m_selectedRow = -1;
    CScrollTool m_scrollTool;
    CScrollBar m_hScrollBar;
    std::array<CGlyphButton, 4> m_pageButtons;  // by id from kIdLargeForward
    std::int64_t m_pageStart = 0;
    int m_spanKind = kWholeDocument;
    // The current row's time and the first painted row's time; empty for
    // none, so that a row at time 0 can be current.
    std::optional<std::int64_t> m_currentTime;
    std::optional<std::int64_t> m_firstShownTime;
    int m_autoScrollSpeed = 0;
    bool m_thumbDragging = false;
    bool m_redrawPending = false;
    bool m_layoutPending = false;

    // mouse and flags
    int m_hitRow = -1;
    int m_hitColumn = -1;  // a signal's index in the document's list, or -1
    doc::Flag* m_hitFlag = nullptr;  // in the document's flag list, not owned
    std::optional<std::int64_t> m_hitTime;
    TrackKind m_trackKind = kTrackNone;
    bool m_tracking = false;
    bool m_trackMoved = false;
    int m_trackStartX = 0;
    int m_trackX = 0;
    // A column edge: the column's left + the least width, its right edge, and
    // the dragged right edge.
    int m_edgeMinRight = 0;
    int m_edgeRight = 0;
    int m_edgeNewRight = 0;
    // The signal whose edge is dragged: the list may be synchronised under
    // the drag, so its index would not do.
    doc::Signal* m_trackSignal = nullptr;
    // menus and copies
    int m_menuZone = 0;  // the hit zone of the last right click, which its pop-up's commands act on
};
