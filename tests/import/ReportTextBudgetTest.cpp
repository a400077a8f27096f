// A report's texts as flags keep them: whole when short, cut at a character
// with an ellipsis when long, and shorter once the import's budget is spent.
#include <gtest/gtest.h>

#include <string>

#include "import/ReportTextBudget.h"
#include "platform/win32/utf8.h"

namespace report_text_budget_test {

namespace {

constexpr std::size_t kMax = ReportTextBudget::kMaxTextBytes;
// One wchar_t here but three bytes in UTF-8, so a cut text keeps at most the limit less 3 bytes of
// its own.
constexpr wchar_t kEllipsis = L'\u2026';

TEST(ReportTextBudget, LongTextsAreCutAtACharacterWithAnEllipsis) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    struct Case {
        const char* name;
        std::string text;
        std::wstring expected;
    };
    std::string accents;
    while (accents.size() < kMax + 10)
        accents += e;
    const Case cases[] = {
        {"short", "Speed > 3 km/h", L"Speed > 3 km/h"},
        {"exactly the limit", std::string(kMax, 'a'), std::wstring(kMax, L'a')},
        {"one byte over", std::string(kMax + 1, 'a'), std::wstring(kMax - 3, L'a') + kEllipsis},
        // kMax - 3 bytes end inside an é: the cut goes before it.
        {"a cut inside a character", "a" + accents, L"a" + std::wstring((kMax - 4) / 2, L'\u00E9') + kEllipsis},
        {"no UTF-8", std::string("\xFF") + "a", std::wstring(L"\uFFFD") + L"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new budget for each case keeps the count of cuts at 0 or 1 and lets no case use up
        // what another may take.
        ReportTextBudget budget;
        const std::wstring taken = budget.Take(c.text);
        EXPECT_EQ(taken, c.expected);
        // The limit counts UTF-8 bytes, ellipsis included, so the result is converted back: an é
        // is one wchar_t but two bytes.
        EXPECT_LE(platform::WideToUtf8(taken).size(), kMax);
        // A text that equals its plain conversion was not cut. This holds for the invalid byte
        // too, since both sides turn it into U+FFFD.
        EXPECT_EQ(budget.CutCount(), taken == platform::Utf8ToWide(c.text) ? 0 : 1);
    }
}

TEST(ReportTextBudget, PartsJoinAndCutAsOneText) {
    ReportTextBudget budget;
    EXPECT_EQ(budget.Take({"5", " ", "Speed", " [#3]"}), L"5 Speed [#3]");
    // The parts come to kMax + 2 bytes. The cut keeps kMax - 3 of them, the "a" and kMax - 4 of
    // the b's, so the last part is lost.
    const std::wstring joined = budget.Take({"a", std::string(kMax, 'b'), "c"});
    EXPECT_EQ(joined, L"a" + std::wstring(kMax - 4, L'b') + kEllipsis);
    EXPECT_EQ(budget.Take({"", ""}), L"");
}

TEST(ReportTextBudget, OnceTheBudgetIsSpentTextsKeepTheShortLength) {
    ReportTextBudget budget;
    const std::string full(kMax, 'a');
    // Each full text takes kMax bytes, and the loop goes on while some budget is left, so even the
    // last one must come back whole.
    for (std::size_t spent = 0; spent < ReportTextBudget::kBudgetBytes; spent += kMax)
        ASSERT_EQ(budget.Take(full).size(), kMax);
    const std::wstring after = budget.Take(full);
    // The ellipsis counts towards the short length as well: kMinTextBytes - 3 letters and its
    // three bytes.
    EXPECT_EQ(after, std::wstring(ReportTextBudget::kMinTextBytes - 3, L'a') + kEllipsis);
    EXPECT_EQ(budget.Take("short"), L"short");
    // Only the text after the loop was cut; "short" stays whole even with nothing left to spend.
    EXPECT_EQ(budget.CutCount(), 1);
}

}  // namespace

}  // namespace report_text_budget_test
