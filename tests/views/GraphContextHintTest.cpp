// Document changes fanned out by the graph context: one row per hint of what
// follows it (the time bar's range, the row bar's page, the chain lanes) and
// which panels it repaints, so that a hint that falls through to the next
// shows the steps of both. The "VisGraph" record of the widths and the scroll
// position.
//
// The rows of one panel's own reactions belong to the block of that panel:
// a block is added below the others when the panel takes its full form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/Flag.h"
#include "foundation/XmlString.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "tests/views/CurvePanelSupport.h"
#include "tests/views/GraphContextSupport.h"
#include "tests/views/SignalPanelsSupport.h"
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

namespace views_test {
namespace {

using vis::graph::HorzScrollBarPanel;
using vis::layout::kHorizontal;
using vis::layout::kVertical;

using Names = std::set<std::string>;

struct HintCase {
    LPARAM hint;
    std::uintptr_t data;  // the object the document passes
    bool timeRangeFollows;  // the time bar's range takes the new document end
    bool rowBarFollows;     // the row bar's page takes the new row margin
    bool chainLanesFollow;  // the top row takes the new chain count
    Names repainted;        // panels asked to repaint
    // Further checks of a block, and what it changes before the hint.
    std::function<void(GraphContextTest&)> check = {};
    std::function<void(GraphContextTest&)> prepare = {};
};

class GraphHints : public GraphContextTest {
public:
    // The context's panels by name, for the repaint records.
    std::string NameOf(const Panel* panel) const {
        const std::map<const Panel*, std::string> names = {
            {context.get(), "context"},
            {context->staticHeader.get(), "staticHeader"},
            {context->signalHeader.get(), "signalHeader"},
            {context->timeAxisHeader.get(), "timeAxisHeader"},
            {context->signalAxis.get(), "signalAxis"},
            {context->graph.get(), "graph"},
            {context->sampleBar.get(), "sampleBar"},
            {context->timeAxis.get(), "timeAxis"},
            {context->vertScrollBar.get(), "vertScrollBar"},
            {context->horzScrollBar.get(), "horzScrollBar"},
            {context->mouseZoom.get(), "mouseZoom"},
            {context->flagPanel.get(), "flagPanel"},
        };
        const auto found = names.find(panel);
        return found != names.end() ? found->second : "other";
    }

    // Changes what the hints may pick up: the document ends an hour later,
    // the rows have a margin of 7 and one chain lane is needed.
    void Disturb() {
        document.SetEndTime(document.GetEndTime() + kHour);
        context->metrics.rowMargin = 7;
        doc::FlagList& flags = document.GetFlagList();
        for (std::int64_t t : {1, 2}) {
            auto* flag = new doc::Flag(L"f", kDocumentStart + t * kSecond, 0x00FF00, doc::FlagKind::Flag, true, L"");
            ASSERT_TRUE(flags.Add(flag));
            flag->SetSelected(true);
        }
        ASSERT_NE(flags.CreateChainDimensioning(), nullptr);
        ASSERT_EQ(flags.GetChainCount(), 1);
        owner.invalidated.clear();
    }

