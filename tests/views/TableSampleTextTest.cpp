// Character and string samples in the table and in its copies: a cell reads
// as the sample bar shows the sample (CHAR and WCHAR escaped), and every copy
// reads back, as a spreadsheet reads tab-separated text, into the table's
// rows and columns with the cells' texts, whatever the strings hold.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "storage/trace/Signal.h"
#include "tests/support/TraceFileWriter.h"
#include "tests/views/TableMenuSupport.h"

namespace table_test::sample_text {
namespace {

constexpr std::int64_t kStart = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::uint32_t kCharType = 17;
constexpr std::uint32_t kWcharType = 19;
constexpr std::uint32_t kStr8Type = 21;

enum Column { kChar, kWchar, kStr8, kColumns };

// One sample per row, in its signal's column; the others are empty there.
struct SampleCase {
    const char* what;
    Column column;
    std::string sample;  // as stored: a byte, two bytes little-endian, or the string
    std::wstring cell;
};

const SampleCase kCases[] = {
    {"CHAR tab", kChar, "\x09", L"(09)"},
    {"CHAR line feed", kChar, "\x0A", L"(0A)"},
    {"CHAR carriage return", kChar, "\x0D", L"(0D)"},
    {"CHAR zero", kChar, std::string(1, '\0'), L"(00)"},
    {"CHAR double quote", kChar, "\x22", L"\""},
    {"CHAR a-umlaut", kChar, "\xE4", L"(E4)"},
    {"CHAR letter", kChar, "A", L"A"},
    {"WCHAR noncharacter", kWchar, "\xFF\xFF", L"(FFFF)"},
    {"WCHAR escape", kWchar, std::string("\x1B\x00", 2), L"(001B)"},
    {"WCHAR a-umlaut", kWchar, std::string("\xE4\x00", 2), L"\u00E4"},
    {"STR8 line break, tab and quote", kStr8, "\r\n\t<&>\"", L"\r\n\t<&>\""},
    {"STR8 quoted word, lone line feed and return", kStr8, "say \"hi\"\tthen\nnext\rlast",
     L"say \"hi\"\tthen\nnext\rlast"},
    {"STR8 a lone quote", kStr8, "\"", L"\""},
};
constexpr int kRows = static_cast<int>(std::size(kCases));

// Tab-separated text as spreadsheets read it: fields end at a tab, lines at
// CR LF, LF or CR; a field that begins with a double quote runs to the quote
// that closes it, two quotes in it standing for one.
std::vector<std::vector<std::wstring>> ReadTabSeparated(std::wstring_view text) {
    std::vector<std::vector<std::wstring>> lines;
    std::vector<std::wstring> line;
    std::wstring field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L'"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == L'"' && (i + 1 == text.size() || text[i + 1] != L'"')) {
                    ++i;
                    break;
                }
                if (text[i] == L'"')
                    ++i;
                field += text[i];
            }
        }
        while (i < text.size() && text[i] != L'\t' && text[i] != L'\r' && text[i] != L'\n')
            field += text[i++];
        line.push_back(std::move(field));
        field.clear();
        if (i == text.size())
            break;
        if (text[i++] == L'\t') {
            if (i == text.size())
                line.emplace_back();
            continue;
        }
        if (text[i - 1] == L'\r' && i < text.size() && text[i] == L'\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The clipboard ends lines with CR LF, also those inside a quoted field.
std::wstring OnClipboard(const std::wstring& text) {
    std::wstring result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            result += L'\r';
        result += text[i];
    }
    return result;
}

