// msimg32's GradientFill, for rectangles.
#include "platform/gdi/blit.h"
#include "platform/gdi/internal/dcstate.h"

using namespace platform::gdi;

namespace {

// The 16-bit channel i / n of the way from a to b, as 8 bits.
int Step(COLOR16 a, COLOR16 b, int i, int n) {
    // Widened because a 16-bit difference times a pixel index can overflow int. From 0 to 0xFF00
    // with i = 50 and n = 100 the value is 32640, which gives 127. Callers keep n above 0.
    const long long value = a + (static_cast<long long>(b) - a) * i / n;
    return static_cast<int>(value >> 8);
}

}  // namespace

BOOL GradientFill(HDC hdc, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) {
    Dc dc(hdc);
    if (!dc || !pVertex || !pMesh || (ulMode != GRADIENT_FILL_RECT_H && ulMode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(pMesh);
    for (ULONG m = 0; m < nMesh; ++m) {
        // Indices are checked as each rectangle is reached, so a bad one returns FALSE with the
        // earlier rectangles already drawn.
        if (rects[m].UpperLeft >= nVertex || rects[m].LowerRight >= nVertex)
            return FALSE;
        // Pointers, so that the swap below reorders the ends without touching the caller's
        // vertices.
        const TRIVERTEX* from = &pVertex[rects[m].UpperLeft];
        const TRIVERTEX* to = &pVertex[rects[m].LowerRight];
        const bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
        // The colours run from the vertex with the smaller coordinate.
        if ((horizontal ? from->x > to->x : from->y > to->y))
            std::swap(from, to);
        // The swap orders only the axis of the gradient, so the other may still run backwards.
        // QRect includes its second corner, hence the - 1: from 10 to 20 covers 10 to 19.
        const QRect area = QRect(QPoint(std::min(from->x, to->x), std::min(from->y, to->y)),
                                 QPoint(std::max(from->x, to->x) - 1, std::max(from->y, to->y) - 1));
        if (area.isEmpty())
            continue;
        QPainter& painter = dc.Painter();
        const int n = horizontal ? area.width() : area.height();
        // One strip per column or row. i stops at n - 1, so the last strip falls just short of the
        // end colour.
        for (int i = 0; i < n; ++i) {
            QColor colour(Step(from->Red, to->Red, i, n), Step(from->Green, to->Green, i, n),
                          Step(from->Blue, to->Blue, i, n));
            QRect line = horizontal ? QRect(area.left() + i, area.top(), 1, area.height())
                                    : QRect(area.left(), area.top() + i, area.width(), 1);
            painter.fillRect(line, colour);
        }
        dc.Drawn(area);
    }
    return TRUE;
}
