// Update regions, WM_PAINT through BeginPaint/EndPaint, device contexts of
// windows, and the copying of surfaces to the screen.
#include "platform/user/internal/paint.h"

#include "platform/user/platformwindow.h"
#include "platform/user/internal/widget.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <map>

namespace platform::user {

namespace {

// Keeps what each window still has to paint and hands out device contexts that draw on the
// window's surface, an image of the whole window including its frame. Invalidation adds to the
// window's update region under the registry lock and wakes its queue; BeginPaint takes that
// region, clears it and returns a context clipped to it, which EndPaint deletes. Changed surface
// areas are gathered per thread by MarkSurfaceChanged until FlushSurfacesToScreen passes them to
// the widgets. Window messages are sent after the functions here release their own hold on the
// lock.
QRect ClientInImage(const Window& w) { return ToQRect(w.client); }

// In client coordinates, with the origin at 0, 0, as update regions are kept; ClientInImage gives
// the same area inside the window's image. Mixing the two shifts drawing by the frame's width and
// the caption's height.
QRect ClientArea(const Window& w) { return QRect(0, 0, WidthOf(w.client), HeightOf(w.client)); }

// Changes waiting to reach the screen, per user-interface thread.
thread_local std::map<HWND, QRect> t_changed;

// Takes the colour apart and rebuilds it, because COLORREF and QRgb order red and blue
// differently. qRgb sets full alpha, so a layered window's image starts opaque.
QRgb InitialFill() {
    DWORD c = GetSysColor(COLOR_WINDOW);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// Creates the surface on first use. Callers share ownership, so the image outlives the window for
// as long as someone holds the pointer.
std::shared_ptr<Surface> SurfaceOf(HWND hwnd) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    if (!w)
        return nullptr;
    if (!w->surface) {
        // WS_EX_LAYERED is looked at only when the image is made here; an existing surface is
        // returned in the format it has.
        QImage::Format format =
            (w->exStyle & WS_EX_LAYERED) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        // At least 1x1, since a QImage of zero width or height is null and can't be painted on.
        QImage image(std::max(w->Width(), 1), std::max(w->Height(), 1), format);
        image.fill(InitialFill());
        w->surface = std::make_shared<Surface>(std::move(image));
    }
    return w->surface;
}

// Without a surface there is nothing to keep; SurfaceOf will make one at the size the window then
// has.
void ResizeSurface(Window& w, RECT oldClient) {
    if (!w.surface)
        return;
    // How far the client area moved inside the window's image: a client top going from 31 to 51
    // gives (0, 20).
    QPoint shift(w.client.left - oldClient.left, w.client.top - oldClient.top);
    w.surface->Resize(QSize(w.Width(), w.Height()), shift, InitialFill());
}

// A null region means the whole client area. Parts outside the client area are dropped, and if
// nothing remains the queue is not woken.
void InvalidateClient(HWND hwnd, const QRegion* region, bool erase) {
    WindowPtr w;
    {
        Guard guard(Reg().lock);
        w = Find(hwnd);
        // With redrawing off, the request is dropped rather than remembered.
        if (!w || !w->redraw)
            return;
        QRegion area = region ? (*region & ClientArea(*w)) : QRegion(ClientArea(*w));
        if (area.isEmpty())
            return;
        w->update |= area;
        // Once asked for, an erase stays pending: a later invalidation without erase doesn't
        // cancel it.
        w->erase = w->erase || erase;
    }
    WakeQueueOf(*w);
}

// The frame has a flag of its own and leaves the update region alone. PaintFrameIfPending uses it
// up.
void InvalidateFrame(HWND hwnd) {
    WindowPtr w;
    {
        Guard guard(Reg().lock);
        w = Find(hwnd);
        if (!w || !w->redraw)
            return;
        w->ncPaint = true;
    }
    WakeQueueOf(*w);
}

// Keeps one bounding rectangle per window, not a region: 10x10 areas at (0, 0) and (90, 90) become
// one of 100x100. A new entry starts as a null rectangle, which united() ignores.
void MarkSurfaceChanged(HWND hwnd, const QRect& area) {
    QRect& changed = t_changed[hwnd];
    changed = changed.united(area);
}

void FlushSurfacesToScreen() {
    if (t_changed.empty())
        return;
    // Swapped out first, so that changes marked during the loop go into a fresh map for the next
    // flush and don't disturb the iteration.
    std::map<HWND, QRect> changed;
    changed.swap(t_changed);
    for (const auto& [hwnd, area] : changed) {
        // Stays null for a window that has gone or has no widget; its changes are then dropped.
        WindowWidget* widget = nullptr;
        {
            Guard guard(Reg().lock);
            if (WindowPtr w = Find(hwnd))
                widget = w->widget;
        }
        if (widget)
            widget->update(area);
    }
}

// On failure the caller's colour is left untouched.
bool BrushColour(HBRUSH brush, QColor* colour) {
    QBrush b;
    if (!ResolveBrush(brush, &b))
        return false;
    *colour = b.color();
    return true;
}

// False means nothing was erased: the window is gone, its class has no usable background brush, or
// the handle is no device context.
bool EraseWithClassBackground(HWND hwnd, HDC hdc) {
    HBRUSH background = nullptr;
    RECT client{};
    {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hwnd);
        if (!w)
            return false;
        background = w->cls->background;
        client = ToRect(ClientArea(*w));
    }
    DeviceContext* dc = DeviceContext::FromHandle(hdc);
    QBrush brush;
    if (!background || !dc || !ResolveBrush(background, &brush))
        return false;
    // The rectangle starts at 0, 0 because the context's origin already lies at the client area's
    // corner.
    dc->Painter().fillRect(ToQRect(client), brush);
    return true;
}

namespace {

// A context on the window's client area clipped to a region (client
// coordinates); the caller owns it.
DeviceContext* MakeClientContext(HWND hwnd, DeviceContext::Kind kind, const QRegion* clip) {
    std::shared_ptr<Surface> surface = SurfaceOf(hwnd);
    if (!surface)
        return nullptr;
    // SurfaceOf has released the lock by now, so the window is looked up again in case it went in
    // between.
    Guard guard(Reg().lock);
    WindowPtr w = Find(hwnd);
    if (!w)
        return nullptr;
    QRect client = ClientInImage(*w);
    // From client to image coordinates: with the client area at (8, 31), a clip of 10x10 at (0, 0)
    // becomes 10x10 at (8, 31). The intersection keeps drawing off the frame.
    QRegion pixels = clip ? (clip->translated(client.topLeft()) & client) : QRegion(client);
    if (w->shaped)
        pixels &= w->shape;
    return new DeviceContext(kind, hwnd, surface, client.topLeft(), pixels);
}

// Sends WM_ERASEBKGND for a pending erase of the region; true when erased.
bool EraseNow(HWND hwnd, const QRegion& region) {
    DeviceContext* dc = MakeClientContext(hwnd, DeviceContext::Kind::Paint, &region);
    if (!dc)
        return false;
    // The handler's answer decides: a non-zero result means it erased. The context lives only for
    // this one message.
    bool erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->Handle()), 0) != 0;
    delete dc;
    return erased;
}

