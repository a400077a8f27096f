// The tree of a two-day document at 1280 x 800 in the "One &Hour" range,
// painted through the hybrid renderer: the time bar's mode button, its four
// range buttons and its thumb where the bar puts them; and the images that
// the context loads through the renderer.
#include <gtest/gtest.h>

#include <memory>

#include "document/Document.h"
#include "foundation/renderer/GdiHybridRenderer.h"
#include "foundation/renderer/GraphEx.h"
#include "tests/foundation/renderer/DibCanvas.h"
#include "tests/views/FakePanelOwner.h"
#include "tests/views/PictureFile.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"

namespace views_test {
namespace {

using vis::graph::GraphContext;
using vis::graph::HorzScrollBarPanel;
using vis::layout::ScrollBarPanel;

constexpr std::int64_t kHour = 3'600'000'000'000;
constexpr std::int64_t kStart = 1'767'571'200'000'000'000;  // 2026-01-05 00:00 UTC

class GraphPicture : public testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        document.SetStartTime(kStart);
        document.SetEndTime(kStart + 48 * kHour);
        renderer_test::DibCanvas screen(16, 16);
        common::renderer::GdiHybridRenderer measuring(&screen.dc);
        context = std::make_unique<GraphContext>(nullptr, nullptr, measuring, &document);
        context->SetOwner(&owner);
        context->BuildPanels(true, true);
        context->SetRect(RectI{0, 0, 1280, 800});
        context->OnDocumentChange(1, nullptr);
    }
    void TearDown() override {
        context.reset();
        GraphEx_Exit();
    }

    doc::Document document;
    FakePanelOwner owner;
    std::unique_ptr<GraphContext> context;
};

TEST_F(GraphPicture, TimeBarShowsTheModeButtonRangeButtonsAndThumbOfTheHour) {
    HorzScrollBarPanel& bar = *context->horzScrollBar;
    bar.SetPosition(kStart + 30 * kHour);
    ASSERT_TRUE(bar.SetMode(HorzScrollBarPanel::kOneHour));
    bar.SetPosition(kStart + 30 * kHour + kHour / 2);  // the middle of the hour
    renderer_test::DibCanvas canvas(1280, 800, RGB(255, 0, 255));
    {
        common::renderer::GdiHybridRenderer renderer(&canvas.dc);
        context->Paint(renderer, RectI{0, 0, 1280, 800});
    }
    SavePicture(canvas.dc, "graph-tree-one-hour.png");

    const int top = 784;
    const int middle = 792;
    // The mode button under the header and axis columns, without the last
    // grip's width: a frame, a light face, its text and a dark down arrow.
    const COLORREF frame = RGB(0xD5, 0xD5, 0xD5);  // thumb colour blended twice towards the track
    const COLORREF face = RGB(0xFA, 0xFA, 0xFA);   // track colour blended twice towards white
    EXPECT_EQ(canvas.Pixel(0, top), frame);
    EXPECT_EQ(canvas.Pixel(202, middle), frame);
    EXPECT_EQ(canvas.Pixel(3, middle), face);
    EXPECT_EQ(canvas.Pixel(205, middle), RGB(0xF0, 0xF0, 0xF0));  // the grip's width: track
    int dark = 0;
    for (int x = 187; x < 203; ++x)
        dark += canvas.Pixel(x, 789) == RGB(0x40, 0x40, 0x40);
    EXPECT_GE(dark, 3);
    int text = 0;
    for (int x = 4; x < 100; ++x)
        for (int y = top + 2; y < 798; ++y)
            text += GetRValue(canvas.Pixel(x, y)) < 0x80;
    EXPECT_GT(text, 20);  // "One Hour"

    // The range buttons: "-24", "-1" after the mode button, "+1", "+24" at
    // the end, each 24 pixels wide with a label in the thumb colour.
    bar.Layout();
    struct Button {
        int part;
        int left;
    };
    const Button buttons[] = {{HorzScrollBarPanel::kBackFar, 210},
                              {HorzScrollBarPanel::kBackNear, 234},
                              {HorzScrollBarPanel::kForwardNear, 1232},
                              {HorzScrollBarPanel::kForwardFar, 1256}};
    for (const Button& b : buttons) {
        const RectI& rect = bar.GetPart(b.part).rect;
        EXPECT_EQ(rect.left, b.left) << b.part;
        EXPECT_EQ(rect.Width(), 24) << b.part;
        int label = 0;
        for (int x = rect.left; x < rect.right; ++x)
            for (int y = top; y < 800; ++y)
                label += canvas.Pixel(x, y) != RGB(0xF0, 0xF0, 0xF0);
        EXPECT_GT(label, 3) << b.part;
    }

    // The thumb starts in the middle of the track between the arrows
    // (274 ... 1216) and is as long as the visible two minutes of the hour.
    const RectI thumb = bar.GetPart(ScrollBarPanel::kThumb).rect;
    EXPECT_EQ(bar.GetPart(ScrollBarPanel::kStartArrow).rect.left, 258);
    EXPECT_EQ(bar.GetPart(ScrollBarPanel::kEndArrow).rect.right, 1232);
    EXPECT_NEAR(thumb.left, (274 + 1216) / 2, 1);
    EXPECT_NEAR(thumb.Width(), 942 * 920 / GraphContext::kInitialScale / kHour, 1);
    EXPECT_EQ(canvas.Pixel((thumb.left + thumb.right) / 2, middle), RGB(0x85, 0x85, 0x85));
    EXPECT_EQ(canvas.Pixel((thumb.left + thumb.right) / 2, top + 1), RGB(0xF0, 0xF0, 0xF0));
}

TEST_F(GraphPicture, ImagesOfTheCaptionsAndTheTimeAxisAreLoaded) {
    struct Image {
        common::renderer::Bitmap* bitmap;
        int width, height;
    };
    const Image images[] = {
        {context->captionIcons[vis::graph::kFileStateIcon].get(), 11, 13},
        {context->captionIcons[vis::graph::kFileStateHotIcon].get(), 11, 13},
        {context->timeAxisIcons[vis::graph::kDayIcon].get(), 13, 13},
        {context->timeAxisIcons[vis::graph::kNightIcon].get(), 13, 13},
    };
    for (const Image& image : images) {
        ASSERT_NE(image.bitmap, nullptr);
        EXPECT_EQ(image.bitmap->GetWidth(), image.width);
        EXPECT_EQ(image.bitmap->GetHeight(), image.height);
    }
    for (const auto& icon : context->captionIcons)
        EXPECT_NE(icon, nullptr);
}

}  // namespace
}  // namespace views_test
