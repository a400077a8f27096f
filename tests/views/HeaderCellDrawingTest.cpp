// The header cell: its lines and fonts by height, the room icons take from
// the text, the needed width, the file-state button under the mouse, and its
// lightened border.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/RecordingRenderer.h"
#include "views/graph/GraphDrawing.h"

namespace header_cell_drawing_test {

namespace {

using common::renderer::Bitmap;
using common::renderer::Color;
using common::renderer::RectI;
using test::RecordedCall;
using test::RecordingRenderer;
using vis::Settings;
using vis::graph::CellHover;
using vis::graph::CellMargins;

// Draws header cells into a recording renderer and checks the recorded text, bitmap and filter
// calls, or single pixels, against positions worked out by hand. The fixture loads the icons once
// per test, keeps their ids and turns raw calls into short lists that can be compared directly.
// Tests that draw repeatedly clear the recorded calls before a draw they inspect, since the lists
// would otherwise include earlier cells. Most expected numbers derive from the cell rectangle less
// 2 pixels on each side, a character width of 8 and the margins below.
const Color kColors[6] = {Color(0x406080), Color(0x406080), Color(0x000000),
                          Color(0x111111), Color(0x222222), Color(0x333333)};
constexpr CellMargins kMargins{4, 2};

Settings::TextAndRule Label(const wchar_t* text) { return {text, vis::NameShortening{}}; }

class HeaderCellDrawing : public ::testing::Test {
protected:
    // The ids are read by call order, so m_iconIds[i] belongs to m_icons[i]. This has to happen
    // before ClearCalls, which also keeps the loading out of what the tests inspect.
    void SetUp() override {
        for (auto& icon : m_icons)
            icon.reset(m_renderer.LoadBitmap(1, L"PNG", nullptr, true));  // 16 x 16
        for (int i = 0; i < 5; ++i)
            m_iconIds[i] = m_renderer.Calls("LoadBitmap")[static_cast<std::size_t>(i)].bitmap;
        m_renderer.ClearCalls();
    }

    // needed and hover may be left out; the drawing then has no width to report and no button
    // state to update.
    void Draw(const RectI& rect, const wchar_t* first, const wchar_t* second, int flags, int* needed = nullptr,
              CellHover* hover = nullptr) {
        Bitmap* icons[5] = {m_icons[0].get(), m_icons[1].get(), m_icons[2].get(), m_icons[3].get(),
                            m_icons[4].get()};
        vis::graph::DrawHeaderCell(&m_renderer, rect, Label(first), Label(second), kMargins, kColors, icons, flags,
                                   needed, hover);
    }

    // Holds what identifies a drawn line. The defaulted comparison lets whole vectors be checked
    // at once, including order and number of lines.
    struct Line {
        int x, y, fontHeight;
        std::wstring text;
        Color color;
        bool operator==(const Line&) const = default;
    };
    // A call without a font gets height 0, so it fails the comparison instead of dereferencing
    // null.
    std::vector<Line> Lines() const {
        std::vector<Line> lines;
        for (const RecordedCall& call : m_renderer.Calls("DrawTextAt"))
            lines.push_back({static_cast<int>(call.numbers[0]), static_cast<int>(call.numbers[1]),
                             call.font ? call.font->height : 0, call.text, call.colors.at(0)});
        return lines;
    }
    // The bitmaps drawn, as {id, x, y}.
    std::vector<std::vector<int>> Icons() const {
        std::vector<std::vector<int>> icons;
        for (const RecordedCall& call : m_renderer.Calls("DrawBitmap"))
            icons.push_back({call.bitmap, static_cast<int>(call.numbers[0]), static_cast<int>(call.numbers[1])});
        return icons;
    }

