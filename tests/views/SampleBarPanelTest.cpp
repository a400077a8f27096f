// The sample bar over real signals: its columns as the view settings switch
// them, values at the cursors (marked when a cursor lies on a sample, never at
// the document's end, absent while a cursor is missing), each on one line,
// the last value past gap samples, the hint without columns, and fitting the
// bar to its widest text.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/FlagList.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "services/app/ProgramSettings.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphMetrics.h"
#include "views/graph/SampleBarPanel.h"

namespace views_test {
namespace {

using common::renderer::Color;
using test::Int32Samples;
using test::RecordedCall;
using test::RecordingRenderer;
using vis::graph::GraphContext;

constexpr std::int64_t kDocumentEnd = 1021;  // "Volts" ends here, just past its last sample
constexpr std::uint32_t kStr8Type = 21;
// A string of the kind recorders write: it begins with a line break.
const std::string kBrokenLine = "\r\n\t<&>\"";

// The program's STR8 plug-in, the one data type here that is not a test's.
CPluginInfo* Str8PluginInfo(int index, CPluginDllInfo* container) {
    CPluginInfo* info = CreateBuiltinTypePluginInfo(index, container);
    if (info != nullptr && info->m_dataTypeId != kStr8Type) {
        delete info;
        return nullptr;
    }
    return info;
}

struct Columns {
    int label = 0;
    bool red = false;
    bool blue = false;
    bool last = false;
    bool unit = false;
};

// Source 0: "Volts" [V] 1, 2, 3 at 1000, 1010, 1020; "Count" 7, 8 at 1005,
// 1015; "Early" 5, 6 at 0 and 50; the document shows these three. Besides
// them "Line", a STR8 of kBrokenLine at 1000, and "Gaps", 0 to 89 at 0, 10,
// ... 890 and then a block of ten gap samples.
class SampleBar : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        static CPluginDllInfo str8(nullptr, nullptr, 24, Str8PluginInfo);
        ASSERT_EQ(test::UsePlugins(str8), 1);
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"Bus");
            const std::size_t volts = writer.AddSignal(0, 0, L"Volts", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(volts, {1000, 1010, 1020}, Int32Samples({1, 2, 3})), DM::StorageResult::Ok);
            const std::size_t count = writer.AddSignal(0, 1, L"Count", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(count, {1005, 1015}, Int32Samples({7, 8})), DM::StorageResult::Ok);
            const std::size_t early = writer.AddSignal(0, 2, L"Early", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(early, {0, 50}, Int32Samples({5, 6})), DM::StorageResult::Ok);
            const std::size_t line = writer.AddSignal(0, 3, L"Line", kStr8Type, DM::Signal::kVaryingSize);
            EXPECT_EQ(writer.AppendBlock(line, {1000}, test::EncodeVaryingSamples({kBrokenLine})),
                      DM::StorageResult::Ok);
            const std::size_t gaps = writer.AddSignal(0, 4, L"Gaps", test::kInt32Type, 4);
            std::vector<std::int32_t> values(90);
            for (std::int32_t i = 0; i < 90; ++i)
                values[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(writer.AppendBlock(gaps, test::Stamps(0, 10, 90), Int32Samples(values)), DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(gaps, test::Stamps(900, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                         Int32Samples(std::vector<std::int32_t>(10, -1))),
                      DM::StorageResult::Ok);
        });
        StorageSignal(0, 0)->SetUnit(L"V");
        for (std::uint32_t i = 0; i < 3; ++i) {
            doc::Signal* signal = &Make(0, i);
            signal->SetVisible(true);
            m_document.GetSignals().push_back(signal);
        }
        m_document.SetStartTime(0);
        m_document.SetEndTime(kDocumentEnd);
        context = std::make_unique<GraphContext>(nullptr, nullptr, m_measuring, &m_document);
        context->SetOwner(&owner);
        context->BuildPanels(true, true);
        context->SetRect(RectI{0, 0, 1280, 800});
        context->OnDocumentChange(1, nullptr);
    }
    void TearDown() override {
        context.reset();
        m_document.GetSignals().clear();
        SignalTraceTest::TearDown();
    }

    void Show(Columns columns) {
        vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
        settings.SetLabelBar(columns.label);
        settings.SetRedCurSampleBar(columns.red);
        settings.SetBlueCurSampleBar(columns.blue);
        settings.SetLastSampleBar(columns.last);
        settings.SetUnitBar(columns.unit);
        settings.SetCurveColorValues(false);
    }
    // The document shows the signals of source 0 at these indexes alone.
    void ShowSignals(const std::vector<std::uint32_t>& indexes) {
        m_document.GetSignals().clear();
        for (std::uint32_t i : indexes) {
            doc::Signal* signal = &Make(0, i);
            signal->SetVisible(true);
            m_document.GetSignals().push_back(signal);
        }
        context->OnDocumentChange(1, nullptr);
    }
    void PlaceCursor(const wchar_t* name, std::int64_t time) {
        ASSERT_TRUE(m_document.GetFlagList().Add(
            new doc::Flag(name, time, RGB(255, 0, 0), doc::FlagKind::Flag, true, L"")));
    }

    // What one paint wrote: per text its column, whether it stood on a
    // marking box, and the text.
    struct Written {
        int column;
        bool marked;
        std::wstring text;
        bool operator==(const Written&) const = default;
        friend void PrintTo(const Written& w, std::ostream* os) {
            *os << "{" << w.column << ", " << (w.marked ? "marked" : "plain") << ", "
                << testing::PrintToString(w.text) << "}";
        }
    };
    std::vector<Written> Paint(int columns) {
        m_canvas = std::make_unique<RecordingRenderer>(1280, 800);
        const RectI bar = context->sampleBar->GetRect();
        context->sampleBar->Paint(*m_canvas, bar);
        const double width = static_cast<double>(bar.Width()) / columns;
        std::vector<Written> written;
        for (const RecordedCall& call : m_canvas->OuterCalls()) {
            if (call.operation != "DrawText" && call.operation != "DrawTextAt")
                continue;
            const int column = static_cast<int>((call.numbers[0] - bar.left) / width);
            written.push_back({column, call.operation == "DrawTextAt", call.text});
            if (call.operation == "DrawTextAt")
                EXPECT_EQ(call.colors.at(0), Color(0xF8F8F8)) << "marked text";
            else if (call.text.front() != L'[' && !std::iswalpha(call.text.front()))
                EXPECT_EQ(call.numbers.at(4), 2) << "values are right-aligned";
        }
        return written;
    }

    test::RecordingRenderer m_measuring{16, 16};
    std::unique_ptr<RecordingRenderer> m_canvas;
    doc::Document m_document;
    FakePanelOwner owner;
    std::unique_ptr<GraphContext> context;
};

