// The table's time column at its built-in width holds the current time
// format's texts whole in the interface font, follows a change of the format
// or the time line, and a width the trace stores or the user chooses stays.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/services/ProgramSettings.h"
#include "foundation/XmlString.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/win32/utf8.h"
#include "tests/views/TableWindowSupport.h"

namespace table_test {
namespace {

constexpr int kBuiltInWidth = 150;  // px, "TimeColumn" of a column nobody sized
constexpr int kTimeTextRoom = 10;   // px of a time cell beside its text

struct FormatCase {
    std::string name;
    bool relative;
    int format;  // 0..7 absolute, 8..15 relative
};

class TableTimeColumn : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        vis::Settings& settings = Settings();
        m_relative = settings.IsRelativeTime();
        m_formats = {settings.GetStoredFormat(false), settings.GetStoredFormat(true)};
    }
    void TearDown() override {
        Settings().SetTimeFormats(m_relative, m_formats[0], m_formats[1]);
        TableTest::TearDown();
    }
    static vis::Settings& Settings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

    // Opens the trace and lets the table fit its widths as a trace opens.
    void Open() {
        Show(2, 2000);
        document->UpdateAllViews(nullptr, kHintOpened);
        Redraw();
    }
    // The options' change of the format, as every document hears of it.
    void ChooseFormat(bool relative, int format) {
        Settings().SetTimeFormats(relative, relative ? m_formats[0] : format,
                                  relative ? format : m_formats[1]);
        document->UpdateAllViews(nullptr, kHintDisplaySettings);
        Redraw();
    }
    // Every time cell of the page shows its whole text, measured in the
    // font the table draws with against the room of the cell.
    void ExpectTimesWhole() {
        ASSERT_GT(table->GetRowsDrawn(), 0);
        for (const auto& [key, tip] : table->GetToolTips())
            EXPECT_FALSE(key >= (std::int64_t{1} << 32) && (key & 0xFFFFFFFF) == 0)
                << "row " << (key >> 32) - 1 << " shortened: " << platform::WideToUtf8(tip.texts.front());
        CClientDC dc(table);
        CFont* old = dc.SelectObject(GraphEx_GetUIFont());
        for (std::int64_t time : {document->GetStartTime(), document->GetEndTime()}) {
            const std::wstring text = document->Format(time, doc::Document::kRound, false);
            EXPECT_LE(dc.GetTextExtent(text.c_str()).cx, table->GetTimeColumnShown() - kTimeTextRoom)
                << platform::WideToUtf8(text);
        }
        dc.SelectObject(old);
    }
    std::string SavedTimeColumn() {
        DM::XmlString writer(true);
        writer.OpenElement("Panes", true);
        table->SaveSettings(writer);
        writer.CloseElement(true);
        const std::string text = writer.GetText();
        const auto begin = text.find("<TimeColumn>");
        const auto end = text.find("</TimeColumn>");
        if (begin == std::string::npos || end == std::string::npos)
            return "";
        return text.substr(begin + 12, end - begin - 12);
    }
    void LoadTimeColumn(int width) {
        const std::string text =
            "<Panes><VisTable><TimeColumn>" + std::to_string(width) + "</TimeColumn></VisTable></Panes>";
        DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
        DM::XmlString panes(false);
        ASSERT_TRUE(reader.FindElement("Panes", false, false) && reader.EnterElement(panes, false));
        table->LoadSettings(panes);
    }

    bool m_relative = false;
    std::array<int, 2> m_formats{};
};

class TableTimeColumnFormats : public TableTimeColumn, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TableTimeColumnFormats, TheBuiltInWidthHoldsEveryTimeOfTheFormatAndFollowsItsChange) {
    const FormatCase& c = GetParam();
    Open();
    ExpectTimesWhole();
    ChooseFormat(c.relative, c.format);
    EXPECT_TRUE(table->IsTimeColumnFollowingFormat());
    ExpectTimesWhole();
    // Nobody sized the column: the trace keeps the built-in width, whatever
    // the font made of it.
    EXPECT_EQ(SavedTimeColumn(), std::to_string(kBuiltInWidth));
}

INSTANTIATE_TEST_SUITE_P(Formats, TableTimeColumnFormats,
                         ::testing::Values(FormatCase{"Milliseconds", false, 1},
                                           FormatCase{"Microseconds", false, 2},
                                           FormatCase{"Nanoseconds", false, 3},
                                           FormatCase{"NanosecondsWithoutDate", false, 7},
                                           FormatCase{"RelativeNanoseconds", true, 11}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TableTimeColumn, AStoredOrChosenWidthStaysAsItIsAcrossFormats) {
    Open();
    LoadTimeColumn(120);
    EXPECT_FALSE(table->IsTimeColumnFollowingFormat());
    EXPECT_EQ(table->GetTimeColumnWidth(), 120);
    ChooseFormat(false, 3);
    document->UpdateAllViews(nullptr, kHintOpened);
    EXPECT_EQ(table->GetTimeColumnWidth(), 120);
    EXPECT_EQ(SavedTimeColumn(), "120");

    // The built-in width a trace stores follows the format again.
    LoadTimeColumn(kBuiltInWidth);
    document->UpdateAllViews(nullptr, kHintOpened);
    Redraw();
    EXPECT_TRUE(table->IsTimeColumnFollowingFormat());
    ExpectTimesWhole();

    // A width the user drags stays, as the splitter leaves it.
    table->SetColumnWidths(200, 150);
    ChooseFormat(false, 1);
    EXPECT_EQ(table->GetTimeColumnWidth(), 200);
    EXPECT_EQ(SavedTimeColumn(), "200");
}

}  // namespace
}  // namespace table_test
