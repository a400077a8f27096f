// CVisGraphNg is the graph pane of a document view and the window that hosts
// the graph's panel tree: it owns the one GraphContext, paints the tree
// through one renderer per paint into an off-screen bitmap that it keeps
// between paints, turns window messages into panel input, keeps the panels'
// timers and the window's cursors, runs the graph's keys, and implements the
// pane operations (caption, time position, scrolling, new data, view state,
// minimum size) for the view.
//
// The render workers' repaint requests arrive as the posted message
// RenderProgress::RepaintCurvesMessage() and are resolved here, on the
// window's thread. User-interface thread only otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "views/COrvalenVisWnd.h"
#include "views/graph/GraphContext.h"
#include "views/layout/PanelOwner.h"

namespace doc {
class FlagGroup;
}

class CVisGraphNg : public COrvalenVisWnd, public vis::layout::PanelOwner {
public:
    // The in-place editor of a flag's name.
    static constexpr UINT kRenameEditorId = 3806;
    // Rename the context flag (the flag pop-up's entry).
    static constexpr UINT kCmdRename = ID_FLAG_RENAME;
    // Cursor kinds of SetCursor with a resource of their own: 3 to 11.
    static constexpr int kFirstOwnCursor = 3;
    static constexpr int kOwnCursors = 9;

    // A view state: "Graph", then the scroll-range mode, the range's start
    // (ns), the times at the left and the right edge (ns) and the vertical
    // position.
    struct ViewState {
        int mode = 0;
        std::int64_t rangeStart = 0;
        std::int64_t left = 0;
        std::int64_t right = 0;
        int vertPosition = 0;
    };
    // The fields of a view state, the first one the pane kind: only "Graph"
    // and five decimal fields that fit their types, the mode in 0 to 5 and the
    // left time before the right one; otherwise nothing.
    static std::optional<ViewState> ParseViewState(const std::vector<CString>& fields);

    // The graph pane of view (null: a window without document or view).
    explicit CVisGraphNg(CView* view);
    ~CVisGraphNg() override;

    vis::graph::GraphContext& GetContext() { return m_context; }

    // --- Pane operations
    void OnDocUpdate(CView* sender, LPARAM hint, CObject* data) override;
    void ZoomToSignalData() override;
    bool SaveSettings(DM::XmlString& writer) override;
    bool SaveChoices(DM::XmlString& writer) override;
    void LoadSettings(DM::XmlString& reader) override;
    CString GetCaption() override;
    std::int64_t GetTimePosition() override;
    void ScrollToTime(std::int64_t time) override;
    void OnNewData(bool follow, std::int64_t dataEnd) override;
    CString GetViewState() override;
    // Applies a valid view state (see ParseViewState); logs and ignores any other.
    void SetViewState(const std::vector<CString>& fields) override;
    void GetMinMaxInfo(MINMAXINFO* info) override;
    void GoToBeginOfDocument() override;
    void GoToEndOfDocument() override;

    // Shows [start, end] in the curve area (the document shows a time range
    // in every graph this way).
    void SetVisibleRange(std::int64_t start, std::int64_t end, double smallestScale = 0);

    // Opens the in-place editor on the context flag's name (ID_FLAG_RENAME).
    void OnRename();

    // --- Chain dimensioning (63; CVisGraphNgChains.cpp)
    // Mouse zoom off; the flag panel goes on building the chain dimensioning
    // of entry (a chain or one of its points), the Flags tool box's command
    // ID_FLAG_CONTINUE_CHAIN. False, with every mode ended, when entry is no chain.
    bool ContinueChainDimensioning(doc::FlagListEntry* entry);
    // Whether entry is the chain (or a point of the chain) the flag panel is
    // building.
    bool IsChainInProgress(const doc::FlagListEntry* entry);
    // The chain being built lost its last point in the Flags tool box, which
    // kept its group: the graph owns and frees it from now on.
    void KeepEmptiedChain(doc::FlagGroup* group);

    // --- vis::layout::PanelOwner
    void Invalidate(vis::layout::Panel* panel) override;
    common::renderer::Renderer* CreateRenderer() override;
    void ReleaseRenderer(common::renderer::Renderer* renderer) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetCursor(int kind) override;
    unsigned SetTimer(unsigned milliseconds, vis::layout::Panel* panel) override;
    void KillTimer(unsigned id) override;
    common::renderer::PointI GetCursorPos() override;
    int GetModifierKeys() override;
    // The window's own repaint, timers and capture stay reachable.
    using CWnd::Invalidate;
    using CWnd::KillTimer;
    using CWnd::SetTimer;

    // The panel timers, by id.
    const std::map<UINT_PTR, vis::layout::Panel*>& GetTimers() const { return m_timers; }
    // The cursor handle of a kind 3 to 11; null for any other.
    HCURSOR GetOwnCursor(int kind) const;

    // --- Graph commands (CVisGraphNgCommands.cpp)
    // Runs a graph command; false for an id that is not one.
    afx_msg BOOL OnCommandRange(UINT id);
    // The enable and check state of a graph command's menu entry.
    afx_msg void OnUpdateCommandRange(CCmdUI* ui);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnCaptureChanged(CWnd* newCapture);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    // Implementation details follow.
    void Mouse(int kind, UINT flags, CPoint point);
    // A render worker asked for the curves to be drawn again.
    void OnRepaintCurves();
    void ApplyViewState(const ViewState& state);
    void OnRenameEnded(UINT code);
    // The time span over the curve area's width less some pixels, in ns.
    std::int64_t VisibleSpan(int lessPixels) const;
    void LoadCursors();

    CDC* m_windowDc = nullptr;  // the DC of the renderer CreateRenderer handed out, or null
    CBitmap m_paintBitmap;      // the paint's off-screen image, of the client size it was last painted at
    vis::graph::GraphContext m_context;
    std::map<UINT_PTR, vis::layout::Panel*> m_timers;  // panels not owned
    std::array<HCURSOR, kOwnCursors> m_cursors{};       // kinds 3 to 11; shared resources
};