    // Declared before the icons, so the bitmaps are destroyed while the renderer that loaded them
    // still exists.
    RecordingRenderer m_renderer{400, 200};
    std::unique_ptr<Bitmap> m_icons[5];
    int m_iconIds[5] = {};
};

TEST_F(HeaderCellDrawing, LinesAndFontsFollowTheCellHeight) {
    struct Case {
        const char* what;
        int height;
        std::vector<Line> lines;
    };
    const Color first = kColors[3];
    const Color second = kColors[4];
    // Cell at (10, 10), 200 wide: inner area from (12, 12); text at x 12 + 4.
    const Case cases[] = {
        // Below 20 pixels: one line in the smaller font (12), centred in the inner 14 pixels.
        {"18 high", 18, {{16, 13, 12, L"Speed", first}}},
        // Inner 36 >= 2 * 16 + 4: two lines 2 pixels down.
        {"40 high", 40, {{16, 14, 16, L"Speed", first}, {16, 30, 16, L"vehicle.speed", second}}},
        // Inner 34: two lines 1 pixel down.
        {"38 high", 38, {{16, 13, 16, L"Speed", first}, {16, 29, 16, L"vehicle.speed", second}}},
        // Inner 31: one bold line, centred.
        {"35 high", 35, {{16, 19, 16, L"Speed", first}}},
    };
    for (const Case& c : cases) {
        m_renderer.ClearCalls();
        Draw({10, 10, 210, 10 + c.height}, L"Speed", L"vehicle.speed", 0);
        EXPECT_EQ(Lines(), c.lines) << c.what;
    }
    // One line without a first text shows the second (a signal without a
    // symbol); two lines keep their places.
    m_renderer.ClearCalls();
    // At 18 pixels there is a single line. The second text moves into it and takes the first
    // line's colour as well.
    Draw({10, 10, 210, 28}, L"", L"vehicle.speed", 0);
    EXPECT_EQ(Lines(), (std::vector<Line>{{16, 13, 12, L"vehicle.speed", first}}));
    m_renderer.ClearCalls();
    // At 40 pixels there is room for both lines, so the empty first text is still drawn and the
    // second stays at y 30.
    Draw({10, 10, 210, 50}, L"", L"vehicle.speed", 0);
    EXPECT_EQ(Lines(), (std::vector<Line>{{16, 14, 16, L"", first}, {16, 30, 16, L"vehicle.speed", second}}));
    // Text at the top: no centring.
    m_renderer.ClearCalls();
    // The cell is 35 high like the last case above, but its line sits at y 13 instead of 19.
    Draw({10, 10, 210, 45}, L"Speed", L"", vis::graph::kCellTextAtTop);
    EXPECT_EQ(Lines(), (std::vector<Line>{{16, 13, 16, L"Speed", first}}));
}

// The status icon is 16 wide and ends 4 pixels before the inner right edge: 208 - 4 - 16 = 188. It
// is centred in the inner height, 12 + (36 - 16) / 2 = 22. The corner icon ends at the cell's
// outer corner, 210 - 16 = 194 and 50 - 16 = 34. With both present, the one further left limits
// the text.
TEST_F(HeaderCellDrawing, IconsTakeRoomFromTheTextAndTheNeededWidthCountsThem) {
    struct Case {
        const char* what;
        int flags;
        std::vector<std::vector<int>> icons;  // {index, x, y}
        int textRight;
    };
    // Cell {10, 10, 210, 50}: inner {12, 12, 208, 48}.
    const Case cases[] = {
        {"no icon", 0, {}, 208},
        {"status icon 0", vis::graph::kCellIcon0, {{0, 188, 22}}, 188},
        {"status icon 1", vis::graph::kCellIcon1, {{1, 188, 22}}, 188},
        {"icon 0 wins", vis::graph::kCellIcon0 | vis::graph::kCellIcon1, {{0, 188, 22}}, 188},
        {"corner icon", vis::graph::kCellCornerIcon, {{2, 194, 34}}, 194},
        {"status and corner", vis::graph::kCellIcon0 | vis::graph::kCellCornerIcon, {{0, 188, 22}, {2, 194, 34}},
         188},
    };
    for (const Case& c : cases) {
        m_renderer.ClearCalls();
        // Starts at 0 because the drawing raises the value but does not lower it; a value kept
        // from the previous case could hide a smaller result.
        int needed = 0;
        Draw({10, 10, 210, 50}, L"Temperature", L"", c.flags, &needed);
        std::vector<std::vector<int>> expected;
        for (const auto& icon : c.icons)
            expected.push_back({m_iconIds[icon[0]], icon[1], icon[2]});
        // Without an icon this is 88 + 210 + 4 + 2 - 208 = 96; a status icon moves the text limit
        // to 188 and raises the result to 116.
        EXPECT_EQ(Icons(), expected) << c.what;
        // 11 characters of 8 pixels, the margins and the room right of the text.
        EXPECT_EQ(needed, 88 + 210 + kMargins.left + kMargins.right - c.textRight) << c.what;
    }
    // A needed width only grows.
    int needed = 1000;
    // This cell needs 96, less than the 1000 passed in. One variable can therefore be handed to
    // several cells in turn and ends up with the widest need.
    Draw({10, 10, 210, 50}, L"Temperature", L"", 0, &needed);
    EXPECT_EQ(needed, 1000);
}

TEST_F(HeaderCellDrawing, ALongNameIsShortenedToTheRoomLeftOfTheIcons) {
    // The name has 37 characters, 296 pixels at 8 each, so it cannot fit beside the icon.
    Draw({10, 10, 210, 30}, L"a_very_long_signal_name_of_a_test_rig", L"", vis::graph::kCellIcon0);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // One bold line; room: text right 188 - right margin 2 - inner left 12 = 174 pixels.
    EXPECT_LE(static_cast<int>(lines[0].text.size()) * 8, 174);
    EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 3), L"...");
}