class TableSampleText : public TableMenuTest {
protected:
    void SetUp() override {
        TableMenuTest::SetUp();
        const std::wstring path = PathOf("characters.ovtrace");
        {
            test::TraceFileWriter writer;
            ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
            writer.AddSource(0, L"Logger", L"Bus");
            const std::size_t signals[kColumns] = {
                writer.AddSignal(0, 0, L"Char", kCharType, 1),
                writer.AddSignal(0, 1, L"Wide", kWcharType, 2),
                writer.AddSignal(0, 2, L"Text", kStr8Type, DM::Signal::kVaryingSize),
            };
            // The header's labels are the symbols: one holds a tab, one quotes.
            writer.SetSignalTexts(signals[kChar], L"Char\tacter", L"", L"");
            writer.SetSignalTexts(signals[kWchar], L"Wide", L"", L"");
            writer.SetSignalTexts(signals[kStr8], L"Text \"8\"", L"", L"");
            std::vector<std::int64_t> stamps[kColumns];
            std::vector<std::string> samples[kColumns];
            for (int row = 0; row < kRows; ++row) {
                stamps[kCases[row].column].push_back(RowTime(row));
                samples[kCases[row].column].push_back(kCases[row].sample);
            }
            for (int column = 0; column < kColumns; ++column) {
                std::vector<std::uint8_t> bytes;
                if (column == kStr8)
                    bytes = test::EncodeVaryingSamples(samples[column]);
                else
                    for (const std::string& sample : samples[column])
                        bytes.insert(bytes.end(), sample.begin(), sample.end());
                ASSERT_EQ(writer.AppendBlock(signals[column], stamps[column], bytes), DM::StorageResult::Ok);
            }
            ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        }
        document = Open(path, &view);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->GetSignals().size(), static_cast<std::size_t>(kColumns));
        ShowDocument();
        CopyToClipboard(L"before");
    }

    static std::int64_t RowTime(int row) { return kStart + row * kMillisecond; }
    std::wstring TimeText(int row) const { return document->Format(RowTime(row), doc::Document::kRound, false); }
    // The texts of row as the table's line: time, then each column's cell.
    static std::vector<std::wstring> Line(const std::wstring& time, int row) {
        std::vector<std::wstring> line(1 + kColumns);
        line[0] = time;
        line[1 + kCases[row].column] = OnClipboard(kCases[row].cell);
        return line;
    }
};

TEST_F(TableSampleText, EachCellReadsAsTheSampleBarShowsItAndEveryCopyKeepsItsRowAndColumn) {
    for (int row = 0; row < kRows; ++row) {
        const SampleCase& c = kCases[row];
        SCOPED_TRACE(c.what);
        // The table's own rows, which the page paints.
        EXPECT_EQ(Cell(RowTime(row), c.column), c.cell);
        // "Current Cell": one field.
        table->CopyCell(RowTime(row), c.column);
        EXPECT_EQ(ReadTabSeparated(ClipboardText()),
                  (std::vector<std::vector<std::wstring>>{{OnClipboard(c.cell)}}));
        // "Entire Row": one line of the time and every column.
        table->CopyRow(RowTime(row));
        EXPECT_EQ(ReadTabSeparated(ClipboardText()),
                  (std::vector<std::vector<std::wstring>>{Line(TimeText(row), row)}));
    }
}

TEST_F(TableSampleText, AWholeTableCopyReadsBackIntoTheTablesRowsAndColumns) {
    ASSERT_TRUE(CVisTable::IsCopyWithHeader());
    ASSERT_TRUE(CVisTable::IsCopyWithTime());
    // "Selected Columns" of a column's pop-up, which closes unanswered; the
    // click selects that column alone.
    RightClick(CellPoint(kChar, 0));
    ASSERT_EQ(table->GetHitColumn(), kChar);
    for (doc::Signal* signal : document->GetSignals())
        signal->SetSelected(true);
    table->SendMessage(WM_COMMAND, CVisTable::kCmdCopySelectedColumns);
    const std::vector<std::vector<std::wstring>> lines = ReadTabSeparated(ClipboardText());
    ASSERT_EQ(lines.size(), 1u + kRows) << testing::PrintToString(ClipboardText());
    EXPECT_EQ(lines[0], (std::vector<std::wstring>{L"Time", L"Char\tacter", L"Wide", L"Text \"8\""}));
    for (int row = 0; row < kRows; ++row)
        EXPECT_EQ(lines[1 + static_cast<std::size_t>(row)], Line(TimeText(row), row)) << kCases[row].what;
}

}  // namespace
}  // namespace table_test::sample_text
