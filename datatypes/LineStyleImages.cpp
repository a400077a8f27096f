/*
 * Draws one sample picture per pen style and keeps the set in a single list shared by the whole
 * program. GetLineStyleImages passes that list a callback holding the size and both colours, which
 * fills it; FreeLineStyleImages empties it through the same accessor.
 */
#include "datatypes/LineStyleImages.h"

#include <memory>

#include "datatypes/StyleImageList.h"

using common::renderer::Color;
using common::renderer::PenStyle;

namespace {

constexpr int kPenStyleCount = 5;  // None, Solid, Dash, Dot, DashDot
constexpr float kLineWidth = 2.0f;
constexpr float kLineLeft = 2.0f;  // pixels left free before the line starts

// Never destroyed: it lives until FreeMarkerBitmapCaches at program exit.
StyleImageList& LineImages() {
    static StyleImageList* const list = new StyleImageList;
    return *list;
}

}  // namespace

const std::vector<Gdiplus::GpBitmap*>* GetLineStyleImages(int width, int height, COLORREF lineColor,
                                                          COLORREF backgroundColor) {
    const Color line = Color::FromColorRef(lineColor);
    const Color background = Color::FromColorRef(backgroundColor);
    return LineImages().Get([&](StyleImageList::Images& images) {
        // The integer division comes first, so y lands on a pixel centre: heights 16 and 17 both
        // give 8.5.
        const float y = static_cast<float>(height / 2) + 0.5f;
        // The counter is both pen style and list position, so the order of appending matters.
        for (int style = 0; style < kPenStyleCount; ++style)
            images.push_back(StyleImageList::DrawImage(width, height, background, [&](auto& renderer) {
                std::unique_ptr<common::renderer::Pen> pen(
                    renderer.CreatePen(line, static_cast<PenStyle>(style), kLineWidth));
                renderer.DrawLine(kLineLeft, y, static_cast<float>(width), y, pen.get());
            }));
    });
}

void FreeLineStyleImages() { LineImages().Free(); }