void PaintFrameIfPending(const WindowPtr& w) {
    bool pending = false;
    {
        Guard guard(Reg().lock);
        pending = w->ncPaint;
        // Cleared before the message goes out, so a frame invalidated again by the handler stays
        // pending instead of being lost.
        w->ncPaint = false;
    }
    // A wParam of 1 stands for the whole frame rather than a region handle.
    if (pending)
        SendMessageW(w->handle, WM_NCPAINT, 1, 0);
}

}  // namespace

}  // namespace platform::user

using namespace platform::user;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w || !lpPaint)
        return nullptr;
    // Before the update region is read, so whatever the frame's handler invalidates is still part
    // of this paint.
    PaintFrameIfPending(w);
    QRegion region;
    bool erase = false;
    {
        // Read and cleared under one lock. Anything invalidated from here on, even by the painting
        // itself, collects for the next WM_PAINT.
        Guard guard(Reg().lock);
        region = w->update;
        erase = w->erase;
        w->update = QRegion();
        w->erase = false;
        w->internalPaint = false;
    }
    DeviceContext* dc = MakeClientContext(hWnd, DeviceContext::Kind::Paint, &region);
    if (!dc)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc->Handle();
    QRect bounds = region.boundingRect();
    // QRect::right() is the last column inside, while RECT's right lies one past it, hence left
    // plus width: left 10 and width 20 give 30, not 29.
    lpPaint->rcPaint = RECT{bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()};
    // fErase tells the program to erase for itself: it is TRUE only if an erase was due and the
    // handler answered 0.
    if (erase && !region.isEmpty())
        lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->Handle()), 0) ? FALSE : TRUE;
    return dc->Handle();
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint)
        return FALSE;
    DeviceContext* dc = DeviceContext::FromHandle(lpPaint->hdc);
    // Only contexts of the Paint kind are deleted, so a handle from GetDC put into the structure
    // survives and still needs ReleaseDC.
    if (dc && dc->GetKind() == DeviceContext::Kind::Paint)
        delete dc;
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    // A null window means every top-level window. The list is copied so that the lock is not held
    // across the calls.
    if (!hWnd) {
        std::vector<HWND> tops;
        {
            Guard guard(Reg().lock);
            tops = Reg().topLevels;
        }
        for (HWND top : tops)
            InvalidateRect(top, nullptr, bErase);
        return TRUE;
    }
    if (!FindOrFail(hWnd))
        return FALSE;
    if (lpRect) {
        QRegion region(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
        InvalidateClient(hWnd, &region, bErase != FALSE);
    } else {
        InvalidateClient(hWnd, nullptr, bErase != FALSE);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    Guard guard(Reg().lock);
    if (lpRect) {
        w->update -= QRegion(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    } else {
        w->update = QRegion();
        // Only validating the whole window cancels a requested internal paint; a rectangle leaves
        // it pending.
        w->internalPaint = false;
    }
    // With nothing left to paint, a pending erase has no area to apply to. After a partial
    // validation it stays for the rest.
    if (w->update.isEmpty())
        w->erase = false;
    return TRUE;
}

// Sends WM_PAINT directly, so painting is done on return. A hidden or locked window keeps its
// pending work for later.
BOOL UpdateWindow(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    bool needed = false;
    {
        Guard guard(Reg().lock);
        needed = IsVisibleOnScreen(*w) && !IsUpdateLocked(*w) &&
                 (!w->update.isEmpty() || w->ncPaint || w->internalPaint);
    }
    if (needed)
        SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// Reports the bounds without validating: the region stays pending for BeginPaint.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    QRegion region;
    bool erase = false;
    {
        Guard guard(Reg().lock);
        region = w->update;
        erase = w->erase;
    }
    if (bErase && erase && !region.isEmpty()) {
        PaintFrameIfPending(w);
        bool erased = EraseNow(hWnd, region);
        Guard guard(Reg().lock);
        // If the handler declined, the erase stays due and BeginPaint asks again.
        w->erase = !erased;
    }
    QRect bounds = region.boundingRect();
    if (lpRect)
        *lpRect = region.isEmpty() ? RECT{0, 0, 0, 0}
                                   : RECT{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                                          bounds.top() + bounds.height()};
    return !region.isEmpty();
}

// The flags work in a fixed order: invalidate, adjust the pending flags, validate, visit the
// children, then erase and paint at once. Children thus finish before the window's own immediate
// painting.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    if (hrgnUpdate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // For a null window only RDW_ERASE counts, and all top-level windows are invalidated whatever
    // the other flags say.
    if (!hWnd)
        return InvalidateRect(nullptr, nullptr, (flags & RDW_ERASE) != 0);
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) != 0);
        if (flags & RDW_FRAME)
            InvalidateFrame(hWnd);
    }
    {
        Guard guard(Reg().lock);
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
        if (flags & RDW_NOINTERNALPAINT)
            w->internalPaint = false;
        if (flags & RDW_NOERASE)
            w->erase = false;
        if (flags & RDW_NOFRAME)
            w->ncPaint = false;
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hWnd, lprcUpdate);
    if (flags & RDW_ALLCHILDREN) {
        std::vector<HWND> children;
        {
            Guard guard(Reg().lock);
            // A copy, because the recursive calls may send messages whose handlers change the list
            // of children.
            children = w->children;
        }
        // A child gets the whole of itself redrawn; the rectangle applies to the parent.
        for (HWND child : children)
            RedrawWindow(child, nullptr, nullptr, flags);
    }
    if (flags & RDW_ERASENOW) {
        PaintFrameIfPending(w);
        GetUpdateRect(hWnd, nullptr, TRUE);
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hWnd);
    return TRUE;
}

