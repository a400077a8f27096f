// The table pane's copies read back from the clipboard: Ctrl+C on the
// current row, a whole row, the selected columns with both options, the
// cursor range, and a copy without a column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gui/ClipboardText.h"
#include "resources/resource.h"
#include "tests/views/TableMenuSupport.h"

namespace table_test {
namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t at) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(at, start)) != std::wstring::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

class TableClipboard : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        Show();
        header = CVisTable::IsCopyWithHeader();
        time = CVisTable::IsCopyWithTime();
        CopyToClipboard(L"before");
    }
    void TearDown() override {
        // The options are program-wide: put them back.
        if (table != nullptr) {
            if (CVisTable::IsCopyWithHeader() != header)
                table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyWithHeader);
            if (CVisTable::IsCopyWithTime() != time)
                table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyWithTime);
        }
        TableTest::TearDown();
    }
    // "Selected Columns" acts for a column right-clicked on; the pop-up
    // closes unanswered. The click makes column the only selected signal.
    void RightClickOn(int column) {
        POINT at{table->GetColumnX(column) + 10, RowTop(0) + 2};
        ::ClientToScreen(table->m_hWnd, &at);
        platform::SimulateMouseMove(at);
        platform::SimulateMouseButton(platform::MouseButton::Right, true, at);
        platform::SimulateMouseButton(platform::MouseButton::Right, false, at);
        Paint();
        ASSERT_EQ(table->GetHitColumn(), column);
    }
    void CtrlC() {
        platform::SimulateKey(VK_CONTROL, true);
        platform::SimulateKey('C', true);
        platform::SimulateKey('C', false);
        platform::SimulateKey(VK_CONTROL, false);
        Paint();
    }
    std::wstring TimeText(std::int64_t at) { return document->Format(at, doc::Document::kRound, false); }

    bool header = true;
    bool time = true;
};

TEST_F(TableClipboard, CtrlCCopiesTheCurrentSignalsCellOfTheCurrentRowWhereverThePageIs) {
    // Without a current row nothing is copied.
    document->SetCurrentIndex(1);
    CtrlC();
    EXPECT_EQ(ClipboardText(), L"before");

    Key(VK_DOWN);
    Key(VK_DOWN);
    const std::int64_t current = *table->GetCurrentTime();
    ASSERT_FALSE(Cell(current, 1).empty());
    // The page moves on; the current row is no longer shown.
    Key(VK_END);
    table->ScrollToTime(document->GetEndTime());
    Paint();
    table->SetFocus();
    // Ctrl+C takes the current row's time, not a row of the page.
    const std::int64_t last = *table->GetCurrentTime();
    CtrlC();
    EXPECT_EQ(ClipboardText(), Cell(last, 1));

    // Without a current signal nothing is copied.
    CopyToClipboard(L"before");
    document->SetCurrentIndex(-1);
    CtrlC();
    EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(TableClipboard, ARowHoldsTheTimeAndEveryVisibleSignalRegardlessOfSelectionAndOptions) {
    document->GetSignals()[2]->SetVisible(false);
    table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyWithTime);  // the options do not count here
    const std::int64_t at = Step(document->GetStartTime(), 3);
    table->CopyRow(at);
    const std::vector<std::wstring> fields = Split(ClipboardText(), L'\t');
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], TimeText(at));
    EXPECT_EQ(fields[1], Cell(at, 0));
    EXPECT_EQ(fields[2], Cell(at, 1));
}

struct OptionCase {
    std::string name;
    bool header;
    bool time;
};

