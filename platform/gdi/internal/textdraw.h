// Drawing lines of text for TextOutW, ExtTextOutW and DrawTextW.
#pragma once

#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/internal/fonts.h"

#include <functional>
#include <vector>

namespace platform::gdi {

// The resolved font selected in the context (null without fonts).
std::shared_ptr<const ResolvedFont> FontOf(const Dc& dc);
QString ToQString(LPCWSTR text, int count);

// Draws a line (translated already) with its cell's top-left at (x, y) in
// the text colour; with opaque, the cell's background in the background
// colour; the characters at the indices underlined (prefixes); only inside
// clip when given.
void DrawTextLine(Dc& dc, const ResolvedFont& font, int x, int y, const QString& drawn, bool opaque,
                  const QRect* clip = nullptr, const std::vector<int>& underlined = {});

// Breaks a paragraph at spaces into lines no wider than width by measure;
// a word wider than that stays whole on its own line.
std::vector<QString> BreakAtSpaces(const QString& paragraph, qreal width,
                                   const std::function<qreal(const QString&)>& measure);

}  // namespace platform::gdi
