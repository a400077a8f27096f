// Drawing lines of text for TextOutW, ExtTextOutW and DrawTextW.
#pragma once

#include "platform/gdi/internal/dcstate.h"
#include "platform/gdi/internal/fonts.h"
#include "platform/gdi/platformpainting.h"

#include <functional>
#include <vector>

namespace platform::gdi {

// The resolved font selected in the context (null without fonts).
std::shared_ptr<const ResolvedFont> FontOf(const Dc& dc);

// A line's turn: its escapement (tenths of a degree counterclockwise) about
// the reference point its text was given at.
struct Turn {
    int escapement = 0;
    QPoint pivot;
};

// Draws a line (translated already) with its cell's top-left at (x, y) in
// the text colour; with opaque, the cell's background in the background
// colour; the characters at the indices underlined (prefixes); only inside
// clip when given; turned about the pivot when the turn has an escapement.
void DrawTextLine(Dc& dc, const ResolvedFont& font, int x, int y, const QString& drawn, bool opaque,
                  const QRect* clip = nullptr, const std::vector<int>& underlined = {}, const Turn& turn = {});

}  // namespace platform::gdi