    bool TimeRangeFollows() const {
        const HorzScrollBarPanel& bar = *context->horzScrollBar;
        return bar.GetRange().second == document.GetEndTime() + bar.GetNanosecondsPerPixel();
    }
    bool RowBarFollows() const {
        return context->vertScrollBar->GetPage() ==
               context->signalHeader->GetRect().Height() - 2 * context->metrics.rowMargin;
    }
    bool ChainLanesFollow() const {
        return context->graphTopFiller->GetSize(kVertical) == context->metrics.chainLaneHeight;
    }
    Names Repainted() const {
        Names names;
        for (const Panel* panel : owner.invalidated)
            names.insert(NameOf(panel));
        return names;
    }
};

// The sample bar follows its texts until the user drags its grip: the hints
// that fit the columns to their texts have it measure them again. A time bar
// whose range changed repaints what shows times (the mouse zoom lies over
// the curve block) and itself.
const Names kEverything = {"context", "graph", "sampleBar", "mouseZoom", "horzScrollBar"};

// A point flag "hot" ten seconds in, under the mouse: the flag strip's hot flag.
doc::Flag* HoverFlag(GraphContextTest& t) {
    auto* flag = new doc::Flag(L"hot", kDocumentStart + 10 * kSecond, 0, doc::FlagKind::Flag, true, L"");
    EXPECT_TRUE(t.document.GetFlagList().Add(flag));
    const RectI curve = t.context->graph->GetRect();
    t.context->flagPanel->HandleMouse(vis::layout::kMouseMove, {t.context->TimeToX(flag->GetTime()), curve.top + 5},
                                      0, 0);
    EXPECT_EQ(t.context->flagPanel->GetHotFlag(), flag);
    return flag;
}

// The hot flag taken out of the list, as another window would; the caller frees it.
doc::Flag* TakeOutHotFlag(GraphContextTest& t) { return t.document.GetFlagList().Remove(HoverFlag(t)); }

// Time-span mode with one point, which is then taken out of the list (its
// chain goes with it); the caller frees the point.
doc::Flag* TakeOutChainPoint(GraphContextTest& t) {
    vis::graph::FlagPanel& panel = *t.context->flagPanel;
    panel.SetTimeSpanMode(true);
    const RectI curve = t.context->graph->GetRect();
    const vis::layout::PointI at{curve.left + 100, curve.top + 5};
    panel.HandleMouse(vis::layout::kLButtonDown, at, 0, 0);
    panel.HandleMouse(vis::layout::kLButtonUp, at, 0, 0);
    doc::Flag* point = panel.GetHotFlag();
    EXPECT_NE(point, nullptr);
    return t.document.GetFlagList().Remove(point);
}

TEST_F(GraphHints, EachHintReachesThePanelsItConcerns) {
    // A flag the flag strip's rows take out of the list, freed by their checks.
    auto taken = std::make_shared<doc::Flag*>(nullptr);
    const std::vector<HintCase> cases = {
        // --- The tree and its scroll bars
        {0, 0, true, true, true, kEverything},
        {1, 0, true, false, false, {"mouseZoom", "horzScrollBar", "sampleBar", "timeAxis"},
         [](GraphContextTest& t) {
             // The document's start, the whole document, the initial scale.
             const HorzScrollBarPanel& bar = *t.context->horzScrollBar;
             EXPECT_EQ(bar.GetPosition(), kDocumentStart);
             EXPECT_EQ(bar.GetMode(), HorzScrollBarPanel::kWholeDocument);
             EXPECT_EQ(bar.GetScale(), GraphContext::kInitialScale);
         },
         [](GraphContextTest& t) {
             // From another mode, scale and place.
             HorzScrollBarPanel& bar = *t.context->horzScrollBar;
             bar.SetMode(HorzScrollBarPanel::kOneHour);
             bar.ZoomIn();
             bar.SetPosition(kDocumentStart + kHour / 2);
         }},
        {2, 0, true, true, false, {"context", "graph", "sampleBar", "mouseZoom", "horzScrollBar"}},
        {3, 0, false, true, false, {"context", "graph"}},
        {4, 0, false, true, false, {"context", "sampleBar"}},
        {5, 0, false, true, false, {"context", "sampleBar"}},
        {6, 0, false, false, false, {"context"}},
        {7, 0, false, false, false, {"signalHeader", "signalAxis", "flagPanel"}},
        {7, 1, false, false, false, {"signalHeader", "signalAxis", "flagPanel"}},
        {8, 0, false, false, false, {"signalHeader", "signalAxis", "flagPanel"}},
        {8, 1, false, false, false, {"signalHeader", "signalAxis", "flagPanel"}},
        // The lanes make the curves lower, and the curve panel's new height
        // updates the row bar.
        {9, 0, false, true, true, {"context", "flagPanel"}},
        {10, 0, true, true, true, kEverything,
         [](GraphContextTest& t) { EXPECT_EQ(t.context->metrics.rowMargin, 5); }},
        {11, 0, true, true, true, kEverything},
        {12, 0, true, false, false, {"mouseZoom", "horzScrollBar"}},
        {13, 0, true, true, true, kEverything},
        {1000, 0, true, true, true, kEverything},

        // --- The time axis row: a document opened anew ends the scroll range,
        // and the next paint of the axis drops the range bar and its height.
        {1, 0, true, false, false, {"horzScrollBar", "sampleBar", "timeAxis"},
         [](GraphContextTest& t) {
             test::RecordingRenderer canvas(1280, 800);
             t.context->timeAxis->Paint(canvas, t.context->timeAxis->GetRect());
             EXPECT_EQ(t.context->timeAxis->GetRect().Height(), 2 * test::RecordingRenderer::kNormalFontHeight + 8);
             EXPECT_GT(t.context->timeAxis->GetMinorStep(), 0);
         },
         [](GraphContextTest& t) {
             ASSERT_TRUE(t.context->horzScrollBar->SetMode(HorzScrollBarPanel::kOneHour));
             test::RecordingRenderer canvas(1280, 800);
             t.context->timeAxis->Paint(canvas, t.context->timeAxis->GetRect());
             EXPECT_EQ(t.context->timeAxis->GetRect().Height(),
                       2 * test::RecordingRenderer::kNormalFontHeight + 8 + t.context->metrics.rangeBarHeight);
         }},

        // --- The flag strip: on the hints 0 and 9 it forgets a hot flag or a
        // chain that someone else took out of the flag list, and keeps one
        // that is still listed.
        {9, 0, false, true, true, {"context", "flagPanel"},
         [taken](GraphContextTest& t) {
             EXPECT_EQ(t.context->flagPanel->GetHotFlag(), nullptr);
             delete *taken;
         },
         [taken](GraphContextTest& t) { *taken = TakeOutHotFlag(t); }},
        {0, 0, true, true, true, kEverything,
         [taken](GraphContextTest& t) {
             EXPECT_EQ(t.context->flagPanel->GetHotFlag(), nullptr);
             delete *taken;
         },
         [taken](GraphContextTest& t) { *taken = TakeOutHotFlag(t); }},
        {9, 0, false, true, true, {"context", "flagPanel"},
         [](GraphContextTest& t) {
             EXPECT_EQ(t.context->flagPanel->GetHotFlag(), t.document.GetFlagList().FindByName(L"hot"));
         },
         [](GraphContextTest& t) { HoverFlag(t); }},
        {0, 0, true, true, true, kEverything,
         [taken](GraphContextTest& t) {
             EXPECT_FALSE(t.context->flagPanel->IsTimeSpanMode());
             EXPECT_EQ(t.context->flagPanel->GetHotFlag(), nullptr);
             delete *taken;
         },
         [taken](GraphContextTest& t) { *taken = TakeOutChainPoint(t); }},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << c.hint << " data " << c.data);
        ClearFlags();
        Build();
        if (c.prepare)
            c.prepare(*this);
        Disturb();
        context->OnDocumentChange(c.hint, reinterpret_cast<CObject*>(c.data));
        EXPECT_EQ(TimeRangeFollows(), c.timeRangeFollows);
        EXPECT_EQ(RowBarFollows(), c.rowBarFollows);
        EXPECT_EQ(ChainLanesFollow(), c.chainLanesFollow);
        EXPECT_EQ(Repainted(), c.repainted);
        if (c.check)
            c.check(*this);
    }
}

TEST_F(GraphHints, AScrollOrAZoomRepaintsWhatShowsTimesAndNeitherHeadersNorValueAxes) {
    Build();
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    // What the mouse zoom covers: every panel that shows times.
    const RectI block = context->mouseZoom->GetRect();
    const std::vector<const Panel*> timed = {context->graph.get(), context->timeAxis.get(), context->sampleBar.get()};
    for (const Panel* panel : timed) {
        const RectI rect = panel->GetRect();
        EXPECT_TRUE(rect.left >= block.left && rect.right <= block.right && rect.top >= block.top &&
                    rect.bottom <= block.bottom)
            << NameOf(panel);
    }
    EXPECT_LE(block.left, context->graph->GetRect().left);
    EXPECT_GE(block.left, context->signalAxis->GetRect().right);
    const std::vector<std::function<void()>> steps = {
        [&] { bar.SetPosition(bar.GetPosition() + kHour / 4); },
        [&] { bar.ScrollByPixels(-30); },
        [&] { bar.ZoomIn(); },
        [&] { bar.ZoomOut(); },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        owner.invalidated.clear();
        steps[i]();
        EXPECT_EQ(Repainted(), (Names{"mouseZoom", "horzScrollBar"})) << "step " << i;
    }
}

TEST_F(GraphHints, SettingsHintTakesTheCompactMarginAndTheScaleLimitOfTheTimeFormat) {
    SettingsGuard guard;
    Build();
    SettingsGuard::Settings().SetTimeFormat(3);  // nanoseconds: the finest scale
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    bar.SetScale(1e9);
    const double nanosecondScale = bar.GetScale();
    EXPECT_EQ(nanosecondScale, HorzScrollBarPanel::GetLargestScale());

    SettingsGuard::Settings().SetTimeFormat(0);  // seconds
    SettingsGuard::Settings().SetCompactGraphView(true);
    context->OnDocumentChange(10, nullptr);
    EXPECT_LT(bar.GetScale(), nanosecondScale);
    EXPECT_EQ(bar.GetScale(), HorzScrollBarPanel::GetLargestScale());
    EXPECT_EQ(context->metrics.rowMargin, 2);
    EXPECT_EQ(context->vertScrollBar->GetPage(), context->signalHeader->GetRect().Height() - 4);
}

// --- The curve panel's rows: which curves a hint throws away (their queued
// render tasks removed, their bitmaps freed) and which the next paint queues
// again. Three signals, their tasks held in the queue.

TEST_F(CurvePanel, HintsDropTheCurvesTheyConcern) {
    struct CurveHintCase {
        LPARAM hint;
        int signal;                  // the signal passed as data; -1 for none
        std::vector<int> kept;       // signals whose task and bitmap stay
        std::vector<int> requeued;   // queued behind them by the next paint
    };
    const CurveHintCase cases[] = {
        {2, 1, {0, 2}, {1}},  // a linked file checked again: that signal's curve
        {3, 1, {0, 2}, {1}},  // that signal's display changed
        {3, -1, {0, 1, 2}, {}},
        {4, -1, {0, 1, 2}, {}},
        {6, -1, {0, 1, 2}, {}},
        {0, -1, {}, {0, 1, 2}},  // the default: every curve
        {11, -1, {}, {0, 1, 2}},
        {1000, -1, {}, {0, 1, 2}},
    };
    for (const CurveHintCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << c.hint << " signal " << c.signal);
        TearDown();
        SetUp();
        Build(3);
        HoldWorkers();
        Paint();
        ASSERT_EQ(QueuedSignals(Graph()).size(), 3u);
        m_owner.invalidated.clear();

        m_context->OnDocumentChange(c.hint, c.signal < 0 ? nullptr : reinterpret_cast<CObject*>(SignalAt(c.signal)));
        std::vector<const doc::Signal*> kept;
        for (int i : c.kept)
            kept.push_back(SignalAt(i));
        EXPECT_EQ(QueuedSignals(Graph()), kept);
        EXPECT_EQ(Graph().GetBitmapCache().GetInUseCount(), c.kept.size());
        for (int i = 0; i < 3; ++i) {
            const bool dropped = std::find(c.kept.begin(), c.kept.end(), i) == c.kept.end();
            EXPECT_EQ(PluginOf(SignalAt(i)).ended.load(), dropped ? 1 : 0) << "signal " << i;
        }
        if (c.kept.size() < 3)
            EXPECT_NE(std::find(m_owner.invalidated.begin(), m_owner.invalidated.end(), &Graph()),
                      m_owner.invalidated.end());

        Paint();
        for (int i : c.requeued)
            kept.push_back(SignalAt(i));
        EXPECT_EQ(QueuedSignals(Graph()), kept);
        ReleaseWorkers();
    }
}

