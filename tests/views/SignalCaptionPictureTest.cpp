// Signal captions in every state drawn side by side; the selection fill, the
// icons' places and the one-line font checked at named pixels. The strip is
// saved as a PNG (kept in ORVALEN_PICTURE_DIR when set).
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/renderer/GraphEx.h"
#include "tests/views/PictureFile.h"
#include "views/COrvalenVisWnd.h"
#include "tests/views/PaneTestSupport.h"

namespace signal_caption_picture_test {

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 40;

struct State {
    const char* name;
    bool selected;
    bool focusedCurrent;
    bool windowFocused;
    bool grey;
    std::int64_t offset;
    bool linked;
    int height;
};

const State kStates[] = {
    {"normal", false, false, false, false, 0, false, kHeight},
    {"selected, focused", true, false, true, false, 0, false, kHeight},
    {"selected, unfocused", true, false, false, false, 0, false, kHeight},
    {"current", false, true, true, false, 0, false, kHeight},
    {"grey", false, false, false, true, 0, false, kHeight},
    {"offset > 0", false, false, false, false, 5, false, kHeight},
    {"offset < 0", true, false, true, false, -5, false, kHeight},
    {"linked", false, false, false, false, 0, true, kHeight},
    {"15 high", false, false, false, false, 0, false, 15},
};
constexpr int kCount = static_cast<int>(std::size(kStates));

class SignalCaptions : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        pane = std::make_unique<pane_test::RowPane>(nullptr);  // makes the class-wide images
        CClientDC screen(nullptr);
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kWidth * kCount, kHeight));
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kWidth * kCount, kHeight, RGB(255, 0, 255));
        for (int i = 0; i < kCount; ++i) {
            const State& s = kStates[i];
            COrvalenVisWnd::DrawSignalCaption(nullptr, &dc, Cell(i), L"Engine speed", vis::NameShortening{},
                                              L"Bus / motor", vis::NameShortening{}, s.selected, s.focusedCurrent,
                                              s.windowFocused, s.grey, s.offset, s.linked, &tips, i);
        }
        views_test::SavePicture(dc, "signal_captions.png");
    }
    void TearDown() override {
        pane.reset();
        GraphEx_Exit();
    }
    static CRect Cell(int i) { return CRect(i * kWidth, 0, (i + 1) * kWidth, kStates[i].height); }
    COLORREF At(int cell, int x, int y) { return dc.GetPixel(cell * kWidth + x, y); }
    // The rows of a cell holding a dark pixel (text; smoothing blends its edges).
    std::pair<int, int> DarkRows(int cell) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 5; x < kWidth - 5; ++x)
                if (Dark(At(cell, x, y))) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        return {first, last};
    }

    std::unique_ptr<pane_test::RowPane> pane;
    CDC dc;
    CBitmap bitmap;
    COrvalenVisWnd::CaptionTips tips;

    static bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }
    // Blue well above red: the linked mark's rings, even where smoothed.
    static bool Bluish(COLORREF c) { return GetBValue(c) > GetRValue(c) + 60; }
};

TEST_F(SignalCaptions, SelectionFillsDifferWithTheFocus) {
    const COLORREF normal = At(0, kWidth / 2, kHeight - 4);
    const COLORREF focused = At(1, kWidth / 2, kHeight - 4);
    const COLORREF unfocused = At(2, kWidth / 2, kHeight - 4);
    EXPECT_NE(focused, normal);
    EXPECT_NE(unfocused, focused);
    EXPECT_NE(At(4, kWidth / 2, kHeight - 4), normal);  // grey
    // Nothing is drawn outside a cell.
    EXPECT_EQ(dc.GetPixel(8 * kWidth + 5, 20), RGB(255, 0, 255));
}

TEST_F(SignalCaptions, OffsetArrowsStandAtTheRightEdgeCentred) {
    // The arrow is 5 x 9 and fully opaque on its middle row.
    const int left = kWidth - 5 - 5;
    const int middle = (kHeight - 9) / 2 + 4;
    for (int x = left; x < left + 5; ++x)
        EXPECT_EQ(At(5, x, middle), GetSysColor(COLOR_WINDOWTEXT)) << x;
    EXPECT_NE(At(5, left + 5, middle), GetSysColor(COLOR_WINDOWTEXT));
    // Pointing right: only the tip column's middle is set at the right.
    EXPECT_NE(At(5, left + 4, middle - 2), GetSysColor(COLOR_WINDOWTEXT));
    // Pointing left on a selection: the tip is at the left, in the
    // highlight-text colour unless the look is themed.
    const COLORREF expected = GraphEx_IsThemeActive() ? GetSysColor(COLOR_WINDOWTEXT)
                                                      : GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_EQ(At(6, left, middle), expected);
    EXPECT_NE(At(6, left, middle - 2), expected);
}

TEST_F(SignalCaptions, TheLinkedMarkSitsInTheBottomRightCorner) {
    // 9 x 7, one pixel in; its rings' bottom row is the image's sixth.
    const int left = kWidth - 1 - 9;
    const int top = kHeight - 1 - 7;
    EXPECT_TRUE(Bluish(At(7, left, top + 5)));
    EXPECT_TRUE(Bluish(At(7, left + 6, top + 1)));  // the right column lies under the outline
    EXPECT_FALSE(Bluish(At(7, left - 3, top + 3)));
    EXPECT_FALSE(Bluish(At(0, left, top + 5)));
}

TEST_F(SignalCaptions, AFifteenPixelCellWritesOneSmallerLine) {
    const auto [firstSmall, lastSmall] = DarkRows(8);
    ASSERT_GE(firstSmall, 0);
    EXPECT_LT(lastSmall, 15);
    TEXTMETRICW bold{};
    dc.SelectObject(GraphEx_GetBoldFont());
    dc.GetTextMetrics(&bold);
    // One line, in a font lower than the bold one.
    EXPECT_LT(lastSmall - firstSmall + 1, bold.tmHeight);
    // The tall cell writes its first line in dark text within one text height.
    const auto [firstTall, lastTall] = DarkRows(0);
    ASSERT_GE(firstTall, 0);
    EXPECT_LE(lastTall - firstTall + 1, bold.tmHeight);
}

TEST_F(SignalCaptions, AOneLineCellWithoutAPrimaryTextWritesTheSecondary) {
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 0, 255));
    const CRect cell(0, 0, kWidth, 15);
    COrvalenVisWnd::DrawSignalCaption(nullptr, &dc, cell, L"", vis::NameShortening{}, L"Bus / motor",
                                      vis::NameShortening{}, false, false, false, false, 0, false, &tips, 98);
    const auto [first, last] = DarkRows(0);
    EXPECT_GE(first, 0);
    EXPECT_LT(last, 15);
}

TEST_F(SignalCaptions, ShortenedCaptionsLeaveATipWithBothFullTexts) {
    CRect narrow(0, 0, 40, kHeight);
    COrvalenVisWnd::DrawSignalCaption(nullptr, &dc, narrow, L"Engine speed", vis::NameShortening{}, L"Bus / motor",
                                      vis::NameShortening{}, false, false, false, false, 0, false, &tips, 99);
    ASSERT_EQ(tips.count(99), 1u);
    EXPECT_EQ(tips[99].rect, narrow);
    EXPECT_EQ(tips[99].texts, (std::vector<std::wstring>{L"Engine speed\nBus / motor"}));
    // The wide cells needed no tip.
    EXPECT_EQ(tips.count(0), 0u);
}

}  // namespace

}  // namespace signal_caption_picture_test
