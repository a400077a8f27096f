/*
 * Text calls borrow the device context of the GDI+ graphics, attach it to the CDC that the
 * embedded text renderer draws on, run one operation and hand the context back. The text renderer
 * gets that CDC's address once, in the constructor, so attaching is enough to retarget it. Between
 * calls the CDC is empty and GDI+ can draw again.
 */
#include "foundation/renderer/GdiHybridRenderer.h"

#include "foundation/renderer/GdiPlusLentDc.h"

namespace common::renderer {

GdiHybridRenderer::GdiHybridRenderer(CDC* dc) : GdiPlusRenderer(dc) { m_textRenderer.m_dc = &m_textDc; }

GdiHybridRenderer::~GdiHybridRenderer() = default;

template <typename Operation>
auto GdiHybridRenderer::WithGdi(Operation operation) {
    GdiPlusLentDc lent(GetGraphics(), GdiPlusLentDc::Clip::Apply);
    m_textDc.Attach(lent.Get());
    // Detaches after the operation but before lent, declared earlier, releases the context: the
    // CDC must not delete a context that the graphics owns.
    struct Detach {
        CDC& dc;
        ~Detach() { dc.Detach(); }
    } detach{m_textDc};
    return operation(m_textRenderer);
}

Font* GdiHybridRenderer::GetStockFont(StockFont font) {
    return WithGdi([&](GdiRenderer& text) { return text.GetStockFont(font); });
}

Font* GdiHybridRenderer::CreateFont(float height) {
    return WithGdi([&](GdiRenderer& text) { return text.CreateFont(height); });
}

void GdiHybridRenderer::DrawText(const RectF& rect, const wchar_t* text, TextAlign align, Font* font, Color color,
                                 VAlign valign) {
    WithGdi([&](GdiRenderer& gdi) { gdi.DrawText(rect, text, align, font, color, valign); });
}

void GdiHybridRenderer::DrawTextAt(float x, float y, const wchar_t* text, Font* font, Color color) {
    WithGdi([&](GdiRenderer& gdi) { gdi.DrawTextAt(x, y, text, font, color); });
}

SizeF GdiHybridRenderer::GetTextExtent(const wchar_t* text, Font* font) {
    return WithGdi([&](GdiRenderer& gdi) { return gdi.GetTextExtent(text, font); });
}

FontMetrics GdiHybridRenderer::GetFontMetrics(Font* font) {
    return WithGdi([&](GdiRenderer& gdi) { return gdi.GetFontMetrics(font); });
}

}  // namespace common::renderer
