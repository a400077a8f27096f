// COrvalenView is the one view of a document's child frame. It draws no trace
// data itself: it hosts the panes (the graph first), shows the pane of the
// selected tab of its tab strip at the bottom left, keeps a divider right of
// the strip that sets the strip's width for this and later views, and leaves
// the rest of the bottom line as a status area. Commands go to the active
// pane first; document updates reach every pane.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/CDivider.h"
#include "document/IOrvalenView.h"
#include "platform/afxwin/afxwin.h"
#include "views/CTabTool.h"
#include "views/IPaneView.h"

class COrvalenVisWnd;
class CVisGraphNg;

class COrvalenView : public CView, public IOrvalenView, public IPaneView {
    DECLARE_DYNCREATE(COrvalenView)

public:
    // Child ids; a pane's id is its tab index.
    static constexpr UINT kTabStripId = 3700;
    static constexpr UINT kDividerId = 3701;
    static constexpr int kDividerWidth = 6;  // pixels
    static constexpr int kBandHeight = 4;    // pixels between the panes and the bottom line

    // Takes the program-wide tab-bar width.
    COrvalenView();
    ~COrvalenView() override;

    // --- Panes
    // Creates the pane's window (hidden, captioned, id = its future index) and
    // appends it with its tab; false, with the pane not taken, on failure.
    bool AddPane(std::unique_ptr<COrvalenVisWnd> pane);
    void LayoutPanes(int cx, int cy);
    COrvalenVisWnd* GetActivePane() override;
    // Selects the tab and returns its pane; null, changing nothing, for an
    // index outside the panes.
    COrvalenVisWnd* SelectPane(int index);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    COrvalenVisWnd* GetPane(int index) const;
    // The graph pane (pane 0), or null before creation.
    CVisGraphNg* GetGraph() const;

    // --- What the document and the application call
    // Every pane, or only the active one.
    void ScrollToTime(std::int64_t time, bool allPanes);
    void ScrollToTime(std::int64_t time) override { ScrollToTime(time, true); }
    void OnNewData(bool autoScroll, std::int64_t time) override;
    // The graph shows [from, to] when it is the active pane.
    void SetVisibleRange(std::int64_t from, std::int64_t to) override;
    // Every pane in order may raise the limits.
    void GetMinMaxInfo(MINMAXINFO* info);
    void LoadPaneSettings(DM::XmlString& reader) override;
    void SavePaneSettings(DM::XmlString& writer) override;
    void SavePaneChoices(DM::XmlString& writer) override;
    // Refreshes the signal texts and the Properties box and redraws every pane
    // with hint 11.
    void NeedFullRepaint();

    void OnDraw(CDC* dc) override;
    // A further window of an open document (New Window) starts with the
    // column widths and positions its other window shows.
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* data) override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CTabTool& GetTabStrip() { return m_tabStrip; }
    CDivider& GetDivider() { return m_divider; }
    int GetTabBarWidth() const { return m_tabBarWidth; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnSysColorChange();
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
    afx_msg void OnRefresh();
    afx_msg void OnAdjustTimeFormat();
    afx_msg void OnViewGraph();
    afx_msg void OnViewTable();
    afx_msg void OnUpdateViewGraph(CCmdUI* ui);
    afx_msg void OnUpdateViewTable(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    // Implementation details follow.
    void OnTabChanged(const CTabTool::Notification& notification);
    void OnDividerMoved(int position);
    CRect BottomLine() const;
    void DrawStatus(CDC& dc, const CRect& line);
    void DrawProgress(CDC& dc, CRect bar);
    void DrawSizeGrip(CDC& dc, const CRect& square);

    CDivider m_divider;
    std::int32_t m_tabBarWidth;
    CTabTool m_tabStrip;
    std::int32_t m_tabHeight = 0;
    std::wstring m_statusText;  // nothing in this program sets it
    std::int32_t m_progress = -1;  // percent; -1: no bar (nothing in this program sets it)
    std::vector<std::unique_ptr<COrvalenVisWnd>> m_panes;  // index = tab index = control id
};

// The active view of the main window's active document frame when it is a
// COrvalenView, or null.
COrvalenView* GetActiveOrvalenView();