TEST_F(SampleBar, TheUnitColumnAloneShowsBracketedUnitsOnlyWhereASignalHasOne) {
    Show({.unit = true});
    EXPECT_EQ(Paint(1), (std::vector<Written>{{0, false, L"[V]"}}));
    const RectI bar = context->sampleBar->GetRect();
    EXPECT_EQ(m_canvas->PixelAt(bar.left + 3, bar.top + 3), Color(0xF4F4F4));
    EXPECT_EQ(m_canvas->PixelAt(bar.right - 1, bar.top + 3), context->backgroundColor);  // the right edge stays
}

TEST_F(SampleBar, ValuesAtTheCursorsAreMarkedWhereACursorLiesOnASample) {
    struct Case {
        const char* what;
        std::int64_t red;
        std::int64_t blue;
        std::vector<Written> written;
    };
    const Case cases[] = {
        // "R" on the sample of "Volts" at 1010, "B" between samples; "Early" has none after 51.
        {"on and between samples", 1010, 1012,
         {{0, true, L"2"}, {0, false, L"7"}, {1, false, L"2"}, {1, false, L"7"}}},
        // At the document's end the sample before it counts, never marked.
        {"at the document end", 1005, kDocumentEnd, {{0, false, L"1"}, {0, true, L"7"}, {1, false, L"3"}}},
    };
    Show({.red = true, .blue = true});
    for (const Case& c : cases) {
        m_document.GetFlagList().DeleteFlag(m_document.GetFlagList().m_redCursor);
        m_document.GetFlagList().DeleteFlag(m_document.GetFlagList().m_blueCursor);
        PlaceCursor(L"R", c.red);
        PlaceCursor(L"B", c.blue);
        EXPECT_EQ(Paint(2), c.written) << c.what;
    }
    // The columns in their cursors' light colours, a line of background between them.
    const RectI bar = context->sampleBar->GetRect();
    const int middle = bar.left + bar.Width() / 2;
    EXPECT_EQ(m_canvas->PixelAt(bar.left + 3, bar.bottom - 3),
              common::renderer::BlendColorTowards(context->cursorRColor, context->backgroundColor, 4));
    EXPECT_EQ(m_canvas->PixelAt(middle + 3, bar.bottom - 3),
              common::renderer::BlendColorTowards(context->cursorBColor, context->backgroundColor, 4));
    EXPECT_EQ(m_canvas->PixelAt(middle, bar.bottom - 3), context->backgroundColor);
}

