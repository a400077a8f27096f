#include "foundation/gui/FitTextToDCWidth.h"

#include "foundation/renderer/FitTextToWidth.h"
#include "foundation/renderer/GdiRenderer.h"

int FitWStringToDCWidth(std::wstring& text, CDC* dc, int maxWidth, bool pathMode, bool cutAtStart) {
    // The renderer puts the context's pen, brush and font back when it goes,
    // also when an exception passes.
    common::renderer::GdiRenderer renderer(dc);
    return common::renderer::FitTextToWidth(text, &renderer, nullptr, maxWidth, pathMode, cutAtStart);
}

int FitTextToDCWidth(CString& text, CDC* dc, int maxWidth, bool pathMode, bool cutAtStart) {
    std::wstring shortened(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
    int width = FitWStringToDCWidth(shortened, dc, maxWidth, pathMode, cutAtStart);
    text = shortened.c_str();
    return width;
}
