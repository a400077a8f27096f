// "Open URL in Browser" of the table's cell pop-up: offered only on a URL
// column and enabled only for an http or https address, which reaches a fake
// xdg-open on a private PATH without its label; every other address stays
// disabled and is refused again when the command comes anyway.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/tests/shell/PrivateDesktop.h"
#include "storage/trace/Signal.h"
#include "tests/support/TraceFileWriter.h"
#include "tests/views/TableMenuSupport.h"

namespace table_test {
namespace {

constexpr std::int64_t kStart = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::uint32_t kUrlType = 24;
constexpr std::uint32_t kStringType = 21;  // STR8

// The samples of the URL column, one per row and back to back in one block:
// none is terminated, and the last ends the block.
struct UrlCase {
    std::string sample;
    std::optional<std::string> opened;  // what xdg-open gets; none: the entry is disabled
};
const UrlCase kUrls[] = {
    {"https://example.org/a|Label A", "https://example.org/a"},
    {"http://example.org/b", "http://example.org/b"},
    {"file:///etc/passwd", std::nullopt},
    {"/bin/sh", std::nullopt},
    {"javascript:alert(1)", std::nullopt},
    {"HTTPS://Example.org/c?q=1|", "HTTPS://Example.org/c?q=1"},
    {"|https://example.org/label-only", std::nullopt},
    {"https://", std::nullopt},
    {"https:///etc/passwd", std::nullopt},
    {"https://example.org/last", "https://example.org/last"},
};
constexpr int kRows = static_cast<int>(std::size(kUrls));

std::optional<std::vector<std::string>> Expected(const UrlCase& c) {
    if (!c.opened)
        return std::nullopt;
    return std::vector<std::string>{*c.opened};
}

class TableUrl : public TableMenuTest {
protected:
    void SetUp() override {
        TableMenuTest::SetUp();
        const std::wstring path = PathOf("links.ovtrace");
        {
            test::TraceFileWriter writer;
            ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
            writer.AddSource(0, L"Logger", L"Links");
            const std::size_t links = writer.AddSignal(0, 0, L"Links", kUrlType, DM::Signal::kVaryingSize);
            const std::size_t text = writer.AddSignal(0, 1, L"Text", kStringType, DM::Signal::kVaryingSize);
            std::vector<std::int64_t> stamps;
            std::vector<std::string> urls;
            for (int i = 0; i < kRows; ++i) {
                stamps.push_back(kStart + i * kMillisecond);
                urls.push_back(kUrls[i].sample);
            }
            ASSERT_EQ(writer.AppendBlock(links, stamps, test::EncodeVaryingSamples(urls)), DM::StorageResult::Ok);
            ASSERT_EQ(writer.AppendBlock(text, stamps,
                                         test::EncodeVaryingSamples(std::vector<std::string>(
                                             static_cast<std::size_t>(kRows), "https://example.org/text"))),
                      DM::StorageResult::Ok);
            ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        }
        document = Open(path, &view);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->GetSignals().size(), 2u);
        ShowDocument();
        OpenFrame();
        ASSERT_GE(table->GetRowsPerPage(), kRows);
        desktop.FakeProgram("xdg-open");
    }

    // Whether the last pop-up offered the entry, and enabled it.
    std::optional<bool> UrlEntry() const {
        const auto& enabled = popups.back().enabled;
        const auto entry = enabled.find(CVisTable::kCmdOpenUrl);
        return entry != enabled.end() ? std::optional<bool>(entry->second) : std::nullopt;
    }
    // The arguments xdg-open got since the last look (none: it did not run).
    std::optional<std::vector<std::string>> Opened() {
        auto opened = desktop.RecordedArguments("xdg-open");
        std::filesystem::remove(desktop.Path("xdg-open.args"));
        return opened;
    }

    PrivateDesktop desktop;
};

TEST_F(TableUrl, OnlyAnHttpOrHttpsAddressIsOfferedAndOpenedWithoutItsLabel) {
    // The entry is chosen on every row: a disabled one counts as none chosen.
    answer = [](const platform::PopupMenuRequest&) -> UINT { return CVisTable::kCmdOpenUrl; };
    for (int row = 0; row < kRows; ++row) {
        const UrlCase& c = kUrls[row];
        RightClick(CellPoint(0, row));
        ASSERT_FALSE(popups.empty()) << c.sample;
        EXPECT_EQ(UrlEntry(), std::optional<bool>(c.opened.has_value())) << c.sample;
        EXPECT_EQ(Opened(), Expected(c)) << c.sample;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TableUrl, OtherColumnsDoNotOfferTheEntry) {
    RightClick(CellPoint(1, 0));  // a string column holding an address
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(UrlEntry(), std::nullopt);
    EXPECT_EQ(popups[0].texts, (std::vector<std::wstring>{L"Current &Cell\tCtrl+C", L"Entire &Row",
                                                          L"Selected Colu&mns", L"&Cursor Range"}));
    RightClick(TimePoint(0));
    EXPECT_EQ(UrlEntry(), std::nullopt);
    RightClick(CellPoint(0, 0));
    EXPECT_EQ(popups.back().texts.back(), L"Open &URL in Browser");
    EXPECT_EQ(popups.back().texts[popups.back().texts.size() - 2], L"-");
}

// The command checks the address again, whatever enabled it.
TEST_F(TableUrl, TheCommandRefusesAnyOtherAddressWhenItComesAnyway) {
    for (int row = 0; row < kRows; ++row) {
        RightClick(CellPoint(0, row));
        table->SendMessage(WM_COMMAND, CVisTable::kCmdOpenUrl);
        EXPECT_EQ(Opened(), Expected(kUrls[row])) << kUrls[row].sample;
    }
    // Without a row clicked on there is nothing to open.
    RightClick(TimePoint(0));
    table->SendMessage(WM_COMMAND, CVisTable::kCmdOpenUrl);
    EXPECT_EQ(Opened(), std::nullopt);
}

TEST(TableWebAddress, OnlyHttpAndHttpsWithAHost) {
    const struct {
        const wchar_t* text;
        bool web;
    } cases[] = {
        {L"https://example.org", true},       {L"http://example.org/a?b#c", true},
        {L"HtTpS://example.org", true},       {L"http://[::1]:8080/", true},
        {L"https://", false},                 {L"https:///etc/passwd", false},
        {L"https:// example.org", false},     {L"https:example.org", false},
        {L" https://example.org", false},     {L"https://example.org/\nx", false},
        {L"ftp://example.org", false},        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},      {L"/bin/sh", false},
        {L"mailto:someone@example.org", false}, {L"", false},
        {L"httpx://example.org", false},      {L"https://example.org\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVisTable::IsWebAddress(c.text), c.web) << std::wstring(c.text).size();
}

}  // namespace
}  // namespace table_test