TEST_F(SampleBar, AMissingCursorLeavesItsColumnEmpty) {
    // No sample is asked for a cursor that does not exist (stored times are
    // never negative, so -1 would find none either; the column stays empty
    // by the cursor's absence, not by that search).
    Show({.red = true, .blue = true});
    PlaceCursor(L"R", 1010);
    EXPECT_EQ(Paint(2), (std::vector<Written>{{0, true, L"2"}, {0, false, L"7"}}));
    m_document.GetFlagList().DeleteFlag(m_document.GetFlagList().m_redCursor);
    EXPECT_TRUE(Paint(2).empty());
}

TEST_F(SampleBar, TheLastValueColumnShowsEachSignalsLastSample) {
    Show({.last = true});
    EXPECT_EQ(Paint(1), (std::vector<Written>{{0, false, L"3"}, {0, false, L"8"}, {0, false, L"6"}}));
}

TEST_F(SampleBar, GapSamplesAtTheEndAreNoLastValue) {
    // The file names no last value sample: its last sample is a gap.
    ASSERT_EQ(StorageSignal(0, 4)->GetLastValueSample(), 99);
    ShowSignals({4});
    Show({.last = true});
    EXPECT_EQ(Paint(1), (std::vector<Written>{{0, false, L"89"}}));
}

// "R" on the string: its line breaks show as arrows, and the whole text is
// drawn inside its box, none of it on a line below.
TEST_F(SampleBar, AStringWithLineBreaksStandsOnOneLineInsideItsBox) {
    ShowSignals({3});
    Show({.red = true});
    PlaceCursor(L"R", 1000);
    const std::vector<Written> written = Paint(1);
    EXPECT_EQ(written, (std::vector<Written>{{0, true, L"\u21B2\u21B2\u2192<&>\""}}));
    const std::vector<RecordedCall> boxes = m_canvas->Calls("FillGradientRect");
    ASSERT_EQ(boxes.size(), 1u);
    const int left = static_cast<int>(boxes[0].numbers[0]);
    const int top = static_cast<int>(boxes[0].numbers[1]);
    const int right = left + static_cast<int>(boxes[0].numbers[2]);
    const int bottom = top + static_cast<int>(boxes[0].numbers[3]);

    GraphEx_Init();
    renderer_test::DibCanvas canvas(1280, 800);
    {
        common::renderer::GdiHybridRenderer renderer(&canvas.dc);
        context->sampleBar->Paint(renderer, context->sampleBar->GetRect());
    }
    GraphEx_Exit();
    // The marked text is near white on the box's red gradient.
    int inside = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const COLORREF pixel = canvas.Pixel(x, y);
            inside += GetRValue(pixel) >= 0xF0 && GetGValue(pixel) >= 0xF0 && GetBValue(pixel) >= 0xF0;
        }
    EXPECT_GE(inside, 10) << "the text inside the box";
    const COLORREF column =
        common::renderer::BlendColorTowards(context->cursorRColor, context->backgroundColor, 4).ToColorRef();
    int below = 0;
    for (int y = bottom; y < bottom + (bottom - top); ++y)
        for (int x = left; x < right; ++x)
            below += canvas.Pixel(x, y) != column;
    EXPECT_EQ(below, 0) << "nothing drawn under the box";
}

TEST_F(SampleBar, WithoutAnyColumnOnlyTheHintIsShown) {
    Show({});
    Paint(1);
    const std::vector<RecordedCall> texts = m_canvas->Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.substr(0, 28), L"Choose \"File | Program Optio");
    EXPECT_NE(texts[0].text.find(L"\n\nChoose \"View | Sample Bar\" to hide this bar."), std::wstring::npos);
    EXPECT_EQ(texts[0].colors.at(0), Color(0x808080));
    const RectI bar = context->sampleBar->GetRect();
    EXPECT_EQ(texts[0].numbers[0], bar.left + 5);
    EXPECT_EQ(texts[0].numbers[1], bar.top + 5);
    EXPECT_EQ(m_canvas->PixelAt(bar.right - 2, bar.bottom - 2), Color(0xF4F4F4));
}