// The region parameter is ignored. Each call creates a new context, which the caller gives back
// through ReleaseDC.
HDC GetDCEx(HWND hWnd, HRGN, DWORD flags) {
    if (!hWnd) {
        // The screen: a context for measuring; what is drawn there is not shown.
        static std::shared_ptr<Surface> screen =
            std::make_shared<Surface>(QImage(1, 1, QImage::Format_RGB32));
        return (new DeviceContext(DeviceContext::Kind::Screen, nullptr, screen, QPoint(0, 0), QRegion(0, 0, 1, 1)))
            ->Handle();
    }
    WindowPtr found = FindOrFail(hWnd);
    if (!found)
        return nullptr;
    // A locked window's contexts draw nothing, unless asked for the lock's sake.
    bool locked = false;
    {
        Guard guard(Reg().lock);
        locked = !(flags & DCX_LOCKWINDOWUPDATE) && IsUpdateLocked(*found);
    }
    if (flags & DCX_WINDOW) {
        std::shared_ptr<Surface> surface = SurfaceOf(hWnd);
        if (!surface)
            return nullptr;
        Guard guard(Reg().lock);
        WindowPtr w = Find(hWnd);
        // Covers the frame too, with the origin at the window's corner instead of the client
        // area's.
        QRegion all(0, 0, w->Width(), w->Height());
        if (w->shaped)
            all &= w->shape;
        if (locked)
            all = QRegion();
        return (new DeviceContext(DeviceContext::Kind::Window, hWnd, surface, QPoint(0, 0), all))->Handle();
    }
    QRegion update;
    // When locked, the update region below stays empty and serves as the clip, so the caller gets
    // a valid context on which nothing shows.
    bool restrict = locked || (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) != 0;
    if (restrict && !locked) {
        Guard guard(Reg().lock);
        WindowPtr w = Find(hWnd);
        update = w->update;
        if (flags & DCX_EXCLUDEUPDATE)
            update = QRegion(ClientArea(*w)) - update;
    }
    DeviceContext* dc = MakeClientContext(hWnd, DeviceContext::Kind::Client, restrict ? &update : nullptr);
    return dc ? dc->Handle() : nullptr;
}

