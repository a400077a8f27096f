/*
 * Paints the time axis for the scroll bar's position and scale, adds a range bar unless the scroll
 * bar is in whole-document mode, and feeds the painted height back to the context. The tick steps
 * are a by-product of painting, so the getters report what the last completed paint chose.
 * Everything the panel draws is read from the shared context at paint time.
 */
#include "views/graph/TimeAxisPanel.h"

#include "document/Document.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphDrawing.h"
#include "views/graph/GraphMenus.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/PanelBackground.h"

namespace vis::graph {

namespace {
// The last three colours of the time-axis colours belong to the range bar.
constexpr std::size_t kRangeBarColors = 3;
}  // namespace

TimeAxisPanel::TimeAxisPanel(GraphContext* context, int priority)
    : Panel("TimeAxisPanel", priority, {100, 100}, {0, 0}, {30000, 30000}), m_context(context) {
    // A fixed height, which the context changes later.
    SetMinSize(GetSize(layout::kVertical), layout::kVertical);
    SetMaxSize(GetSize(layout::kVertical), layout::kVertical);
}

TimeAxisPanel::~TimeAxisPanel() = default;

void TimeAxisPanel::Paint(common::renderer::Renderer& renderer, const layout::RectI&) {
    FillBackground(renderer, *m_context, m_rect);
    const HorzScrollBarPanel* bar = m_context->horzScrollBar.get();
    // Without a document or scroll bar only the background is painted, and the stored steps keep
    // their previous values.
    if (m_context->document == nullptr || bar == nullptr)
        return;
    Bitmap* icons[2] = {m_context->timeAxisIcons[kDayIcon].get(), m_context->timeAxisIcons[kNightIcon].get()};
    // The flags' tags lie over the date row; the dates keep clear of them.
    const CoveredSpans tags = m_context->flagPanel ? m_context->flagPanel->TagSpans() : CoveredSpans{};
    const TimeAxisResult axis = PaintTimeAxis(&renderer, m_rect, m_context->timeAxisColors.data(), icons,
                                              *m_context->document, bar->GetPosition(), bar->GetScale(), tags);
    m_minorStep = axis.minorStep;
    m_majorStep = axis.majorStep;
    int height = axis.height;
    if (bar->GetMode() != HorzScrollBarPanel::kWholeDocument)
        height += PaintRangeBar(renderer, m_rect.top + axis.height);
    // Asking only on a difference lets painting settle: an axis of 30 and a range bar of 12 in a
    // 30-pixel row ask for 42, and a 42-pixel row then asks for nothing.
    if (height != m_rect.Height())
        m_context->SetTimeAxisHeight(height);
}

// Dereferences the scroll bar and the document unchecked, so it may run only after Paint's early
// return has ruled out null.
int TimeAxisPanel::PaintRangeBar(common::renderer::Renderer& renderer, int top) {
    const HorzScrollBarPanel& bar = *m_context->horzScrollBar;
    const doc::Document& document = *m_context->document;
    const int height = m_context->metrics.rangeBarHeight;
    const auto [minimum, maximum] = bar.GetRange();
    // Three nested spans go in: the document's times, the scroll range, and the visible page. A
    // position of 500 with a page of 200 gives 500 to 700 for the last.
    DrawPositionBar(&renderer, {m_rect.left, top, m_rect.right, top + height},
                    m_context->timeAxisColors.data() + kRangeBarColors,
                    {document.GetStartTime(), document.GetEndTime()}, {minimum, maximum},
                    {bar.GetPosition(), bar.GetPosition() + bar.GetPage()});
    return height;
}

bool TimeAxisPanel::OnRButtonUp(layout::PointI point, int) {
    ShowGraphPopup(*m_context, kTimelinePopup, point, PopupOwner::kGraphWindow);
    return true;
}

}  // namespace vis::graph