// The state is both input and output: drawing compares the mouse with the button and switches
// between shown and hot itself. Pressed, busy and none come back unchanged.
TEST_F(HeaderCellDrawing, TheFileStateButtonLightsUpUnderTheMouse) {
    struct Case {
        const char* what;
        std::int32_t state;
        common::renderer::PointI mouse;
        int flags;
        std::int32_t stateAfter;
        std::vector<std::vector<int>> icons;  // {index, x, y}
        int spinnerDots;
    };
    // Cell {10, 10, 210, 50}: the button at (188, 18).
    const Case cases[] = {
        {"shown, mouse away", vis::graph::kFileStateShown, {0, 0}, 0, vis::graph::kFileStateShown, {{3, 188, 18}}, 0},
        {"shown, mouse on it", vis::graph::kFileStateShown, {190, 20}, 0, vis::graph::kFileStateHot, {{4, 188, 18}},
         0},
        {"hot, mouse left", vis::graph::kFileStateHot, {0, 0}, 0, vis::graph::kFileStateShown, {{3, 188, 18}}, 0},
        {"pressed", vis::graph::kFileStatePressed, {190, 20}, 0, vis::graph::kFileStatePressed, {{4, 189, 19}}, 0},
        {"busy", vis::graph::kFileStateBusy, {0, 0}, 0, vis::graph::kFileStateBusy, {}, 8},
        {"text at the top hides it", vis::graph::kFileStateShown, {190, 20}, vis::graph::kCellTextAtTop,
         vis::graph::kFileStateShown, {}, 0},
        {"none", vis::graph::kFileStateNone, {190, 20}, 0, vis::graph::kFileStateNone, {}, 0},
    };
    for (const Case& c : cases) {
        m_renderer.ClearCalls();
        // A copy, since the drawing writes through the pointer and the case table is const.
        std::int32_t state = c.state;
        CellHover hover{c.mouse, &state};
        Draw({10, 10, 210, 50}, L"Speed", L"", c.flags, nullptr, &hover);
        EXPECT_EQ(state, c.stateAfter) << c.what;
        std::vector<std::vector<int>> expected;
        for (const auto& icon : c.icons)
            expected.push_back({m_iconIds[icon[0]], icon[1], icon[2]});
        EXPECT_EQ(Icons(), expected) << c.what;
        int filters = 0;
        // Counts the filters recorded at depth 0 and leaves out those nested in another recorded
        // call. The busy state yields 8 for the spinner and 1 for the border, 9 together.
        for (const RecordedCall& call : m_renderer.Calls("ApplyFilter"))
            filters += call.depth == 0;
        EXPECT_EQ(filters, c.spinnerDots + 1) << c.what;  // and the border
    }
}

// The inner area spans 12 to 58 across and 12 to 48 down with the far edges excluded, so the
// ring's last pixels are at x 57 and y 47. The texts are empty to keep glyphs away from the
// sampled pixels.
TEST_F(HeaderCellDrawing, TheBorderRingIsLightenedAndTheCornersStay) {
    Draw({10, 10, 60, 50}, L"", L"", 0);
    const Color fill = kColors[0];
    const Color lighter = common::renderer::BlendColorTowards(fill, Color(0xFFFFFF), 1);
    EXPECT_EQ(m_renderer.PixelAt(30, 30), fill);     // inside
    EXPECT_EQ(m_renderer.PixelAt(30, 12), lighter);  // ring, top
    EXPECT_EQ(m_renderer.PixelAt(30, 47), lighter);  // ring, bottom
    EXPECT_EQ(m_renderer.PixelAt(12, 30), lighter);  // ring, left
    EXPECT_EQ(m_renderer.PixelAt(57, 30), lighter);  // ring, right
    // A pixel in a corner belongs to two sides of the ring, yet it keeps the plain fill.
    EXPECT_EQ(m_renderer.PixelAt(12, 12), fill);     // corner square
    EXPECT_EQ(m_renderer.PixelAt(57, 47), fill);
    // Too narrow: nothing at all.
    m_renderer.ClearCalls();
    // The cell is 1 pixel wide, so taking 2 pixels off each side leaves no inner area. Even the
    // background is skipped, not just the text.
    Draw({100, 10, 101, 50}, L"Speed", L"", 0);
    EXPECT_TRUE(m_renderer.OuterCalls().empty());
}

}  // namespace

}  // namespace header_cell_drawing_test
