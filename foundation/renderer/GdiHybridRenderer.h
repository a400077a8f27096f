// GdiHybridRenderer is the renderer of all painting in the graph view: shapes,
// bitmaps, gradients and filters go through GDI+ (antialiased), fonts and text
// through GDI, so that interface text looks like the rest of the user
// interface while curves and shapes are smooth. Pens, brushes, bitmaps,
// polylines and segments are the GDI+ back-end's; fonts are GDI fonts.
//
// For each text call the graphics' device context is lent to an embedded
// GdiRenderer, with the GDI+ clip selected into it, and given back afterwards.
#pragma once

#include "foundation/renderer/GdiPlusRenderer.h"
#include "foundation/renderer/GdiRenderer.h"
#include "platform/afxwin/afxwin.h"

namespace common::renderer {

class GdiHybridRenderer : public GdiPlusRenderer {
public:
    // Draws on the device context (not owned).
    explicit GdiHybridRenderer(CDC* dc);
    ~GdiHybridRenderer() override;

    // GDI: Normal and Bold are the shared interface fonts, Small 95 %, Smaller
    // 75 %.
    Font* GetStockFont(StockFont font) override;
    Font* CreateFont(float height) override;
    void DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                  VAlign valign) override;
    void DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) override;
    // A null font measures with the device context's current font.
    SizeF GetTextExtent(const wchar_t* text, Font* font) override;
    FontMetrics GetFontMetrics(Font* font) override;

    using GdiPlusRenderer::DrawText;
    using GdiPlusRenderer::DrawTextAt;

private:
    // Runs one text operation of the text renderer on the lent device context.
    template <typename Operation>
    auto WithGdi(Operation operation);

    // Declared before the text renderer, which is destroyed first.
    CDC m_textDc;
    GdiRenderer m_textRenderer;
};

}  // namespace common::renderer
