/*
 * Paints a fixed curve into an in-memory image and counts the coloured pixels; constructor, draws
 * and counts share that one image and point list.
 */
#include "platform/bench/QPainterPolyline.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace platform::bench {

struct QPainterPolyline::State {
    QImage image;
    QPolygonF curve;
};

QPainterPolyline::QPainterPolyline(int width, int height, const float* xy, std::size_t count)
    : m_state(std::make_unique<State>()) {
    m_state->image = QImage(width, height, QImage::Format_RGB32);
    m_state->image.fill(Qt::white);
    m_state->curve.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        m_state->curve << QPointF(xy[2 * i], xy[2 * i + 1]);
}

QPainterPolyline::~QPainterPolyline() = default;

// Nothing clears the image between calls, so a later draw paints over the earlier one and the
// count covers them together.
void QPainterPolyline::Draw(bool antialiased) {
    QPainter painter(&m_state->image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1));
    painter.drawPolyline(m_state->curve);
}

std::size_t QPainterPolyline::CountInk() const {
    std::size_t ink = 0;
    const QImage& image = m_state->image;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The mask drops the top byte: 0xFFFFFFFF becomes 0xFFFFFF and adds 0, while 0xFF2060C0
        // becomes 0x2060C0 and adds 1.
        for (int x = 0; x < image.width(); ++x)
            ink += (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return ink;
}

}  // namespace platform::bench
