// CVisWnd is the window base of the two panes of a document view. It keeps a
// back buffer of the client size in which the subclass draws (Draw) only when
// the buffer is stale, copies the buffer to the screen on every paint and lets
// the subclass draw an overlay on top (DrawOverlay). With a second buffer the
// paint composes buffer and overlay off screen before one copy, so the
// overlay never flickers.
//
// The buffer turns stale through StopJobs: on every size message, on the base
// OnDocUpdate, and whenever the subclass calls it.
//
// Jobs: a subclass may queue drawing jobs after a redraw (QueueJobs, RunJob),
// meant for a background thread that draws them into the back buffer. No pane
// of this program queues any, so that thread is not built: the job list, its
// timer (kJobTimer) and StopJobs are, and a job that is queued is deleted
// again on the next redraw or StopJobs without running.
//
// User-interface thread only.
#pragma once

#include <list>
#include <memory>

#include "platform/afxwin/afxwin.h"

class COrvalenDoc;

namespace DM {
class XmlString;
}

class CVisWnd : public CWnd {
public:
    // A drawing job; subclasses carry the work that RunJob interprets.
    class IJob {
    public:
        virtual ~IJob() = default;
    };

    // Repaints while jobs wait: first after 50 ms, then every 500 ms.
    static constexpr UINT_PTR kJobTimer = 10;
    static constexpr UINT kFirstJobRepaint = 50;  // ms
    static constexpr UINT kJobRepaint = 500;      // ms

    // The graph passes true, true; the table false, false. coInitialize is
    // for the job thread, which is not built here.
    CVisWnd(COrvalenDoc* document, bool coInitialize, bool secondBuffer);
    ~CVisWnd() override;

    virtual void OnActivatePane(bool active);
    // Marks the buffer stale (StopJobs).
    virtual void OnDocUpdate(CView* sender, LPARAM hint, CObject* data);
    virtual void DiscardCache();
    virtual void ZoomToSignalData();
    virtual bool SaveSettings(DM::XmlString& writer);
    // What a person chose of SaveSettings, for comparing: as it, but a width
    // the pane fits to its texts by itself written as the built-in one.
    virtual bool SaveChoices(DM::XmlString& writer) { return SaveSettings(writer); }
    virtual void LoadSettings(DM::XmlString& reader);
    // Draws the pane into the back buffer, which is filled with the window
    // colour before.
    virtual void Draw(CDC* dc, const CRect& client);
    // Draws what stays on top of the buffer (cursors, selection marks).
    virtual void DrawOverlay(CDC* dc, const CRect& client);
    // Appends jobs after a redraw; nothing here.
    virtual void QueueJobs();
    // Runs one job; an override may leave a follow-up in job, queued at the
    // head when atHead is true, else at the tail. Here: deletes the job.
    virtual void RunJob(CDC* dc, IJob*& job, bool& atHead);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Kills the job timer, marks the buffer stale, deletes queued jobs,
    // invalidates the client area (erasing) and calls DiscardCache.
    void StopJobs();
    // A memory device context with the back buffer selected, for drawing
    // outside painting; null before the first paint made the buffer. Give it
    // back to EndDirectDraw, which invalidates rect (erasing) when given.
    CDC* BeginDirectDraw();
    void EndDirectDraw(CDC* dc, const CRect* rect);

    // The view calls them when its tab changes; the subclass hears of it
    // after the visibility changed.
    void HidePane();
    void ShowPane();

    COrvalenDoc* GetDocument() const { return m_document; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    bool IsBufferValid() const { return m_bufferValid; }
    // Whether bitmap exists with exactly width x height pixels.
    static bool HasSize(CBitmap& bitmap, int width, int height);
    // The back buffer; null before the first paint.
    CBitmap* GetBackBitmap() { return m_backBitmap.GetSafeHandle() ? &m_backBitmap : nullptr; }

    // Owned; consumed from the head.
    std::list<std::unique_ptr<IJob>> m_jobs;

private:
    // Implementation details follow.
    // The back buffer (and the second one) of exactly width x height.
    bool MakeBuffers(CDC& dc, int width, int height);
    void CopyToScreen(CPaintDC& dc, CDC& buffer, const CRect& client);

    COrvalenDoc* m_document;  // not owned
    CSize m_size{0, 0};       // the last client size the size message reported
    bool m_secondBuffer;
    CBitmap m_secondBitmap;
    CBitmap m_backBitmap;
    bool m_sizeChanged = false;
    bool m_bufferValid = false;
};