TEST_F(SampleBar, FittingMakesEveryColumnAsWideAsTheWidestTextPlusEight) {
    Show({.label = 2, .red = true, .unit = true});
    PlaceCursor(L"R", 1010);
    context->sampleBar->FitWidth({}, 0);
    EXPECT_FALSE(owner.invalidated.empty());
    Paint(3);  // measures
    // The widest text is a name of 5 bold characters of 8 pixels.
    EXPECT_EQ(context->sampleBar->GetRect().Width(), 3 * (5 * 8 + 8));
    // The next paint paints, and the widest name fits its column whole.
    const std::vector<Written> written = Paint(3);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), (Written{0, false, L"Volts"}));
}

// A window whose renderer measures: the opening's fit has something to measure on.
class MeasuringOwner : public FakePanelOwner {
public:
    explicit MeasuringOwner(common::renderer::Renderer& renderer) : m_renderer(renderer) {}
    common::renderer::Renderer* CreateRenderer() override { return &m_renderer; }

private:
    common::renderer::Renderer& m_renderer;
};

// A bar whose width nobody chose follows its values, and the trace's record
// keeps it as the built-in width: the next opening fits the bar again (in
// that window, at that resolution) instead of taking the fitted width for a
// chosen one. A width fitted by a double click on the grip is chosen and
// kept as it is.
TEST_F(SampleBar, AWidthNobodyChoseIsStoredAsTheBuiltInOneAndAChosenOneAsItIs) {
    Show({.red = true, .blue = true, .last = true});
    PlaceCursor(L"R", 1010);
    PlaceCursor(L"B", 1020);
    MeasuringOwner measuring(m_measuring);
    // The graphs made here go before their owner does.
    struct GoesFirst {
        std::unique_ptr<GraphContext>& graph;
        ~GoesFirst() { graph.reset(); }
    } goesFirst{context};
    // Opens the document in a new graph, after a stored record when there is one.
    const auto open = [&](const std::string& stored) {
        context = std::make_unique<GraphContext>(nullptr, nullptr, m_measuring, &m_document);
        context->SetOwner(&measuring);
        context->BuildPanels(true, true);
        context->SetRect(RectI{0, 0, 1280, 800});
        if (!stored.empty()) {
            DM::XmlString root = DM::XmlString::XmlStringFromText(stored.c_str(), true);
            ASSERT_TRUE(root.FindElement("Pane", false, true));
            DM::XmlString pane = root.GetElement(true);
            ASSERT_TRUE(context->ReadMetaData(pane));
        }
        context->OnDocumentChange(1, nullptr);
    };
    const auto record = [&] {
        DM::XmlString writer(false);
        writer.OpenElement("Pane", false);
        EXPECT_TRUE(context->WriteMetaData(writer));
        writer.CloseElement(true);
        return writer.GetText();
    };
    const auto storedWidth = [&](const std::string& text) {
        DM::XmlString root = DM::XmlString::XmlStringFromText(text.c_str(), true);
        std::int32_t width = 0;
        EXPECT_TRUE(root.FindElement("Pane", false, true));
        DM::XmlString pane = root.GetElement(true);
        EXPECT_TRUE(pane.FindElement("VisGraph", false, true));
        DM::XmlString graph = pane.GetElement(true);
        EXPECT_TRUE(graph.FindElement("ValueMargin", false, true));
        EXPECT_TRUE(graph.ReadInt32(width));
        return width;
    };
    const int builtIn = vis::graph::GraphMetrics{}.sampleBarWidth;
    open("");
    const int fitted = context->sampleBar->GetPreferredSize(vis::layout::kHorizontal);
    ASSERT_NE(fitted, builtIn) << "the values gave the bar a width";
    const std::string unchosen = record();
    EXPECT_EQ(storedWidth(unchosen), builtIn);

    // Opened again from that record: it follows its values once more.
    open(unchosen);
    EXPECT_EQ(context->sampleBar->GetPreferredSize(vis::layout::kHorizontal), fitted);

    // A double click on the grip fits the columns to the widest text: chosen.
    context->sampleBar->FitWidth({}, 0);
    Paint(3);  // measures
    const int chosen = context->sampleBar->GetPreferredSize(vis::layout::kHorizontal);
    EXPECT_EQ(storedWidth(record()), chosen);
    EXPECT_NE(chosen, builtIn);
    open(record());
    EXPECT_EQ(context->sampleBar->GetPreferredSize(vis::layout::kHorizontal), chosen) << "kept as chosen";
}

}  // namespace
}  // namespace views_test
