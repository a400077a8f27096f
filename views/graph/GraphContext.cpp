#include "views/graph/GraphContext.h"

#include <algorithm>
#include <cmath>

#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "foundation/StringTable.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/Renderer.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "services/app/ToolBoxAccess.h"
#include "services/app/ViewValues.h"
#include "views/COrvalenVisWnd.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/MouseZoomPanel.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalAxisPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/StaticHeaderPanel.h"
#include "views/graph/TimeAxisHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"
#include "views/graph/VertScrollBarPanel.h"

namespace vis::graph {

const double GraphContext::kInitialScale = std::ldexp(1.0 + 0x1p-52, -27);

namespace {

using layout::ContainerPanel;
using layout::GripPanel;
using layout::HorzLayout;
using layout::kHorizontal;
using layout::kVertical;
using layout::LayeredLayout;
using layout::VertLayout;

constexpr int kStretch = 0;  // layout priorities
constexpr int kKeep = 1;
constexpr SizeI kContainerSize{100, 100};
constexpr SizeI kNoMinimum{0, 0};
constexpr SizeI kNoMaximum{30000, 30000};

std::shared_ptr<ContainerPanel> MakeContainer(std::shared_ptr<layout::Layout> layout, int priority) {
    return std::make_shared<ContainerPanel>(std::move(layout), priority, kContainerSize, kNoMinimum, kNoMaximum);
}

// n times c := face / 2 + c / 2 from black, channel by channel.
Color BlendedFace(Color face, int times) { return common::renderer::BlendColorTowards(Color(0), face, times); }

Color SystemColor(int index) { return Color::FromColorRef(GetSysColor(index)); }

}  // namespace

GraphContext::GraphContext(CVisGraphNg* window, COrvalenVisWnd* pane, common::renderer::Renderer& renderer,
                           doc::Document* document)
    : ContainerPanel(std::make_shared<VertLayout>(), kStretch, kContainerSize, kNoMinimum, kNoMaximum),
      timeAxisColors{Color(0xF0F0F0), Color(0xFFFFFF), Color(0), Color(0xFFFFFF), Color(0xF0F0F0), Color(0)},
      commands(this),
      aligner(this),
      window(window),
      sender(window),
      document(document),
      m_pane(pane) {
    ReadSystemColors();
    LoadIcons(renderer);
    const common::renderer::FontMetricsI bold =
        renderer.GetFontMetricsI(renderer.GetStockFont(common::renderer::StockFont::Bold));
    metrics.stackLineHeight = bold.height;
    metrics.rowMinHeight = bold.height + 5;
}

GraphContext::~GraphContext() = default;

void GraphContext::ReadSystemColors() {
    const Color windowColor = SystemColor(COLOR_WINDOW);
    const Color face = SystemColor(COLOR_3DFACE);
    const Color highlight = SystemColor(COLOR_HIGHLIGHT);
    highlightColor = highlight;
    backgroundColor = windowColor;
    flagHighlightColor = highlight;
    gripColors = {windowColor, BlendedFace(face, 4), BlendedFace(face, 1), windowColor};
    sampleBarGripColors = {BlendedFace(face, 4), BlendedFace(face, 4), BlendedFace(face, 1), windowColor};
}

void GraphContext::LoadIcons(common::renderer::Renderer& renderer) {
    static constexpr unsigned kCaptionIcons[] = {IDB_OFFSET_NEGATIVE, IDB_OFFSET_POSITIVE, IDB_SIGNAL_LINKED,
                                                 IDB_LINKED_FILE, IDB_LINKED_FILE_HOT};
    static constexpr unsigned kTimeAxisIcons[] = {IDB_TIME_DAY, IDB_TIME_NIGHT};
    HMODULE module = AfxGetResourceHandle();
    for (std::size_t i = 0; i < captionIcons.size(); ++i)
        captionIcons[i].reset(renderer.LoadBitmap(kCaptionIcons[i], L"PNG", module, true));
    for (std::size_t i = 0; i < timeAxisIcons.size(); ++i)
        timeAxisIcons[i].reset(renderer.LoadBitmap(kTimeAxisIcons[i], L"PNG", module, true));
}

void GraphContext::BuildPanels(bool withFlagPanel, std::optional<bool> showSampleBar) {
    staticHeader = std::make_shared<StaticHeaderPanel>(this, kKeep, LoadWString(IDS_TIME_MEASUREMENT), false, false);
    signalHeader = std::make_shared<SignalHeaderPanel>(this, kStretch);
    timeAxisHeader = std::make_shared<TimeAxisHeaderPanel>(this, kKeep);
    axisTopFiller = std::make_shared<EmptyPanel>(this, kKeep);
    signalAxis = std::make_shared<SignalAxisPanel>(this, kStretch);
    axisBottomFiller = std::make_shared<EmptyPanel>(this, kKeep);
    graphTopFiller = std::make_shared<EmptyPanel>(this, kKeep);
    graph = std::make_shared<GraphPanel>(this, kStretch);
    mouseZoom = std::make_shared<MouseZoomPanel>(this, kStretch);
    if (withFlagPanel)
        flagPanel = std::make_shared<FlagPanel>(this, kStretch);
    timeAxis = std::make_shared<TimeAxisPanel>(this, kKeep);
    horzScrollBar = std::make_shared<HorzScrollBarPanel>(this, kKeep, SizeI{0, metrics.horzScrollBarHeight});
    sampleBar = std::make_shared<SampleBarPanel>(this, kKeep);
    vertScrollBar = std::make_shared<VertScrollBarPanel>(this, kKeep, SizeI{metrics.vertScrollBarWidth, 0});
    headerColumn = MakeContainer(std::make_shared<VertLayout>(), kKeep);
    axisColumn = MakeContainer(std::make_shared<VertLayout>(), kKeep);

    auto mainRow = MakeContainer(std::make_shared<HorzLayout>(), kStretch);
    auto rightPart = MakeContainer(std::make_shared<HorzLayout>(), kStretch);
    auto overlay = MakeContainer(std::make_shared<LayeredLayout>(), kStretch);
    auto curveBlock = MakeContainer(std::make_shared<VertLayout>(), kStretch);
    auto curveRow = MakeContainer(std::make_shared<HorzLayout>(), kStretch);
    auto curveColumn = MakeContainer(std::make_shared<VertLayout>(), kStretch);

    const SizeI gripSize{metrics.gripWidth, metrics.gripHeight};
    auto headerGrip = std::make_shared<GripPanel>(kHorizontal, gripSize, gripColors);
    auto axisGrip = std::make_shared<GripPanel>(kHorizontal, gripSize, gripColors);
    sampleBarGrip = std::make_shared<GripPanel>(kHorizontal, gripSize, sampleBarGripColors);

    signalHeader->SetMinSize(metrics.signalHeaderMinWidth, kHorizontal);
    graph->SetMinSize(metrics.graphMinWidth, kHorizontal);

    // The panels live as long as the context, which owns the grips' handlers.
    SignalHeaderPanel* header = signalHeader.get();
    SignalAxisPanel* axis = signalAxis.get();
    SampleBarPanel* bar = sampleBar.get();
    headerGrip->SetDoubleClickHandler([header](PointI point, int flags) { header->FitWidth(point, flags); });
    axisGrip->SetDoubleClickHandler([axis](PointI point, int flags) { axis->FitWidth(point, flags); });
    sampleBarGrip->SetDoubleClickHandler([bar](PointI point, int flags) { bar->FitWidth(point, flags); });
    // A width the user drags is kept from then on.
    axisGrip->SetMovedHandler([this] { m_axisFollowsLabels = false; });
    sampleBarGrip->SetMovedHandler([this] { m_sampleBarFollowsTexts = false; });

    headerColumn->AddPanels({staticHeader, signalHeader, timeAxisHeader});
    axisColumn->AddPanels({axisTopFiller, signalAxis, axisBottomFiller});
    curveColumn->AddPanels({graphTopFiller, graph});
    curveRow->AddPanels({curveColumn, sampleBarGrip, sampleBar, vertScrollBar});
    curveBlock->AddPanels({curveRow, timeAxis});
    if (flagPanel)
        overlay->AddPanels({mouseZoom, flagPanel, curveBlock});
    else
        overlay->AddPanels({mouseZoom, curveBlock});
    rightPart->AddPanels({axisColumn, axisGrip, overlay});
    mainRow->AddPanels({headerColumn, headerGrip, rightPart});
    AddPanels({mainRow, horzScrollBar});

    UpdateChainRows(!withFlagPanel);
    SetHeaderWidth(metrics.headerWidth);
    SetAxisWidth(metrics.axisWidth);
    SetSampleBarWidth(metrics.sampleBarWidth);
    ShowSampleBar(showSampleBar.value_or(IsSampleBarShown()));
}

std::int64_t GraphContext::XToTime(int x) const {
    const RectI& area = graph->GetRect();
    x = std::clamp(x, area.left, std::max(area.left, area.right - 1));
    return horzScrollBar->GetPosition() +
           static_cast<std::int64_t>((x - area.left) / horzScrollBar->GetScale());
}

int GraphContext::TimeToX(std::int64_t time) const {
    const double x = graph->GetRect().left +
                     horzScrollBar->GetScale() * static_cast<double>(time - horzScrollBar->GetPosition()) + 0.5;
    return static_cast<int>(std::clamp(x, -double{kCoordinateLimit}, double{kCoordinateLimit}));
}

bool GraphContext::IsGraphFocused() const { return m_pane != nullptr && ::GetFocus() == m_pane->GetSafeHwnd(); }

bool GraphContext::IsSampleBarShown() { return ViewValues::Instance().valueColumn; }

void GraphContext::OnDocumentChange(LPARAM hint, CObject* data) {
    // Other windows may have deleted the flag panel's hot flag or chain.
    if (flagPanel && (hint == kHintAll || hint == kHintFlags))
        flagPanel->OnFlagsChanged();
    switch (hint) {
    case kHintOpened:
        horzScrollBar->SetPosition(document != nullptr ? document->GetStartTime() : 0);
        horzScrollBar->SetMode(HorzScrollBarPanel::kWholeDocument);
        horzScrollBar->SetScale(kInitialScale);
        FitColumnsWhenOpened();
        return;
    case kHintLinkedFile:
        horzScrollBar->UpdateRange();
        [[fallthrough]];
    case kHintSignalDisplay:
        graph->DiscardCurve(reinterpret_cast<doc::Signal*>(data));
        FitColumnsToTexts(false);
        [[fallthrough]];
    case kHintVisibility:
    case kHintRowLayout:
        vertScrollBar->UpdateRange();
        if (hint != kHintSignalDisplay)
            FitColumnsToTexts(true);
        [[fallthrough]];
    case kHintSignalsMoved:
        Invalidate();
        return;
    case kHintExternal:
    case kHintCurrentSignal:
        if (data != nullptr)
            signalHeader->RevealCurrent();
        else
            signalHeader->Invalidate();
        signalAxis->Invalidate();
        if (flagPanel)
            flagPanel->Invalidate();
        return;
    case kHintFlags:
        UpdateChainRows(false);
        if (flagPanel)
            flagPanel->Invalidate();
        return;
    case kHintTimeRange:
        horzScrollBar->UpdateRange();
        return;
    case kHintDisplaySettings:
        metrics.rowMargin = app::ProgramSettings::Instance()->GetVisSettings().GetCompactGraphView() ? 2 : 5;
        horzScrollBar->SetScale(horzScrollBar->GetScale());
        [[fallthrough]];
    default:
        UpdateChainRows(false);
        Relayout();
        vertScrollBar->UpdateRange();
        graph->DiscardCurves();
        // The first values of a trace opened before its data was read
        // widen the sample bar once; later ones leave it as it is.
        FitColumnsToTexts(hint != kHintAll || !m_sampleBarFittedToValues);
        Invalidate();
        horzScrollBar->UpdateRange();
        return;
    }
}

void GraphContext::NotifyPanels(const void* notifier, LPARAM hint, CObject* argument) {
    if (auto* orvalenDoc = dynamic_cast<COrvalenDoc*>(document))
        orvalenDoc->UpdateAllViews(nullptr, hint, argument);
    RefreshToolBoxes(notifier, hint, argument);
}

void GraphContext::RefreshToolBoxes(const void* notifier, LPARAM hint, CObject* argument) {
    auto* orvalenDoc = dynamic_cast<COrvalenDoc*>(document);
    switch (hint) {
    case kHintSignalDisplay:
    case kHintRowLayout:
        if (m_pane)
            m_pane->UpdatePropertyToolBox(1);
        break;
    case kHintCurrentSignal:
        if (m_pane)
            m_pane->UpdatePropertyToolBox(1);
        NotifyToolBoxes(kMeasureToolBox, m_pane, false);
        COrvalenVisWnd::MirrorSelectionInToolBoxes(orvalenDoc);
        if (reinterpret_cast<std::intptr_t>(argument) == 2 && orvalenDoc != nullptr)
            orvalenDoc->SetCurrentSignal(orvalenDoc->GetCurrentSignal(), m_pane);
        break;
    case kHintFlags:
        NotifyToolBoxes(kFlagsToolBox, notifier, false);
        break;
    case kHintSignalsMoved:
        // The Signals box lists the signals in the document's order.
        NotifyToolBoxes(kSignalsToolBox, notifier, false);
        break;
    default:
        break;
    }
}

void GraphContext::TellBoxesSignalsMoved(const void* sender) { RefreshToolBoxes(sender, kHintSignalsMoved, nullptr); }

bool GraphContext::WriteMetaData(DM::XmlString& writer, bool choices) const {
    writer.OpenElement("VisGraph", true);
    writer.WriteInt64Element("HeaderMargin", headerColumn->GetPreferredSize(kHorizontal));
    // Labels that widen as the values are found are no person's choice.
    writer.WriteInt64Element("InfoMargin", choices && m_axisFollowsLabels ? metrics.axisWidth
                                                                          : axisColumn->GetPreferredSize(kHorizontal));
    // A width nobody chose is stored as the built-in one: the next opening
    // fits the bar to its texts again, at that display's resolution and in
    // that window, where the width fitted here would count as chosen.
    writer.WriteInt64Element("ValueMargin", m_sampleBarFollowsTexts ? metrics.sampleBarWidth
                                                                    : sampleBar->GetPreferredSize(kHorizontal));
    writer.WriteInt64Element("ScrollPos", horzScrollBar->GetPosition());
    return writer.CloseElement(true);
}

bool GraphContext::ReadMetaData(DM::XmlString& reader) {
    if (!reader.FindElement("VisGraph", false, false))
        return true;
    // Each child is required: a missing one counts as the reader's error, and
    // what was read before it stays applied.
    DM::XmlString element = reader.GetElement(true);
    std::int32_t width = 0;
    if (!element.FindElement("HeaderMargin", false, true) || !element.ReadInt32(width))
        return false;
    SetHeaderWidth(width);
    if (!element.FindElement("InfoMargin", false, true) || !element.ReadInt32(width))
        return false;
    SetAxisWidth(width);
    if (!element.FindElement("ValueMargin", false, true) || !element.ReadInt32(width))
        return false;
    SetSampleBarWidth(width);
    ShowSampleBar(IsSampleBarShown());
    Relayout();
    std::int64_t position = 0;
    if (!element.FindElement("ScrollPos", false, true) || !element.ReadInt64(position))
        return false;
    horzScrollBar->CenterOnTime(position, false);
    return true;
}

void GraphContext::FitColumnsWhenOpened() {
    // The built-in widths suit another interface font than this platform's.
    // A column whose width nobody chose (the built-in one, also as a trace
    // stored it when it was opened before, or the one that fitted its texts
    // then) follows its texts; a width the user dragged stays.
    const int axisWidth = axisColumn->GetPreferredSize(kHorizontal);
    m_axisFollowsLabels = axisWidth == metrics.axisWidth || axisWidth == signalAxis->NeededWidth();
    m_sampleBarFollowsTexts = sampleBar->GetPreferredSize(kHorizontal) == metrics.sampleBarWidth;
    FitColumnsToTexts(true);
}

void GraphContext::FitColumnsToTexts(bool withSampleBar) {
    // The curves go on showing the same time span when a column that
    // follows its texts takes room from them or gives it back: a trace
    // zoomed to its data stays whole when its values arrive and widen the
    // sample bar.
    const int before = graph->GetRect().Width();
    const double span = before > 1 ? (before - 1) / horzScrollBar->GetScale() : 0.0;  // ns
    if (m_axisFollowsLabels)
        signalAxis->FitNeededWidth();
    if (withSampleBar && m_sampleBarFollowsTexts) {
        sampleBar->FitDefaultWidth();
        m_sampleBarFittedToValues =
            document != nullptr && std::ranges::any_of(document->GetSignals(), [](const doc::Signal* signal) {
                return signal->GetSampleCount() > 0;
            });
    }
    const int after = graph->GetRect().Width();
    if (after != before && after > 1 && span > 0.0)
        horzScrollBar->SetScale((after - 1) / span);
}

void GraphContext::SetContextFlag(doc::FlagListEntry* flag) {
    if (m_pane)
        m_pane->SetContextFlag(flag);
}

void GraphContext::SetColumnWidth(layout::Panel& column, int width) {
    column.SetPreferredSize(width, kHorizontal);
    column.SetSize(width, kHorizontal);
    Relayout();
}

void GraphContext::SetHeaderWidth(int width) { SetColumnWidth(*headerColumn, width); }

void GraphContext::SetAxisWidth(int width) { SetColumnWidth(*axisColumn, width); }

void GraphContext::SetSampleBarWidth(int width) {
    m_sampleBarFollowsTexts = false;
    m_sampleBarTextWidth = 0;
    SetColumnWidth(*sampleBar, width);
}

void GraphContext::FitSampleBarToTexts(int width) {
    m_sampleBarTextWidth = width;
    SetColumnWidth(*sampleBar, width);
    KeepSampleBarBesideCurves();
}

void GraphContext::SetRect(const RectI& rect) {
    ContainerPanel::SetRect(rect);
    KeepSampleBarBesideCurves();
    // Every panel may have moved: the whole window is painted anew, also
    // where the time bar, painted at once while the panels were arranged,
    // took its old place out of the window's update region.
    Invalidate();
}

// Long values in a large font would leave the curves a strip: a width
// nobody chose takes at most half the room the bar shares with them.
void GraphContext::KeepSampleBarBesideCurves() {
    if (!m_sampleBarFollowsTexts || m_sampleBarTextWidth <= 0 || !IsSampleBarShown())
        return;
    const int shared = graph->GetRect().Width() + sampleBar->GetRect().Width();
    const int width = shared > 0 ? std::min(m_sampleBarTextWidth, shared / 2) : m_sampleBarTextWidth;
    if (width != sampleBar->GetPreferredSize(kHorizontal))
        SetColumnWidth(*sampleBar, width);
}

void GraphContext::SetRowHeight(layout::Panel& first, layout::Panel& second, layout::Panel& third, int height) {
    first.SetFixedSize(height, kVertical);
    second.SetFixedSize(height, kVertical);
    third.SetFixedSize(height, kVertical);
    Relayout();
}

void GraphContext::SetTimeAxisHeight(int height) {
    SetRowHeight(*timeAxisHeader, *axisBottomFiller, *timeAxis, height);
}

void GraphContext::UpdateChainRows(bool hide) {
    const int height =
        hide || document == nullptr ? 0 : document->GetFlagList().GetChainCount() * metrics.chainLaneHeight;
    SetRowHeight(*staticHeader, *axisTopFiller, *graphTopFiller, height);
}

void GraphContext::ShowSampleBar(bool show) {
    if (show) {
        sampleBarGrip->SetFixedSize(metrics.gripWidth, kHorizontal);
        sampleBar->SetMinSize(0, kHorizontal);
        sampleBar->SetMaxSize(30000, kHorizontal);
        const int width = sampleBar->GetPreferredSize(kHorizontal);
        sampleBar->SetPreferredSize(width, kHorizontal);
        sampleBar->SetSize(width, kHorizontal);
    } else {
        sampleBarGrip->SetFixedSize(0, kHorizontal);
        sampleBar->SetFixedSize(0, kHorizontal);
    }
    Relayout();
    ViewValues::Instance().valueColumn = show;
}

void GraphContext::Relayout() {
    ContainerPanel::Relayout();
    Invalidate();
    RequestHoverUpdate();
}

void GraphContext::InvalidateTimeView() {
    // The mouse zoom lies over the whole curve block, as the flag strip does.
    if (!mouseZoom || !horzScrollBar) {
        Invalidate();
        return;
    }
    mouseZoom->Invalidate();
    // The time bar spans the window under the header columns too: painted
    // at once on the window, it keeps the next paint to the curve block.
    if (common::renderer::Renderer* renderer = horzScrollBar->CreateRenderer()) {
        const RectI bar = horzScrollBar->GetRect();
        renderer->IntersectClip(bar);
        horzScrollBar->Paint(*renderer, bar);
        horzScrollBar->ReleaseRenderer(renderer);
        // What the bar asked for when its position or range moved is done:
        // left in the window's update region, it would widen the next paint
        // to the whole window.
        if (m_pane != nullptr && m_pane->GetSafeHwnd() != nullptr) {
            const RECT painted{bar.left, bar.top, bar.right, bar.bottom};
            ::ValidateRect(m_pane->GetSafeHwnd(), &painted);
        }
    } else {
        horzScrollBar->Invalidate();
    }
}

LRESULT GraphContext::SendCommand(int id) {
    if (m_pane == nullptr || m_pane->GetSafeHwnd() == nullptr)
        return 0;
    return m_pane->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
}

}  // namespace vis::graph
