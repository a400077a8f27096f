// The progress bar's window procedure, drawn with the "PROGRESS" theme parts.
#include "platform/controls/progress.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>

#include <utility>

using namespace platform::controls;

namespace {

// Keeps a bar's range, position and step, and answers the PBM_ messages that read or change them.
// ProgressProc finds the Progress attached to the window and passes position changes to SetPos and
// range changes to SetRange. Both leave pos within low..high and merely invalidate the window.
// Drawing waits for WM_PAINT, where Paint works out the filled part from the same state.
struct Progress {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

// pos is 64 bits wide so that a caller can pass a sum that would overflow an int; the clamp brings
// it into range before the cast. An unchanged position causes no repaint.
LRESULT SetPos(HWND hwnd, Progress& p, long long pos) {
    const int old = p.pos;
    p.pos = static_cast<int>(std::clamp<long long>(pos, p.low, p.high));
    if (p.pos != old)
        InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT SetRange(HWND hwnd, Progress& p, int low, int high) {
    // The old ends are packed into 16-bit words, so a high end of 70000 reads back as 4464.
    const LRESULT old = MAKELRESULT(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
    p.low = low;
    // A high end below low collapses the range: 50 and 20 become 50..50. This must come before the
    // clamp, which is undefined for reversed bounds.
    p.high = std::max(high, low);
    p.pos = std::clamp(p.pos, p.low, p.high);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

void Paint(HWND hwnd, const Progress& p) {
    PaintContext paint(hwnd, nullptr);
    HDC dc = paint.dc();
    if (!dc)
        return;
    RECT r = ClientRectOf(hwnd);
    FillRect(dc, &r, ControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    const bool vertical = (StyleOf(hwnd) & PBS_VERTICAL) != 0;
    HTHEME theme = OpenThemeData(hwnd, L"PROGRESS");
    if (!theme)
        return;
    DrawThemeBackground(theme, dc, vertical ? PP_BARVERT : PP_BAR, 0, &r, nullptr);
    RECT inside{};
    GetThemeBackgroundContentRect(theme, dc, vertical ? PP_BARVERT : PP_BAR, 0, &r, &inside);
    const long long span = static_cast<long long>(p.high) - p.low;
    const long long done = p.pos - p.low;
    // The span test also keeps the division from hitting zero when low equals high. With 0..100,
    // position 25 and 200 pixels inside the frame, 50 are filled, from the left or from the
    // bottom.
    if (span > 0 && done > 0) {
        RECT fill = inside;
        if (vertical)
            fill.top = inside.bottom - static_cast<int>((inside.bottom - inside.top) * done / span);
        else
            fill.right = inside.left + static_cast<int>((inside.right - inside.left) * done / span);
        DrawThemeBackground(theme, dc, vertical ? PP_FILLVERT : PP_FILL, PBFS_NORMAL, &fill, nullptr);
    }
    CloseThemeData(theme);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Progress* p = AttachOrDetach<Progress>(hwnd, message);
    if (!p)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, *p);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case PBM_SETPOS:
        return SetPos(hwnd, *p, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return SetPos(hwnd, *p, static_cast<long long>(p->pos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return p->pos;
    case PBM_SETSTEP:
        return std::exchange(p->step, static_cast<int>(wParam));
    case PBM_GETSTEP:
        return p->step;
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        const int old = p->pos;
        long long next = static_cast<long long>(p->pos) + p->step;
        // The overshoot is carried over: at 95 of 0..100 a step of 10 gives 105, then 5. Reaching
        // high exactly does not wrap, so a full bar stays visible until the next step.
        if (next > p->high)
            next = p->low + (next - p->high);
        SetPos(hwnd, *p, next);
        return old;
    }
    case PBM_SETRANGE:
        return SetRange(hwnd, *p, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(hwnd, *p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
            *range = PBRANGE{p->low, p->high};
        return wParam ? p->low : p->high;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASSW, ProgressProc, CS_PARENTDC, IDC_ARROW); }

}  // namespace platform::controls
