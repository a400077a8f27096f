/*
 * Splits painting into a redraw into an off-screen bitmap, done only while that bitmap is stale,
 * and a copy of the clipped part to the screen. StopJobs clears m_bufferValid and OnPaint sets it
 * again, so Draw is not called anew until StopJobs has run. BeginDirectDraw and EndDirectDraw
 * bypass this cycle: they change the bitmap in place and leave it valid.
 */
#include "views/CVisWnd.h"

BEGIN_MESSAGE_MAP(CVisWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CVisWnd::CVisWnd(COrvalenDoc* document, bool /*coInitialize*/, bool secondBuffer)
    : m_document(document), m_secondBuffer(secondBuffer) {}

CVisWnd::~CVisWnd() = default;

void CVisWnd::OnActivatePane(bool) {}
void CVisWnd::OnDocUpdate(CView*, LPARAM, CObject*) { StopJobs(); }
void CVisWnd::DiscardCache() {}
void CVisWnd::ZoomToSignalData() {}
bool CVisWnd::SaveSettings(DM::XmlString&) { return false; }
void CVisWnd::LoadSettings(DM::XmlString&) {}
void CVisWnd::Draw(CDC*, const CRect&) {}
void CVisWnd::DrawOverlay(CDC*, const CRect&) {}
void CVisWnd::QueueJobs() {}

void CVisWnd::RunJob(CDC*, IJob*& job, bool&) {
    delete job;
    job = nullptr;
}

// Keeps the copy to the screen from painting over child windows.
BOOL CVisWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

void CVisWnd::StopJobs() {
    KillTimer(kJobTimer);
    m_bufferValid = false;
    m_jobs.clear();
    // Only marks the area for a later paint message, so DiscardCache still runs before the next
    // Draw.
    Invalidate(TRUE);
    DiscardCache();
}

CDC* CVisWnd::BeginDirectDraw() {
    if (m_backBitmap.GetSafeHandle() == nullptr)
        return nullptr;
    CClientDC client(this);
    auto dc = std::make_unique<CDC>();
    if (!dc->CreateCompatibleDC(&client))
        return nullptr;
    dc->SaveDC();
    dc->SelectObject(&m_backBitmap);
    return dc.release();
}

void CVisWnd::EndDirectDraw(CDC* dc, const CRect* rect) {
    if (dc == nullptr)
        return;
    // Takes the back bitmap out of dc: GDI allows a bitmap in one memory device context at a time,
    // and the next paint selects it again.
    dc->RestoreDC(-1);
    delete dc;
    if (rect != nullptr)
        InvalidateRect(rect, TRUE);
}

void CVisWnd::HidePane() {
    ShowWindow(SW_HIDE);
    OnActivatePane(false);
}

void CVisWnd::ShowPane() {
    ShowWindow(SW_SHOW);
    OnActivatePane(true);
}

// Claims the erasing as done, since the copy covers the background anyway; a real erase would
// flash before each copy.
BOOL CVisWnd::OnEraseBkgnd(CDC*) { return TRUE; }

bool CVisWnd::HasSize(CBitmap& bitmap, int width, int height) {
    BITMAP info{};
    return bitmap.GetSafeHandle() != nullptr && bitmap.GetBitmap(&info) != 0 && info.bmWidth == width &&
           info.bmHeight == height;
}

bool CVisWnd::MakeBuffers(CDC& dc, int width, int height) {
    if (HasSize(m_backBitmap, width, height))
        return true;
    m_backBitmap.DeleteObject();
    if (width < 1 || height < 1 || !m_backBitmap.CreateCompatibleBitmap(&dc, width, height))
        return false;
    if (m_secondBuffer) {
        m_secondBitmap.DeleteObject();
        if (!m_secondBitmap.CreateCompatibleBitmap(&dc, width, height)) {
            // The size check above looks at the back bitmap alone, so it must not outlive a failed
            // second one, or the next paint would take both for ready.
            m_backBitmap.DeleteObject();
            return false;
        }
    }
    return true;
}

void CVisWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC buffer;
    if (!buffer.CreateCompatibleDC(&dc))
        return;

    bool skipCopy = false;
    if (!m_bufferValid) {
        // An empty client area has nothing to draw into; it stays stale.
        if (!MakeBuffers(dc, client.Width(), client.Height()))
            return;
        CBitmap* old = buffer.SelectObject(&m_backBitmap);
        buffer.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
        Draw(&buffer, client);
        buffer.SelectObject(old);

        m_jobs.clear();
        QueueJobs();
        if (!m_jobs.empty()) {
            // The job thread would draw the rest and repaint; the copy waits
            // for it unless the size changed (then the old screen is wrong).
            SetTimer(kJobTimer, kFirstJobRepaint, nullptr);
            skipCopy = !m_sizeChanged;
            m_sizeChanged = false;
        }
        // Set even when the copy is skipped: the timer's repaint 50 ms later then finds a valid
        // buffer and goes straight to copying.
        m_bufferValid = true;
    }
    if (!skipCopy)
        CopyToScreen(dc, buffer, client);
}

void CVisWnd::CopyToScreen(CPaintDC& dc, CDC& buffer, const CRect& client) {
    CRect clip;
    dc.GetClipBox(&clip);
    CBitmap* old = buffer.SelectObject(&m_backBitmap);
    // The overlay goes onto the second bitmap or the screen, never into the back buffer, so a
    // moved overlay needs a fresh copy but no Draw.
    if (m_secondBuffer) {
        CDC second;
        if (second.CreateCompatibleDC(&dc)) {
            CBitmap* oldSecond = second.SelectObject(&m_secondBitmap);
            second.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &buffer, clip.left, clip.top, SRCCOPY);
            DrawOverlay(&second, client);
            dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &second, clip.left, clip.top, SRCCOPY);
            second.SelectObject(oldSecond);
        }
    } else {
        dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &buffer, clip.left, clip.top, SRCCOPY);
        DrawOverlay(&dc, client);
    }
    buffer.SelectObject(old);
}

void CVisWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    m_size = CSize(cx, cy);
    m_sizeChanged = true;
    // A message with the same size also forces a redraw, but MakeBuffers then keeps the existing
    // bitmap.
    StopJobs();
}

void CVisWnd::OnTimer(UINT_PTR id) {
    if (id == kJobTimer) {
        Invalidate(TRUE);
        // Setting a timer under the same id replaces it, so the interval goes from 50 to 500 ms
        // after the first tick.
        SetTimer(kJobTimer, kJobRepaint, nullptr);
    }
    CWnd::OnTimer(id);
}

void CVisWnd::OnDestroy() {
    KillTimer(kJobTimer);
    CWnd::OnDestroy();
}
