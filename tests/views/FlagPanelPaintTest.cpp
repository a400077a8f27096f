// What the flag strip draws, read from the recording renderer: shadings
// composed in time order, one tag per pixel, chain lanes and the band
// between the cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "services/app/ProgramSettings.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/HorzScrollBarPanel.h"

namespace flag_panel_paint_test {

namespace {

using common::renderer::Color;
using vis::layout::RectI;

constexpr std::int64_t kPixel = 16384;  // ns per pixel (2^-14 pixels per ns)
constexpr Color kWhite(0xFFFFFF);

// A graph over a document of flags only; the curve area starts at time 0.
class FlagPanelPaint : public ::testing::Test {
protected:
    void SetUp() override {
        document.SetStartTime(0);
        document.SetEndTime(1000 * kPixel);
        context = std::make_unique<vis::graph::GraphContext>(nullptr, nullptr, renderer, &document);
        context->BuildPanels(true, false);
        context->SetOwner(&owner);
        context->SetRect({0, 0, 900, 400});
        context->horzScrollBar->SetScale(1.0 / kPixel);
        context->horzScrollBar->SetPosition(0);
        curve = context->graph->GetRect();
        ASSERT_GT(curve.Width(), 400);
        ASSERT_EQ(context->XToTime(curve.left), 0);
    }

    doc::Flag* Add(const std::wstring& name, std::int64_t pixels, doc::FlagKind kind, COLORREF color,
                   std::int64_t lengthPixels = -1, std::uint8_t alpha = 255) {
        auto* flag = new doc::Flag(name, pixels * kPixel, color, kind, true, L"");
        if (lengthPixels >= 0)
            flag->SetDiff(lengthPixels * kPixel);
        flag->SetAlpha(alpha);
        EXPECT_TRUE(document.GetFlagList().Add(flag));
        return flag;
    }

    void Paint() {
        renderer.ClearCalls();
        renderer.Clear(kWhite);
        renderer.ResetClip();
        renderer.IntersectClip(context->flagPanel->GetRect());
        context->flagPanel->Paint(renderer, context->GetRect());
    }
    Color At(int dx, int y) const { return renderer.PixelAt(curve.left + dx, y); }

    // The texts drawn, with the y of each, in order.
    std::vector<std::pair<std::wstring, int>> Texts() const {
        std::vector<std::pair<std::wstring, int>> texts;
        for (const test::RecordedCall& call : renderer.Calls("DrawTextAt"))
            texts.emplace_back(call.text, static_cast<int>(call.numbers[1]));
        return texts;
    }

    test::RecordingRenderer renderer{900, 400, kWhite};
    views_test::FakePanelOwner owner;
    doc::Document document;
    std::unique_ptr<vis::graph::GraphContext> context;
    RectI curve;
};

// Red and blue at alpha 128 over white, in time order, then each channel
// c -> max(0, 2c - 255), then a half tint of the pixel.
TEST_F(FlagPanelPaint, TranslucentShadingsComposeInTimeOrder) {
    Add(L"red", 100, doc::FlagKind::Shading, RGB(255, 0, 0), 100, 128);
    Add(L"blue", 150, doc::FlagKind::Shading, RGB(0, 0, 255), 100, 128);
    Add(L"green", 300, doc::FlagKind::Shading, RGB(0, 255, 0), 20);
    Paint();
    const int y = curve.top + curve.Height() / 2;
    // red alone: (255, 127, 127) -> (255, 0, 0); half of white and that
    EXPECT_EQ(At(120, y), Color(0xFE7F7F));
    // red then blue: (127, 63, 191) -> (0, 0, 127)
    EXPECT_EQ(At(170, y), Color(0x7F7FBE));
    // blue alone
    EXPECT_EQ(At(220, y), Color(0x7F7FFE));
    // an opaque shading keeps its colour
    EXPECT_EQ(At(310, y), Color(0x7FFE7F));
    EXPECT_EQ(At(90, y), kWhite);
    EXPECT_EQ(At(260, y), kWhite);
    // shadings stay inside the curve area
    EXPECT_EQ(renderer.PixelAt(curve.left + 120, curve.bottom + 2), kWhite);
}

// Of the flags at one pixel the widest name is drawn (the first of equal
// widths); a time measurement with the default name that wins leaves its
// pixel without a tag.
TEST_F(FlagPanelPaint, OneTagPerPixelTheWidestName) {
    Add(L"ab", 100, doc::FlagKind::Flag, RGB(255, 0, 0));
    Add(L"abcd", 100, doc::FlagKind::Flag, RGB(0, 0, 255));
    Add(L"xy", 200, doc::FlagKind::Flag, RGB(255, 0, 0));
    Add(L"zw", 200, doc::FlagKind::Flag, RGB(0, 0, 255));
    Add(L"Dimension", 300, doc::FlagKind::TimeMeasurement, 0);
    Add(L"a", 300, doc::FlagKind::TimeMeasurement, 0);
    Add(L"span", 400, doc::FlagKind::TimeMeasurement, 0);
    Paint();
    std::vector<std::wstring> names;
    for (const auto& [text, y] : Texts())
        names.push_back(text);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"abcd", L"xy", L"span"}));
    const std::vector<test::RecordedCall> tags = renderer.Calls("FillPolygon");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].brush->color, Color(0x0000FF));
    // The tag's outline hangs from the curve area's bottom.
    EXPECT_EQ(tags[0].points.front().x, curve.left + 100);
    EXPECT_EQ(tags[0].points.front().y, curve.bottom - 5);
}