class TableCopyOptions : public TableClipboard, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(TableCopyOptions, SelectedColumnsBesideAnUnselectedOneKeepEveryDistinctTime) {
    const OptionCase& c = GetParam();
    if (CVisTable::IsCopyWithHeader() != c.header)
        table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyWithHeader);
    if (CVisTable::IsCopyWithTime() != c.time)
        table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyWithTime);
    // Signal 1 selected, 0 and 2 visible but not.
    document->GetSignals()[1]->SetSelected(true);
    const std::int64_t from = document->GetStartTime();
    const std::int64_t to = Step(from, 9);
    const std::wstring text = std::wstring(table->BuildCopyText(from, to).GetString());
    std::vector<std::wstring> lines = Split(text, L'\n');
    ASSERT_EQ(lines.back(), L"") << "every line ends with a line feed";
    lines.pop_back();
    std::size_t first = 0;
    if (c.header) {
        ASSERT_FALSE(lines.empty());
        const std::vector<std::wstring> labels = Split(lines[0], L'\t');
        EXPECT_EQ(labels.size(), c.time ? 2u : 1u);
        if (c.time)
            EXPECT_EQ(labels[0], L"Time");
        first = 1;
    }
    // Ten distinct times of the three visible signals, each a line.
    ASSERT_EQ(lines.size() - first, 10u);
    std::int64_t at = from;
    for (std::size_t i = first; i < lines.size(); ++i, at = Step(at, 1)) {
        const std::vector<std::wstring> fields = Split(lines[i], L'\t');
        ASSERT_EQ(fields.size(), c.time ? 2u : 1u) << i;
        if (c.time)
            EXPECT_EQ(fields[0], TimeText(at));
        EXPECT_EQ(fields.back(), Cell(at, 1)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, TableCopyOptions,
                         ::testing::Values(OptionCase{"HeaderAndTime", true, true},
                                           OptionCase{"TimeOnly", false, true},
                                           OptionCase{"HeaderOnly", true, false},
                                           OptionCase{"Neither", false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TableClipboard, TheCursorRangeCopiesBetweenTheCursorsAndNoColumnEmptiesTheClipboard) {
    RightClickOn(1);
    const std::int64_t start = document->GetStartTime();
    // The blue cursor first in time.
    AddFlag(L"R", Step(start, 6), RGB(255, 0, 0));
    AddFlag(L"B", Step(start, 2), RGB(0, 0, 255));
    ASSERT_NE(document->GetFlagList().m_redCursor, nullptr);
    table->SendMessage(WM_COMMAND, CVisTable::kCmdCopyCursorRange);
    std::wstring copied = ClipboardText();
    std::erase(copied, L'\r');  // the clipboard ends lines with CR LF
    EXPECT_EQ(copied, std::wstring(table->BuildCopyText(Step(start, 2), Step(start, 6)).GetString()));
    const std::vector<std::wstring> lines = Split(copied, L'\n');
    EXPECT_EQ(lines.size(), (CVisTable::IsCopyWithHeader() ? 1u : 0u) + 5u + 1u);

    EXPECT_NE(copied.find(L"\t-"), std::wstring::npos) << "signal 1's values";
    document->GetSignals()[1]->SetSelected(false);
    table->SendMessage(WM_COMMAND, CVisTable::kCmdCopySelectedColumns);
    EXPECT_EQ(ClipboardText(), L"<none>");
}

// The limit is lowered so that a few hundred rows cross it.
TEST_F(TableClipboard, ACopyBeyondTheLimitIsCutAfterTheLineThatCrossedItWithAWarning) {
    struct LimitGuard {
        explicit LimitGuard(int limit) : previous(CVisTable::SetCopyLimit(limit)) {}
        ~LimitGuard() { CVisTable::SetCopyLimit(previous); }
        int previous;
    };
    RightClickOn(1);
    const std::wstring whole(table->BuildCopyText(document->GetStartTime(), document->GetEndTime()).GetString());
    ASSERT_GT(whole.size(), 2000u);
    const std::wstring warning = doc_test::Text(IDS_TABLE_COPY_TOO_LARGE);

    // Exactly at the limit the copy is whole and nobody is warned.
    {
        LimitGuard limit(static_cast<int>(whole.size()));
        table->SendMessage(WM_COMMAND, CVisTable::kCmdCopySelectedColumns);
    }
    std::wstring copied = ClipboardText();
    std::erase(copied, L'\r');
    EXPECT_EQ(copied, whole);
    EXPECT_TRUE(boxes.empty());

    constexpr int kLimit = 1000;
    {
        LimitGuard limit(kLimit);
        table->SendMessage(WM_COMMAND, CVisTable::kCmdCopySelectedColumns);
    }
    copied = ClipboardText();
    std::erase(copied, L'\r');
    ASSERT_GT(copied.size(), static_cast<std::size_t>(kLimit));
    ASSERT_EQ(copied.back(), L'\n');
    EXPECT_EQ(whole.compare(0, copied.size(), copied), 0) << "the copy is the start of the whole";
    const std::size_t lastLine = copied.rfind(L'\n', copied.size() - 2) + 1;
    EXPECT_LE(lastLine, static_cast<std::size_t>(kLimit)) << "the line before the last stayed within the limit";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, warning);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
}

}  // namespace
}  // namespace table_test