// --- The "VisGraph" record

TEST_F(GraphHints, VisGraphRecordRestoresTheWidthsAndCentresTheStoredOffset) {
    Build();
    context->SetHeaderWidth(180);
    context->SetAxisWidth(60);
    context->SetSampleBarWidth(200);
    const std::int64_t offset = kDocumentStart + 10 * kHour;
    context->horzScrollBar->SetPosition(offset);
    DM::XmlString writer(false);
    writer.OpenElement("Pane", false);
    EXPECT_TRUE(context->WriteMetaData(writer));
    writer.CloseElement(true);
    EXPECT_EQ(writer.GetText(),
              "<Pane>\n\t<VisGraph>\n"
              "\t\t<HeaderMargin>180</HeaderMargin>\n"
              "\t\t<InfoMargin>60</InfoMargin>\n"
              "\t\t<ValueMargin>200</ValueMargin>\n"
              "\t\t<ScrollPos>" +
                  std::to_string(offset) +
                  "</ScrollPos>\n"
                  "\t</VisGraph>\n</Pane>");

    Build();
    writer.Reparse();
    ASSERT_TRUE(writer.FindElement("Pane", false, true));
    DM::XmlString pane = writer.GetElement(true);
    EXPECT_TRUE(context->ReadMetaData(pane));
    EXPECT_EQ(pane.GetErrorCount(), 0u);
    EXPECT_EQ(context->headerColumn->GetSize(kHorizontal), 180);
    EXPECT_EQ(context->axisColumn->GetSize(kHorizontal), 60);
    EXPECT_EQ(context->sampleBar->GetSize(kHorizontal), 200);
    // The stored offset comes back as the middle of the view.
    const HorzScrollBarPanel& bar = *context->horzScrollBar;
    const auto halfSpan = static_cast<std::int64_t>(context->graph->GetRect().Width() / (2 * bar.GetScale()));
    EXPECT_EQ(bar.GetPosition(), offset - halfSpan);
}