HDC GetDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_CACHE); }

namespace platform::user {

// Walks from the window up through its parents, so locking a window also covers its children at
// any depth. The walk ends at the first window that is not a child. The caller holds the registry
// lock.
bool IsUpdateLocked(const Window& w) {
    HWND locked = Reg().updateLocked;
    if (!locked)
        return false;
    for (const Window* at = &w; at;) {
        if (at->handle == locked)
            return true;
        if (!at->IsChild())
            return false;
        WindowPtr parent = Find(at->parent);
        at = parent.get();
    }
    return false;
}

}  // namespace platform::user

BOOL LockWindowUpdate(HWND hWndLock) {
    HWND unlocked = nullptr;
    {
        // One lock exists for the whole registry: a second request fails until a call with null
        // has ended the first.
        Registry& reg = Reg();
        Guard guard(reg.lock);
        if (hWndLock) {
            // The desktop is never locked here: its window draws nothing of the program's anyway.
            if (reg.updateLocked || hWndLock == reg.desktop || !Find(hWndLock))
                return FALSE;
            reg.updateLocked = hWndLock;
            return TRUE;
        }
        // Cleared before the redraw below, as UpdateWindow and GetDCEx would otherwise still treat
        // the window as locked.
        unlocked = reg.updateLocked;
        reg.updateLocked = nullptr;
    }
    if (!unlocked)
        return FALSE;
    // What was drawn or invalidated meanwhile shows now.
    RedrawWindow(unlocked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

HDC GetWindowDC(HWND hWnd) { return GetDCEx(hWnd, nullptr, DCX_WINDOW | DCX_CACHE); }

// Accepts only the kinds GetDCEx creates. A paint context gives 0 and stays alive, since EndPaint
// deletes it.
int ReleaseDC(HWND, HDC hDC) {
    DeviceContext* dc = DeviceContext::FromHandle(hDC);
    if (!dc)
        return 0;
    switch (dc->GetKind()) {
    case DeviceContext::Kind::Client:
    case DeviceContext::Kind::Window:
    case DeviceContext::Kind::Screen:
        delete dc;
        return 1;
    default:
        return 0;
    }
}

// The counterpart for memory and information contexts; one obtained for a window or the screen is
// refused and left intact.
BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = DeviceContext::FromHandle(hdc);
    if (!dc || (dc->GetKind() != DeviceContext::Kind::Memory && dc->GetKind() != DeviceContext::Kind::Information))
        return FALSE;
    delete dc;
    return TRUE;
}

// Null for a screen context as well, because GetDCEx makes it without a window.
HWND WindowFromDC(HDC hDC) {
    DeviceContext* dc = DeviceContext::FromHandle(hDC);
    return dc ? dc->Window() : nullptr;
}
