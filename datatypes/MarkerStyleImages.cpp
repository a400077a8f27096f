/*
 * Draws the pictures of the marker styles, as words for the default and the empty choice and as
 * shapes for the rest, into one list shared by the whole program. GetMarkerStyleImages chooses
 * between the two drawing helpers for each style, and both draw through StyleImageList.
 * FreeMarkerBitmapCaches also empties the separate line-style list, so one call covers both.
 */
#include "datatypes/MarkerStyleImages.h"

#include "datatypes/CMarkerPainter.h"
#include "datatypes/LineStyleImages.h"
#include "datatypes/StyleImageList.h"
#include "platform/mfc/afx.h"
#include "resources/resource.h"

using common::renderer::Color;
using common::renderer::Renderer;

namespace {

constexpr int kMarkerStyleCount = 12;  // 0 default, 1 to 10 shapes, 11 no marker
constexpr int kTextImageWidthInHeights = 10;
constexpr Color kMarkerFillColor(0xC0C0C0);  // silver: shows the inside of styles 6 and 9

// Never destroyed: it lives until FreeMarkerBitmapCaches at program exit.
StyleImageList& MarkerImages() {
    static StyleImageList* const list = new StyleImageList;
    return *list;
}

// About three fifths of the row, made odd so that the marker has a middle
// pixel.
float MarkerSizeFor(int height) { return static_cast<float>(((height * 3 / 5) & ~1) + 1); }

Gdiplus::GpBitmap* DrawTextImage(int height, UINT textId, Color textColor, Color background) {
    CString text;
    text.LoadString(textId);
    return StyleImageList::DrawImage(kTextImageWidthInHeights * height, height, background, [&](Renderer& renderer) {
        renderer.DrawTextAt(0, -1, text.GetString(), renderer.GetStockFont(common::renderer::StockFont::Normal),
                            textColor);
    });
}

Gdiplus::GpBitmap* DrawMarkerImage(int height, std::int32_t style, Color markerColor, Color background) {
    return StyleImageList::DrawImage(height, height, background, [&](Renderer& renderer) {
        // The size depends on the row alone: height 16 gives 48 / 5 = 9, cut to 8, plus 1 = 9;
        // height 17 gives 10, plus 1 = 11.
        const CMarkerPainter painter(&renderer, markerColor, kMarkerFillColor, style, MarkerSizeFor(height));
        const float middle = static_cast<float>(height / 2);
        painter.Draw(&renderer, middle, middle);
    });
}

}  // namespace

const std::vector<Gdiplus::GpBitmap*>* GetMarkerStyleImages(int height, COLORREF markerColor,
                                                            COLORREF backgroundColor) {
    const Color marker = Color::FromColorRef(markerColor);
    const Color background = Color::FromColorRef(backgroundColor);
    return MarkerImages().Get([&](StyleImageList::Images& images) {
        // The list position is the style number, so each pass has to append exactly one image,
        // whichever branch it takes.
        for (std::int32_t style = 0; style < kMarkerStyleCount; ++style) {
            if (style == CMarkerPainter::kDefaultStyle)
                images.push_back(DrawTextImage(height, IDS_MARKER_DEFAULT, marker, background));
            else if (style == CMarkerPainter::kNoMarkerStyle)
                images.push_back(DrawTextImage(height, IDS_MARKER_NONE, marker, background));
            else
                images.push_back(DrawMarkerImage(height, style, marker, background));
        }
    });
}

void FreeMarkerBitmapCaches() {
    // GDI+ objects have to be deleted before GDI+ is shut down, so this must run ahead of
    // GdiplusShutdown.
    MarkerImages().Free();
    FreeLineStyleImages();
}
