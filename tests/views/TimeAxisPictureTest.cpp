// A picture of the graph at 1280 x 800 over a night on which daylight saving
// starts, with both cursors and the sample bar, painted through the hybrid
// renderer as the window paints and saved as PNG: the day band at the local
// midnight, a marked value at a cursor and the sample bar's column colours.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "document/Document.h"
#include "document/FlagList.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "services/app/ProgramSettings.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/support/TimeZoneAndLocale.h"
#include "tests/views/FakePanelOwner.h"
#include "tests/views/PictureFile.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/SampleBarPanel.h"
#include "views/graph/SignalHeaderPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace views_test {
namespace {

using common::renderer::Color;
using test::Int32Samples;
using vis::graph::GraphContext;

constexpr std::int64_t kMinute = 60'000'000'000;
constexpr std::int64_t kHour = 60 * kMinute;

std::int64_t Utc(int year, unsigned month, unsigned day, int hour) {
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return duration_cast<nanoseconds>(date.time_since_epoch() + hours(hour)).count();
}

Color At(const renderer_test::DibCanvas& canvas, int x, int y) { return Color::FromColorRef(canvas.Pixel(x, y)); }

class DaylightSavingPicture : public test::SignalTraceTest {
protected:
    // 22:00 on 28 March 2026 to 07:00 on 29 March (Berlin): the clocks go
    // from 02:00 to 03:00 that night.
    const std::int64_t start = Utc(2026, 3, 28, 21);
    const std::int64_t end = Utc(2026, 3, 29, 5);
    const std::int64_t midnight = Utc(2026, 3, 28, 23);

    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP() << "time zone Europe/Berlin is not installed";
        SignalTraceTest::SetUp();
        GraphEx_Init();
        const std::int64_t first = start;
        WriteAndOpen([first](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"Bus");
            const std::size_t a = writer.AddSignal(0, 0, L"Engine speed", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(a, test::Stamps(first, kHour, 9), Int32Samples({800, 850, 900, 950, 1000,
                                                                                        1050, 1100, 1150, 1200})),
                      DM::StorageResult::Ok);
            const std::size_t b = writer.AddSignal(0, 1, L"Gear", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(b, test::Stamps(first + 30 * kMinute, 2 * kHour, 4), Int32Samples({1, 2, 3, 4})),
                      DM::StorageResult::Ok);
        });
        StorageSignal(0, 0)->SetUnit(L"rpm");
        for (std::uint32_t i = 0; i < 2; ++i) {
            doc::Signal* signal = &Make(0, i);
            signal->SetVisible(true);
            m_document.GetSignals().push_back(signal);
        }
        m_document.SetStartTime(start);
        m_document.SetEndTime(end);
        // "R" on the third sample of "Engine speed", "B" between samples.
        m_document.GetFlagList().Add(new doc::Flag(L"R", start + 2 * kHour, RGB(255, 0, 0), doc::FlagKind::Flag, true, L""));
        m_document.GetFlagList().Add(new doc::Flag(L"B", start + 5 * kHour + 20 * kMinute, RGB(0, 0, 255),
                                                   doc::FlagKind::Flag, true, L""));
        vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
        settings.SetLabelBar(0);
        settings.SetRedCurSampleBar(true);
        settings.SetBlueCurSampleBar(true);
        settings.SetLastSampleBar(true);
        settings.SetUnitBar(true);
        settings.SetRelativeTime(false);
    }
    void TearDown() override {
        if (!m_zone.Available())
            return;
        m_context.reset();
        m_document.GetSignals().clear();
        GraphEx_Exit();
        SignalTraceTest::TearDown();
    }

    ScopedTimeZone m_zone{"Europe/Berlin"};
    doc::Document m_document;
    FakePanelOwner m_owner;
    std::unique_ptr<GraphContext> m_context;
};

TEST_F(DaylightSavingPicture, TheNightOfTheClockChangeShowsItsMidnightBandTheCursorValuesAndTheSampleBar) {
    renderer_test::DibCanvas canvas(1280, 800, RGB(255, 0, 255));
    renderer_test::DibCanvas screen(8, 8);
    common::renderer::GdiHybridRenderer measuring(&screen.dc);
    m_context = std::make_unique<GraphContext>(nullptr, nullptr, measuring, &m_document);
    m_context->SetOwner(&m_owner);
    m_context->BuildPanels(true, true);
    m_context->SetRect(RectI{0, 0, 1280, 800});
    m_context->OnDocumentChange(1, nullptr);
    m_context->horzScrollBar->SetVisibleRange(start, end);
    m_context->sampleBar->FitWidth({}, 0);  // the first paint measures the columns
    // The first paint gives the time axis row its height; the second paints
    // the laid-out tree. The overlay over curves and time axis (mouse zoom,
    // flags) is not this picture's subject: the time axis and the sample bar
    // are painted once more on top of it.
    {
        // The renderer's drawing reaches the canvas when it goes.
        common::renderer::GdiHybridRenderer renderer(&canvas.dc);
        m_context->Paint(renderer, RectI{0, 0, 1280, 800});
        m_context->Paint(renderer, RectI{0, 0, 1280, 800});
        for (vis::layout::Panel* panel :
             {static_cast<vis::layout::Panel*>(m_context->timeAxis.get()), static_cast<vis::layout::Panel*>(m_context->sampleBar.get())}) {
            // Each within its rect, as the tree paints its panels.
            renderer.ResetClip();
            renderer.IntersectClip(panel->GetRect());
            panel->Paint(renderer, panel->GetRect());
        }
    }
    SavePicture(canvas.dc, "graph-daylight-saving-night.png");

    // The day band: darker towards the local midnight in the date row.
    const RectI axis = m_context->timeAxis->GetRect();
    const double scale = m_context->horzScrollBar->GetScale();
    const int offset = static_cast<int>(static_cast<double>(midnight - m_context->horzScrollBar->GetPosition()) * scale + 0.5);
    const int midnightX = axis.left + offset;
    const Color dateRow = m_context->timeAxisColors[0];
    EXPECT_LT(At(canvas, midnightX - 1, axis.top + 1).GetLuminance(), dateRow.GetLuminance() - 10);
    EXPECT_EQ(At(canvas, midnightX - 60, axis.top + 1), dateRow);

    // The sample bar: "R", "B", last value, unit, each a quarter of the bar.
    const RectI bar = m_context->sampleBar->GetRect();

    const int quarter = bar.Width() / 4;
    const Color red = common::renderer::BlendColorTowards(m_context->cursorRColor, m_context->backgroundColor, 4);
    const Color blue = common::renderer::BlendColorTowards(m_context->cursorBColor, m_context->backgroundColor, 4);
    EXPECT_EQ(At(canvas, bar.left + 1, bar.bottom - 3), red);
    EXPECT_EQ(At(canvas, bar.left + quarter + 3, bar.bottom - 3), blue);
    EXPECT_EQ(At(canvas, bar.left + 2 * quarter + 3, bar.bottom - 3), Color(0xF4F4F4));
    EXPECT_EQ(At(canvas, bar.left + quarter, bar.bottom - 3), m_context->backgroundColor);

    // The marked value of "Engine speed" at "R": the box at the right end of its strip.
    const int rowTop = m_context->signalHeader->GetRect().top + m_context->metrics.rowMargin;
    const int stripRight = bar.left + quarter - 1 - 4;
    const Color box = At(canvas, stripRight - 1, rowTop + m_document.GetSignals()[0]->GetHeight() / 2);
    EXPECT_NE(box, red);
    EXPECT_NE(box, m_context->backgroundColor);
}

}  // namespace
}  // namespace views_test
