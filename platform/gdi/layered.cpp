// Layered windows: the constant alpha of SetLayeredWindowAttributes.
#include "platform/gdi/layered.h"

#include "platform/gdi/internal/dcstate.h"
#include "platform/user/paint.h"
#include "platform/user/platformwindow.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>

using namespace platform;

namespace {

// Gives layered windows their look in two independent ways. SetLayeredWindowAttributes stores key,
// alpha and flags in a table under g_lock and passes the alpha on as the widget's opacity;
// GetLayeredWindowAttributes reads that table back. UpdateLayeredWindow leaves the table alone: it
// moves or sizes the window, copies the source context's pixels, scales them to premultiplied ARGB
// and puts them in the window's surface.
struct Attributes {
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
};

std::mutex g_lock;
std::map<HWND, Attributes> g_attributes;

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    if (!IsWindow(hwnd) || !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        (dwFlags & ~(LWA_COLORKEY | LWA_ALPHA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        // The lock covers the table only and is released before the widget is touched, so code
        // that setWindowOpacity sets off can call back into these functions without deadlock.
        std::lock_guard<std::mutex> attributes(g_lock);
        // Forget windows that are gone, so the table stays small.
        std::erase_if(g_attributes, [](const auto& entry) { return !IsWindow(entry.first); });
        g_attributes[hwnd] = Attributes{crKey, bAlpha, dwFlags};
    }
    QWidget* widget = user::IsGuiThread() ? user::WidgetOf(hwnd) : nullptr;
    // Qt applies opacity to top-level widgets only. For a child window, or a call from another
    // thread, the values are stored and the call still succeeds. An alpha of 128 gives about 0.5;
    // without LWA_ALPHA the window is fully opaque.
    if (widget && widget->isWindow())
        widget->setWindowOpacity((dwFlags & LWA_ALPHA) ? bAlpha / 255.0 : 1.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_attributes.find(hwnd);
    // An entry can outlive its window until the next SetLayeredWindowAttributes sweeps the table,
    // hence the second test.
    if (it == g_attributes.end() || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcrKey)
        *pcrKey = it->second.key;
    if (pbAlpha)
        *pbAlpha = it->second.alpha;
    if (pdwFlags)
        *pdwFlags = it->second.flags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hWnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF,
                         BLENDFUNCTION* pblend, DWORD dwFlags) {
    gdi::Dc source(hdcSrc);
    if (!IsWindow(hWnd) || !(GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) || (dwFlags & ULW_COLORKEY) ||
        (dwFlags & ~(ULW_ALPHA | ULW_OPAQUE)) || (psize && (psize->cx <= 0 || psize->cy <= 0)) ||
        (psize && !source) || (pblend && pblend->BlendOp != AC_SRC_OVER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT window{};
    GetWindowRect(hWnd, &window);
    const QSize size = psize ? QSize(psize->cx, psize->cy) : QSize(window.right - window.left, window.bottom - window.top);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (!pptDst)
        flags |= SWP_NOMOVE;
    if (!psize)
        flags |= SWP_NOSIZE;
    // Skipped when neither a position nor a size was given. It runs before SurfaceOf, so the
    // surface fetched below is the one the window has after resizing.
    if (flags != (SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOMOVE | SWP_NOSIZE))
        SetWindowPos(hWnd, nullptr, pptDst ? pptDst->x : 0, pptDst ? pptDst->y : 0, size.width(), size.height(), flags);
    if (!source)
        return TRUE;  // moved only

    // The source pixels as premultiplied ARGB, as the window's surface keeps them.
    const QPoint from = pptSrc ? QPoint(pptSrc->x, pptSrc->y) : QPoint(0, 0);
    QImage& sourceImage = source.Image();
    QImage pixels = sourceImage.copy(source.ToImage(QRect(from, size)));
    if (source.Flipped())
        pixels = pixels.mirrored(false, true);
    if (pixels.depth() != 32)
        pixels = pixels.convertToFormat(QImage::Format_RGB32);
    const bool perPixel = (dwFlags & ULW_ALPHA) && !(dwFlags & ULW_OPAQUE) && pblend &&
                          (pblend->AlphaFormat & AC_SRC_ALPHA);
    const int constant = ((dwFlags & ULW_ALPHA) && pblend) ? pblend->SourceConstantAlpha : 255;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = row[x];
            const int alpha = perPixel ? qAlpha(p) : 255;
            // Premultiplied channels may not exceed their alpha, hence the min; adding 127 rounds
            // the division by 255. With alpha 128 and constant 128, a channel of 200 is cut to 128
            // and becomes 16511 / 255 = 64, equal to the new alpha.
            auto scaled = [&](int channel) { return (std::min(channel, alpha) * constant + 127) / 255; };
            row[x] = qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), (alpha * constant + 127) / 255);
        }
    }
    // Only the label changes: the loop has already written premultiplied values, which a
    // conversion would read as the old format's.
    pixels.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);

    std::shared_ptr<user::Surface> surface = user::SurfaceOf(hWnd);
    if (!surface)
        return FALSE;
    QImage& target = surface->Image();
    target = pixels.convertToFormat(target.format());
    // The picture is the window's whole look: nothing pending may paint over it.
    ValidateRect(hWnd, nullptr);
    user::MarkSurfaceChanged(hWnd, QRect(QPoint(0, 0), size));
    return TRUE;
}
