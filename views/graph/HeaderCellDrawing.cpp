// The header cell of a signal row and the busy spinner that it shows while a
// linked file is fetched.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "foundation/renderer/RoundCornerFilter.h"
#include "foundation/renderer/ShadeFilters.h"
#include "platform/win32/windows.h"
#include "services/app/NameShortening.h"
#include "views/graph/GraphDrawing.h"
#include "views/util/BorderPixelFilter.h"

namespace vis::graph {

namespace {

using common::renderer::Font;
using common::renderer::PenStyle;
using common::renderer::StockFont;

// Cells lower than this show one line in the smaller font.
constexpr int kSmallCellHeight = 20;
constexpr int kDotStep = 5;  // every fifth border pixel is a dot of the dotted border

// Half-open test: the right and bottom edges lie outside, so a point on the shared edge of two
// adjoining rectangles belongs to one of them.
bool Contains(const RectI& rect, common::renderer::PointI point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

RectI Shrunk(const RectI& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Draws the file-state icon (or the spinner) and returns the new text right.
int DrawFileState(Renderer* renderer, const RectI& rect, const RectI& inner, const Color* colors,
                  Bitmap* const* icons, int flags, CellHover& hover, int textRight) {
    // icons[3] is the plain icon and icons[4] the highlighted one. Without the plain icon nothing
    // is drawn and the text keeps its room; the highlighted one may be missing, which the branches
    // below allow for.
    Bitmap* icon = icons[3];
    Bitmap* highlighted = icons[4];
    if (icon == nullptr)
        return textRight;
    // The icon's left edge becomes the new right limit of the text. With a cell ending at 200 and
    // an icon 16 wide this is 178, unless an earlier icon already pushed the limit further left.
    textRight = std::min(rect.right - icon->GetWidth() - 6, textRight);
    const int x = textRight;
    const int y = inner.top + 6;
    // A reference into the caller's state: the drawing itself switches between shown and hot
    // below, while busy and pressed stay as the caller set them.
    std::int32_t& state = *hover.fileState;
    if (state == kFileStateBusy) {
        // The spinner takes the icon's place and size, so the text does not jump when the state
        // changes.
        DrawBusySpinner(renderer, x, y, icon->GetWidth(), icon->GetHeight(), colors[5]);
    } else if (state == kFileStatePressed) {
        // The pressed look is the highlighted icon moved one pixel right and down.
        if (highlighted != nullptr)
            renderer->DrawBitmap(x + 1, y + 1, highlighted);
    } else if ((state == kFileStateShown || state == kFileStateHot) && (flags & kCellTextAtTop) == 0) {
        // With kCellTextAtTop this branch is skipped: the icon stays away, yet its room is still
        // taken from the text.
        const RectI area{x, y, x + icon->GetWidth(), y + icon->GetHeight()};
        const bool hot = Contains(area, hover.mouse) && highlighted != nullptr;
        renderer->DrawBitmap(x, y, hot ? highlighted : icon);
        state = hot ? kFileStateHot : kFileStateShown;
    }
    return textRight;
}

}  // namespace

// Works from the right edge inwards: each icon lowers textRight, and the text is then shortened to
// what remains, so the icons must come before the text. The border filter comes last because it
// works over the finished cell. neededWidth is raised but not lowered, so one variable can gather
// the widest need over several cells.
void DrawHeaderCell(Renderer* renderer, const RectI& rect, const Settings::TextAndRule& first,
                    const Settings::TextAndRule& second, CellMargins margins, const Color* colors,
                    Bitmap* const* icons, int flags, int* neededWidth, CellHover* hover) {
    // Returns before neededWidth is touched, so a collapsed cell adds nothing to the width asked
    // for.
    if (rect.Width() < 2 || rect.Height() <= 0)
        return;
    const bool small = rect.Height() < kSmallCellHeight;
    Font* firstFont = renderer->GetStockFont(small ? StockFont::Smaller : StockFont::Bold);
    Font* secondFont = renderer->GetStockFont(StockFont::Normal);

    const RectI inner = Shrunk(rect, 2);
    renderer->FillGradientRect(inner, 0, false, colors[0], colors[1]);
    std::unique_ptr<common::renderer::Pen> frame(renderer->CreatePen(colors[2], PenStyle::Solid, 1));
    renderer->DrawRoundRect(rect, 2.5f, frame.get());
    // The inner outline is inset by one pixel and its radius is one less, which keeps both corners
    // concentric.
    renderer->DrawRoundRect(Shrunk(rect, 1), 1.5f, frame.get());

    int textRight = inner.right;
    static Bitmap* const kNoIcons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    if (icons == nullptr)
        icons = kNoIcons;
    // If both flags are set, the first icon wins.
    Bitmap* status = (flags & kCellIcon0) ? icons[0] : (flags & kCellIcon1) ? icons[1] : nullptr;
    if (status != nullptr) {
        textRight = std::min(rect.right - status->GetWidth() - 6, textRight);
        renderer->DrawBitmap(textRight, inner.top + (inner.Height() - status->GetHeight()) / 2, status);
    }
    // Unlike the other icons, this one sits flush in the bottom right corner without the gap of 6
    // pixels.
    if ((flags & kCellCornerIcon) && icons[2] != nullptr) {
        Bitmap* corner = icons[2];
        textRight = std::min(rect.right - corner->GetWidth(), textRight);
        renderer->DrawBitmap(rect.right - corner->GetWidth(), rect.bottom - corner->GetHeight(), corner);
    }
    if (hover != nullptr && hover->fileState != nullptr && *hover->fileState != kFileStateNone)
        textRight = DrawFileState(renderer, rect, inner, colors, icons, flags, *hover, textRight);

    const int fh = renderer->GetFontMetricsI(firstFont).height;
    bool twoLines = false;
    int offset = 0;
    if (!small) {
        // Two lines need twice the first font's height plus 2. With a height of 13 the inner area
        // must be 28 high, and from 30 on the text starts 2 pixels down instead of 1.
        twoLines = inner.Height() >= 2 * fh + 2;
        offset = inner.Height() >= 2 * fh + 4 ? 2 : 1;
    }

    // One line shows the first text, or the second where there is no first
    // (a signal without a symbol, say) rather than nothing.
    const Settings::TextAndRule& top = twoLines || !first.text.empty() ? first : second;
    if (neededWidth != nullptr) {
        // Measures the text before it is cut to the room, but after its shortening rule. A text of
        // 80, margins of 4 and 4 and a textRight of 178 in a cell ending at 200 ask for 80 + 8 +
        // 22 = 110.
        const std::wstring whole = ApplyNameShortening(top.text, top.rule);
        const int textWidth = renderer->GetTextExtentI(whole.c_str(), firstFont).width;
        *neededWidth = std::max(*neededWidth, textWidth + rect.right + margins.left + margins.right - textRight);
    }

    const int room = textRight - margins.right - inner.left;
    const std::wstring firstText = ShortenSignalNameW(top.text, renderer, firstFont, room, top.rule);
    const int textLeft = inner.left + margins.left;
    if (!twoLines) {
        // A single line is centred: an inner height of 24 and a font height of 13 give an offset
        // of 5. With kCellTextAtTop the offset chosen above stays, which is 0 in a small cell.
        if ((flags & kCellTextAtTop) == 0)
            offset = (inner.Height() - fh) / 2;
        renderer->DrawTextAt(textLeft, inner.top + offset, firstText.c_str(), firstFont, colors[3]);
    } else {
        const std::wstring secondText = ShortenSignalNameW(second.text, renderer, secondFont, room, second.rule);
        renderer->DrawTextAt(textLeft, inner.top + offset, firstText.c_str(), firstFont, colors[3]);
        renderer->DrawTextAt(textLeft, inner.top + offset + fh, secondText.c_str(), secondFont, colors[4]);
    }

    util::BorderPixelFilter border((flags & kCellDottedBorder) ? kDotStep : 0);
    renderer->ApplyFilter(rect, &border, Color(0));
}

// Draws eight dots on a circle, 45 degrees apart, whose opacity rises around the circle. Nothing
// is stored between calls: the tick count alone sets the position, so the caller has to keep
// repainting for it to turn.
void DrawBusySpinner(Renderer* renderer, int x, int y, int width, int height, Color color) {
    const int d = std::min(width, height);
    // A size of 16 gives dots of 3 on a radius of 6. Below 5 pixels the dot would be empty, hence
    // the return.
    const int dot = d / 5;
    if (dot <= 0)
        return;
    const int radius = (d - dot) / 2;
    const int cx = width / 2;
    const int cy = height / 2;
    // One degree every 5 ms: repainting turns the pattern.
    const int phase = -static_cast<int>(GetTickCount() / 5);
    for (int angle = 0; angle < 360; angle += 45) {
        const double radians = angle * std::numbers::pi / 180.0;
        // phase is zero or negative; the unsigned cast wraps a negative sum, so the remainder lies
        // in 0 to 359 and alpha stays below 1. A full turn takes 360 * 5 ms = 1.8 s.
        const float alpha = static_cast<float>(static_cast<unsigned>(angle + phase) % 360u) / 360.0f;
        common::renderer::ShadeAlphaFilter shade(color, alpha);
        // The round filter wraps the shade filter, so the square passed to ApplyFilter comes out
        // as a disc.
        common::renderer::RoundCornerFilter round((dot + 1) / 2, &shade);
        const int left = x + static_cast<int>(std::lround(cx + std::cos(radians) * radius)) - dot / 2;
        const int top = y + static_cast<int>(std::lround(cy + std::sin(radians) * radius)) - dot / 2;
        renderer->ApplyFilter(left, top, dot, dot, &round, Color(0));
    }
}

}  // namespace vis::graph