// While the axis column follows its labels (as opened), the width they take
// as values are found is kept in the trace, but is no person's choice.
TEST_F(GraphHints, AnAxisWidthThatFollowsTheLabelsIsNoChoice) {
    Build();
    const auto written = [&](bool choices) {
        DM::XmlString writer(false);
        writer.OpenElement("Pane", false);
        context->WriteMetaData(writer, choices);
        writer.CloseElement(true);
        return writer.GetText();
    };
    const std::string chosen = written(true);
    context->SetAxisWidth(context->metrics.axisWidth + 14);  // wider labels, fitted
    EXPECT_EQ(written(true), chosen);
    EXPECT_NE(written(false).find("<InfoMargin>" + std::to_string(context->metrics.axisWidth + 14) + "<"),
              std::string::npos)
        << written(false);
}

TEST_F(GraphHints, VisGraphMissingOrIncompleteKeepsTheSizesBuiltAndCountsTheMissingChild) {
    struct Case {
        const char* text;
        std::uint32_t errors;
        int header, axis, sampleBar;
    };
    const Case cases[] = {
        {"<Pane/>", 0, 150, 46, 143},
        {"<Pane><Other/></Pane>", 0, 150, 46, 143},
        {"<Pane><VisGraph><HeaderMargin>170</HeaderMargin><ValueMargin>90</ValueMargin>"
         "<ScrollPos>0</ScrollPos></VisGraph></Pane>",
         1, 170, 46, 143},
        {"<Pane><VisGraph><HeaderMargin>170</HeaderMargin><InfoMargin>50</InfoMargin>"
         "<ValueMargin>90</ValueMargin></VisGraph></Pane>",
         1, 170, 50, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Build();
        DM::XmlString root = DM::XmlString::XmlStringFromText(c.text, true);
        ASSERT_TRUE(root.FindElement("Pane", false, true));
        DM::XmlString pane = root.GetElement(true);
        context->ReadMetaData(pane);
        EXPECT_EQ(pane.GetErrorCount(), c.errors);
        EXPECT_EQ(root.GetErrorCount(), c.errors);
        EXPECT_EQ(context->headerColumn->GetSize(kHorizontal), c.header);
        EXPECT_EQ(context->axisColumn->GetSize(kHorizontal), c.axis);
        EXPECT_EQ(context->sampleBar->GetSize(kHorizontal), c.sampleBar);
        EXPECT_EQ(context->horzScrollBar->GetPosition(), kDocumentStart);
    }
}

// --- The signal header's block: hints 7 and 8 with an object scroll the
// current signal's cell into view at the header's next paint; without one
// they only repaint it.
class HeaderHints : public SignalPanelsTest {};

TEST_F(HeaderHints, HintsWithAnObjectRevealTheCurrentSignalAtTheNextPaint) {
    struct Row {
        LPARAM hint;
        std::uintptr_t data;
        bool reveals;
    };
    const Row rows[] = {{7, 0, false}, {7, 1, true}, {8, 0, false}, {8, 1, true}, {8, 2, true}};
    for (doc::Signal* signal : document->GetSignals())
        signal->SetHeight(150);
    context->OnDocumentChange(kHintRowLayout, nullptr);
    vis::graph::VertScrollBarPanel& bar = *context->vertScrollBar;
    const RectI header = context->signalHeader->GetRect();
    // The last row ends 5 + 6 x 150 + 5 x 5 pixels below the header's top.
    const int lastBottom = header.top + 5 + 6 * 150 + 5 * 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "hint " << row.hint << " data " << row.data);
        ASSERT_TRUE(bar.SetPosition(0) || bar.GetPosition() == 0);
        document->SetCurrentIndex(kPanelSignals - 1);
        owner.invalidated.clear();
        context->OnDocumentChange(row.hint, reinterpret_cast<CObject*>(row.data));
        EXPECT_NE(std::find(owner.invalidated.begin(), owner.invalidated.end(), context->signalHeader.get()),
                  owner.invalidated.end());
        test::RecordingRenderer renderer(800, 600);
        context->signalHeader->Paint(renderer, header);
        if (row.reveals)
            EXPECT_EQ(lastBottom - bar.GetPosition(), header.bottom - 5);  // just in view
        else
            EXPECT_EQ(bar.GetPosition(), 0);
    }
}

}  // namespace
}  // namespace views_test