// Two overlapping chains take lanes 1 and 2 above the curves, one label per
// segment; lane n lies n lanes above the curve area.
TEST_F(FlagPanelPaint, ChainSegmentsLieInTheirLanes) {
    const auto chain = [&](std::vector<std::int64_t> pixels) {
        auto* group = new doc::FlagGroup;
        for (std::int64_t p : pixels)
            Add(L"Dimension", p, doc::FlagKind::TimeMeasurement, 0)->SetGroup(group);
        return group;
    };
    doc::FlagGroup* outer = chain({100, 300, 500});
    doc::FlagGroup* inner = chain({200, 250});
    document.GetFlagList().NumberChains();
    ASSERT_EQ(outer->GetChainNumber(), 1);
    ASSERT_EQ(inner->GetChainNumber(), 2);
    context->UpdateChainRows(false);
    curve = context->graph->GetRect();
    const int lane = context->metrics.chainLaneHeight;
    ASSERT_EQ(context->graphTopFiller->GetRect().Height(), 2 * lane);
    Paint();
    // 200 pixels of 16384 ns and 50 pixels
    const std::wstring outerLabel = L"3.28 ms";
    const std::wstring innerLabel = L"0.82 ms";
    int outerTexts = 0;
    int innerTexts = 0;
    for (const auto& [text, y] : Texts()) {
        if (text == outerLabel) {
            ++outerTexts;
            EXPECT_GE(y, curve.top - lane - 2);
            EXPECT_LT(y, curve.top);
        } else if (text == innerLabel) {
            ++innerTexts;
            EXPECT_GE(y, curve.top - 2 * lane - 2);
            EXPECT_LT(y, curve.top - lane);
        }
    }
    // each label with its halo: 21 texts
    EXPECT_EQ(outerTexts, 2 * 21);
    EXPECT_EQ(innerTexts, 21);
    // a press in the inner lane finds the inner chain's first segment
    EXPECT_EQ(context->flagPanel->ChainSegmentAt({curve.left + 220, curve.top - lane - lane / 2}),
              inner->GetFirstMember());
}

// With "ShadeBetweenCursors" the columns from R + 2 up to B are tinted a
// quarter towards the colour halfway between background and highlight; the
// cursors' own lines are half tints of their colours.
TEST_F(FlagPanelPaint, BandBetweenTheCursorsAndTheirLines) {
    MiscSettings& misc = app::ProgramSettings::Instance()->GetMiscSettings();
    const bool saved = misc.shadeBetweenCursors;
    misc.shadeBetweenCursors = true;
    context->backgroundColor = Color(0xFFFFFF);
    context->flagHighlightColor = Color(0x0000FF);
    Add(L"R", 100, doc::FlagKind::Flag, RGB(255, 0, 0));
    Add(L"B", 200, doc::FlagKind::Flag, RGB(0, 0, 255));
    Paint();
    misc.shadeBetweenCursors = saved;
    const int y = curve.top + 10;
    // halfway colour 0x7F7FFE; white / 2 + white / 4 + that / 4
    EXPECT_EQ(At(150, y), Color(0xDDDDFD));
    EXPECT_EQ(At(102, y), Color(0xDDDDFD));
    EXPECT_EQ(At(199, y), Color(0xDDDDFD));
    EXPECT_EQ(At(200, y), Color(0x7F7FFE));  // B's line
    EXPECT_EQ(At(101, y), Color(0xFE7F7F));  // R's line
    EXPECT_EQ(At(99, y), kWhite);
    EXPECT_EQ(At(202, y), kWhite);
    // the band stops one row above the curve area's bottom; the lines reach into the tag row
    EXPECT_EQ(At(150, curve.bottom - 1), kWhite);
    EXPECT_EQ(At(100, curve.bottom + 3), Color(0xFE7F7F));
}

// A paint of columns that reach neither a cursor's line nor the tag row
// right of it (the curves' progress) leaves the cursor alone; one that
// reaches either draws the line and the tag.
TEST_F(FlagPanelPaint, ACursorIsPaintedOnlyWhereTheUpdateReachesIt) {
    Add(L"R", 100, doc::FlagKind::Flag, RGB(255, 0, 0));
    ASSERT_NE(document.GetFlagList().m_redCursor, nullptr);
    const int bottom = curve.bottom;
    const struct {
        const char* what;
        RectI update;  // relative to the curve area's left
        bool painted;
    } cases[] = {
        {"columns right of it", {300, curve.top, 320, bottom - 10}, false},
        {"columns left of it", {20, curve.top, 90, bottom - 10}, false},
        {"the columns of its line", {95, curve.top, 105, bottom - 10}, true},
        {"the tag row right of it", {300, bottom - 2, 320, bottom + 4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.ClearCalls();
        renderer.Clear(kWhite);
        renderer.ResetClip();
        renderer.IntersectClip(context->flagPanel->GetRect());
        const RectI update{curve.left + c.update.left, c.update.top, curve.left + c.update.right, c.update.bottom};
        context->flagPanel->Paint(renderer, update);
        const bool tagged = !Texts().empty() && Texts().front().first == L"R";
        EXPECT_EQ(tagged, c.painted);
        EXPECT_EQ(At(101, curve.top + 10) != kWhite, c.painted);
    }
}

}  // namespace

}  // namespace flag_panel_paint_test
