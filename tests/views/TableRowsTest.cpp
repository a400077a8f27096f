// The table's row model on generated traces: signals cut into blocks the way
// the block lock hands them out, flags in time order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CapturedStandardError.h"
#include "tests/views/TableRowsText.h"
#include "views/CVisTable.h"

namespace table_rows_test {

namespace {

using CTable = CVisTable::CTable;

// Small negative numbers have bit 62 set already in two's complement, so the bit says nothing
// about a gap until Stamp has cleared it. Stamp(-30) is -30 with the bit removed, while Stamp(-15,
// true) is plain -15 again.
constexpr std::int64_t kGap = std::int64_t{1} << 62;

// A display time as the signal's lock hands it out: bit 62 is the gap mark,
// so a negative time has it cleared unless it is a gap.
std::int64_t Stamp(std::int64_t time, bool gap = false) { return (time & ~kGap) | (gap ? kGap : 0); }

// Samples in blocks of a few; a block is found by the time it holds, a time
// before the first block finds the first one and one after the last the last
// one, as a storage lookup clamps. Texts are the name and the sample's index.
class FakeSignal final : public ITableSignal {
public:
    // The name is widened char by char, which suits plain ASCII. The stamps must be in ascending
    // time order and blockSize at least 1, because LockBlock steps through the samples by that
    // size to find a block.
    FakeSignal(std::string name, std::vector<std::int64_t> stamps, std::size_t blockSize = 3)
        : m_name(name.begin(), name.end()), m_stamps(std::move(stamps)), m_blockSize(blockSize) {}

    bool visible = true;
    bool selected = true;
    // Raised by LockBlock and lowered by UnlockBlock; a signal without samples leaves it alone, as
    // its LockBlock returns 0 before holding anything.
    int locks = 0;  // currently held

    bool IsVisible() const override { return visible; }
    bool IsSelected() const override { return selected; }
    // One past the last sample, even if that sample is a gap, since TimeAt drops the mark. Without
    // samples the end is 0.
    std::int64_t GetEndTime() const override { return m_stamps.empty() ? 0 : TimeAt(m_stamps.size() - 1) + 1; }
    // On entry time is the time looked for; on return it is the block's first sample time, and
    // endTime is where the next block begins. Without samples the result is 0, the arguments stay
    // as they were, and there is nothing to unlock.
    std::uint32_t LockBlock(std::int64_t& time, std::int64_t& endTime, const std::int64_t*& times) override {
        EXPECT_EQ(locks, 0) << "one block at a time";
        if (m_stamps.empty())
            return 0;
        std::size_t block = 0;
        // Moves on while the next block starts at or before time. With stamps 0, 10, 20, 30 in
        // blocks of three, 25 stays in the first block because the second begins at 30; 100 stops
        // at the second because there is no third.
        while ((block + 1) * m_blockSize < m_stamps.size() && TimeAt((block + 1) * m_blockSize) <= time)
            ++block;
        m_first = block * m_blockSize;
        // The last block may be short: four samples in blocks of three leave one for the second
        // block.
        const std::size_t count = std::min(m_blockSize, m_stamps.size() - m_first);
        m_held.assign(m_stamps.begin() + m_first, m_stamps.begin() + m_first + count);
        const std::size_t after = m_first + count;
        // With 0, 10, 20, 30 in blocks of three, the first block ends at 30 and the last at 31, so
        // the end is exclusive in both cases.
        endTime = after < m_stamps.size() ? TimeAt(after) : TimeAt(after - 1) + 1;
        // The array holds one entry more than the returned count: the block's end time follows its
        // last sample.
        m_held.push_back(endTime);
        time = TimeAt(m_first);
        times = m_held.data();
        ++locks;
        return static_cast<std::uint32_t>(count);
    }
    void UnlockBlock() override { --locks; }
    // index counts within the locked block, so m_first is added to name the sample by its place in
    // the whole signal: index 0 of the second block of three reads "a3".
    std::wstring FormatValue(std::uint32_t index) const override {
        EXPECT_EQ(locks, 1);
        return m_name + std::to_wstring(m_first + index);
    }

private:
    // Undoes Stamp: bit 62 is set again for a negative time and cleared for any other. The gap
    // mark is lost on the way, so a gap and a sample at -15 both give -15.
    std::int64_t TimeAt(std::size_t i) const {
        const std::int64_t s = m_stamps[i];
        return s < 0 ? s | kGap : s & ~kGap;
    }
    std::wstring m_name;
    std::vector<std::int64_t> m_stamps;
    std::size_t m_blockSize;
    // Index of the first sample in the block locked last; FormatValue depends on it.
    std::size_t m_first = 0;
    // Backs the pointer LockBlock hands out, so it has to outlive that call. The next LockBlock
    // overwrites it, and the old times with it.
    std::vector<std::int64_t> m_held;
};

// The name is kept beside the flag because ITableDocument hands the two out through separate
// calls.
struct NamedFlag {
    TableFlag flag;
    std::string name;
};

// A point has length 0 and full alpha.
TableFlag Point(std::int64_t time, COLORREF colour, bool visible = true) {
    return TableFlag{doc::FlagKind::Flag, visible, time, colour, 255, 0, false};
}
// rightOpen decides about the row at time + length: from 0 with length 10, an open shading leaves
// the row at 10 uncoloured and a closed one colours it.
TableFlag Shading(std::int64_t time, std::int64_t length, bool rightOpen, COLORREF colour, std::uint8_t alpha) {
    return TableFlag{doc::FlagKind::Shading, true, time, colour, alpha, length, rightOpen};
}

class FakeDocument : public ITableDocument {
public:
    // GetSignal returns pointers into this vector, so adding a signal may invalidate those handed
    // out earlier.
    std::vector<FakeSignal> signals;
    std::vector<NamedFlag> flags;  // in time order

    int GetSignalCount() const override { return static_cast<int>(signals.size()); }
    ITableSignal* GetSignal(int index) override { return &signals[index]; }
    std::size_t GetFlagCount() const override { return flags.size(); }
    TableFlag GetFlag(std::size_t index) const override { return flags[index].flag; }
    std::wstring GetFlagName(std::size_t index) const override {
        return std::wstring(flags[index].name.begin(), flags[index].name.end());
    }
};

std::vector<std::string> Describe(const CVisTable::CTable& table) { return test::DescribeTableRows(table); }

// For samples without gaps; a list that needs one calls Stamp(time, true) itself.
std::vector<std::int64_t> Stamps(std::initializer_list<std::int64_t> times) {
    std::vector<std::int64_t> stamps;
    for (std::int64_t t : times)
        stamps.push_back(Stamp(t));
    return stamps;
}

// In expected, a column number is the signal's index, hidden signals included, and flags take the
// column after the last signal: 1 beside one signal, 0 when there are none.
struct RowCase {
    std::string name;
    std::vector<FakeSignal> signals;
    std::vector<NamedFlag> flags;
    std::int64_t start;
    int rows;
    bool withFlags;
    bool blankUnselected;
    std::vector<std::string> expected;
};

// Takes and returns a copy, so a case can wrap a signal in place; Unselected works the same way.
FakeSignal Hidden(FakeSignal s) {
    s.visible = false;
    return s;
}
FakeSignal Unselected(FakeSignal s) {
    s.selected = false;
    return s;
}

// From start 20 with N = 3 the table takes 20, 30, 40 forwards and 10, 0 backwards, 2N - 1 = 5
// rows. With N = 1 the row before the start still comes along: 10 and 20.
const std::vector<FakeSignal> kFiveRows = {FakeSignal("a", Stamps({0, 10, 20, 30, 40}))};

TEST(TableRows, BuildAroundTheStartAsTheWalksAndFlagsSay) {
    // The row text leaves out a colour of 0, so a row expected to be black would look uncoloured;
    // no case expects one.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    // N counts samples per signal, not rows. In the first case a gives 0 and 10, b gives 5 and 10,
    // and together they make three rows; where 10 occurs twice, N = 3 ends there and 20 is not
    // reached. Shadings blend over white: red at alpha 128 leaves 255 * 127 / 255 = 127 of green
    // and blue, hence #FF7F7F.
    const std::vector<RowCase> cases = {
        {"two signals at one time share a row; a page may exceed N rows",
         {FakeSignal("a", Stamps({0, 10, 20, 30})), FakeSignal("b", Stamps({5, 10, 15, 25}))},
         {}, 0, 2, true, false,
         {"0: 0=a0", "5: 1=b0", "10: 1=b1 0=a1"}},
        {"a signal that ends before the start gives its last sample",
         {FakeSignal("a", Stamps({0, 10, 20}))}, {}, 100, 2, true, false, {"20: 0=a2"}},
        {"gap samples are neither shown nor counted",
         {FakeSignal("a", {Stamp(0), Stamp(10, true), Stamp(20), Stamp(30)})}, {}, 0, 2, true, false,
         {"0: 0=a0", "20: 0=a2"}},
        {"two samples of one column share a time",
         {FakeSignal("a", Stamps({0, 10, 10, 20}))}, {}, 0, 3, true, false, {"0: 0=a0", "10: 0=a2 0=a1"}},
        {"rows before 0 are reached backwards",
         {FakeSignal("a", {Stamp(-30), Stamp(-20), Stamp(-15, true), Stamp(-10), Stamp(0), Stamp(10)})},
         {}, 0, 3, true, false,
         {"-20: 0=a1", "-10: 0=a3", "0: 0=a4", "10: 0=a5"}},
        {"hidden signals add nothing; unselected ones are blank when asked",
         {Hidden(FakeSignal("a", Stamps({0, 10}))), Unselected(FakeSignal("b", Stamps({0, 10}))),
          FakeSignal("c", Stamps({10}))},
         {}, 0, 2, false, true, {"0: 1=", "10: 2=c0 1="}},
        {"without signals every visible point flag is a row",
         {}, {{Point(-500, red), "R"}, {Point(7, green, false), "hidden"}, {Point(1000, blue), "B"}}, 0, 5, true,
         false, {"-500: 0=R #FF0000", "1000: 0=B #0000FF"}},
        {"point flags fill a table of fewer than 2N - 1 rows",
         {FakeSignal("a", Stamps({0, 10}))}, {{Point(-500, red), "p"}, {Point(1000, red), "q"}}, 0, 2, true, false,
         {"-500: 1=p #FF0000", "0: 0=a0", "10: 0=a1", "1000: 1=q #FF0000"}},
        {"a full table takes only the point flags between its limits",
         {FakeSignal("a", Stamps({0, 10, 20, 30, 40, 50, 60, 70}))},
         {{Point(35, red), "in"}, {Point(1000, red), "out"}}, 30, 2, true, false,
         {"20: 0=a2", "30: 0=a3", "35: 1=in #FF0000", "40: 0=a4"}},
        {"a flag and a sample share a row, two flags too, the later flag's colour wins",
         {FakeSignal("a", Stamps({0, 10}))},
         {{Point(0, red), "f"}, {Point(10, green), "g"}, {Point(10, blue), "h"}}, 0, 2, true, false,
         {"0: 1=f 0=a0 #FF0000", "10: 1=h 1=g 0=a1 #0000FF"}},
        {"a closed shading of length 0 colours its own row only",
         kFiveRows, {{Shading(10, 0, false, RGB(200, 100, 50), 255), "s"}}, 20, 3, true, false,
         {"0: 0=a0", "10: 1= 0=a1 #C86432", "20: 0=a2", "30: 0=a3", "40: 0=a4"}},
        {"an open shading of length 0 colours nothing",
         kFiveRows, {{Shading(10, 0, true, blue, 255), "s"}}, 20, 3, true, false,
         {"0: 0=a0", "10: 0=a1", "20: 0=a2", "30: 0=a3", "40: 0=a4"}},
        {"a closed shading covers its end, an open one does not",
         kFiveRows, {{Shading(0, 10, true, green, 255), "open"}, {Shading(20, 10, false, blue, 255), "closed"}}, 20,
         3, true, false,
         {"0: 1= 0=a0 #00FF00", "10: 0=a1", "20: 1= 0=a2 #0000FF", "30: 1= 0=a3 #0000FF", "40: 0=a4"}},
        {"overlapping shadings blend in list order; alpha 0 changes nothing",
         kFiveRows,
         {{Shading(0, 40, false, red, 128), "half"},
          {Shading(20, 0, false, blue, 255), "full"},
          {Shading(30, 0, false, RGB(0, 0, 0), 0), "clear"}},
         20, 3, true, false,
         {"0: 1= 0=a0 #FF7F7F", "10: 1= 0=a1 #FF7F7F", "20: 1= 0=a2 #0000FF", "30: 1= 0=a3 #FF7F7F",
          "40: 1= 0=a4 #FF7F7F"}},
        {"a shading at alpha 0 alone leaves white; a point flag's row keeps its colour",
         kFiveRows, {{Shading(0, 40, false, red, 0), "clear"}, {Point(20, green), "p"}}, 20, 3, true, false,
         {"0: 1= 0=a0 #FFFFFF", "10: 1= 0=a1 #FFFFFF", "20: 1=p 0=a2 #00FF00", "30: 1= 0=a3 #FFFFFF",
          "40: 1= 0=a4 #FFFFFF"}},
        {"tables for copying leave the flags out",
         kFiveRows, {{Point(20, green), "p"}, {Shading(0, 40, false, red, 255), "s"}}, 20, 1, false, false,
         {"10: 0=a1", "20: 0=a2"}},
    };
    for (const RowCase& c : cases) {
        FakeDocument document;
        // The document gets copies, so the lock counts start at 0 and the case stays unchanged.
        document.signals = c.signals;
        document.flags = c.flags;
        const CTable table(&document, c.start, c.rows, c.withFlags, c.blankUnselected);
        EXPECT_EQ(Describe(table), c.expected) << c.name;
        // The rows alone would not reveal a block left locked, so the counts are checked once the
        // table is built.
        for (const FakeSignal& s : document.signals)
            EXPECT_EQ(s.locks, 0) << c.name;
    }
}

TEST(TableRows, StepRowsCountsRowsAndClampsToTheTable) {
    FakeDocument document;
    document.signals = {FakeSignal("a", Stamps({0, 10, 20, 30, 40}))};
    struct Step {
        std::int64_t start;
        int rows;
        int n;
        std::int64_t time;
    };
    // Step 0 is the first row at or after the start: from 15 it is 20, and -1 goes back to 10.
    // Steps past either end stop at the first or last row, as 5 from 20 gives 40.
    const Step steps[] = {
        {20, 3, 0, 20},  {20, 3, 1, 30},   {20, 3, 2, 40},  {20, 3, 5, 40},  {20, 3, -1, 10},
        {20, 3, -2, 0},  {20, 3, -9, 0},   {15, 3, 0, 20},  {15, 3, -1, 10},
        // A start beyond the last row: the last row for 0 and -1.
        {100, 3, 0, 40}, {100, 3, -1, 40}, {100, 3, -2, 30}, {100, 3, 4, 40},
    };
    for (const Step& s : steps) {
        const CTable table(&document, s.start, s.rows, true, false);
        EXPECT_EQ(table.StepRows(s.n), s.time) << "start " << s.start << " n " << s.n;
    }
    FakeDocument empty;
    // An empty document and a null one behave alike: no rows, and any step returns the start, 77,
    // unchanged.
    for (ITableDocument* d : {static_cast<ITableDocument*>(&empty), static_cast<ITableDocument*>(nullptr)}) {
        const CTable table(d, 77, 5, true, false);
        EXPECT_TRUE(table.GetRows().empty());
        for (int n : {-3, 0, 3})
            EXPECT_EQ(table.StepRows(n), 77);
    }
    // N = 0 gives no rows even though a sample lies exactly at the start.
    const CTable none(&document, 20, 0, true, false);
    EXPECT_TRUE(none.GetRows().empty());
}

// A generated trace of three signals (one hidden) with negative times, gaps,
// blocks of different sizes: the rows around any time are every distinct
// sample time between the limits, and stepping N - 1 rows either way lands
// where the whole document's rows say.
TEST(TableRows, GeneratedDocumentsRowsAroundAnyTimeStepLikeTheWholeDocument) {
    // A fixed seed repeats the same trace on every run, so a failure can be reproduced.
    std::uint64_t seed = 12345;
    auto next = [&](int range) {
        // A linear congruential step that relies on unsigned wrap-around; the result comes from
        // the high bits because the low ones repeat after short periods.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % range);
    };
    FakeDocument document;
    std::set<std::int64_t> all;  // the rows of the whole document
    for (int s = 0; s < 3; ++s) {
        std::vector<std::int64_t> stamps;
        std::int64_t t = -5000 + next(300);
        for (int i = 0; i < 200; ++i) {
            const bool gap = next(10) == 0;
            stamps.push_back(Stamp(t, gap));
            // The expected rows leave out gaps and signal 2, which is hidden below; the two places
            // must name the same signal. The set merges times that both visible signals have.
            if (!gap && s != 2)
                all.insert(t);
            // Steps run from 1 to 90, so the stamps ascend as FakeSignal needs.
            t += 1 + next(90) * (next(4) == 0 ? 0 : 1);  // some times repeat
        }
        // Block sizes 2, 5 and 8, so the signals' block borders fall at different samples.
        document.signals.emplace_back("s", stamps, 2 + s * 3);
    }
    document.signals[2].visible = false;
    const std::vector<std::int64_t> rows(all.begin(), all.end());
    // -6000 lies before any sample and 99999 after all of them, as the last can be at most -4701 +
    // 199 * 90 = 13209. rows[100] and rows.back() hit a row exactly.
    for (std::int64_t start : {std::int64_t{-6000}, std::int64_t{-4321}, std::int64_t{0}, std::int64_t{1},
                               std::int64_t{rows[100]}, std::int64_t{rows.back()}, std::int64_t{99999}}) {
        for (int n : {1, 2, 7, 40}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " N " << n);
            const CTable table(&document, start, n, true, false);
            // Contiguous in the document's rows.
            std::vector<std::int64_t> built;
            for (const auto& [time, row] : table.GetRows())
                built.push_back(time);
            ASSERT_FALSE(built.empty());
            const auto from = std::lower_bound(rows.begin(), rows.end(), built.front());
            // The minimum keeps the end iterator within rows. If the table had more rows than
            // remain there, the lengths would differ and the comparison fail.
            ASSERT_TRUE(std::equal(built.begin(), built.end(), from, from + std::min<std::ptrdiff_t>(
                                                                              built.size(), rows.end() - from)));
            // Position of the first row at or after the start, the row that step 0 must return.
            std::ptrdiff_t index = std::lower_bound(rows.begin(), rows.end(), start) - rows.begin();
            int bias = 0;
            if (index == static_cast<std::ptrdiff_t>(rows.size())) {
                index = static_cast<std::ptrdiff_t>(rows.size()) - 1;
                // Past the last row, counting begins one beyond it, so 0 and -1 both give the last
                // row. With five rows, -2 gives index 4 - 2 + 1 = 3, the fourth row.
                bias = 1;
            }
            for (int k : {-(n - 1), -1, 0, 1, n - 1}) {
                if (std::abs(k) > n - 1)
                    continue;  // beyond what a table of N rows holds for certain
                const std::ptrdiff_t want =
                    std::clamp<std::ptrdiff_t>(index + k + bias, 0, static_cast<std::ptrdiff_t>(rows.size()) - 1);
                EXPECT_EQ(table.StepRows(k), rows[want]) << "k " << k;
            }
        }
    }
}

// A walk that runs long goes on and logs one line per second it runs; the
// clock moves 300 ms per look, so every fourth sample is a second later.
DWORD g_fakeTicks = 0;
DWORD SlowClock() { return g_fakeTicks += 300; }

// Start 40 with N = 4 gives both walks several samples to spend time on: 40 to 70 forwards and 30
// to 10 backwards.
TEST(TableRows, SlowWalksLogTheWatchdogAndGoOn) {
    FakeDocument document;
    document.signals = {FakeSignal("a", Stamps({0, 10, 20, 30, 40, 50, 60, 70}))};
    // The walks run while the table is constructed, so the clock and the capture have to be in
    // place before that.
    CTable::SetTickSource(&SlowClock);
    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    CapturedStandardError debugger;
    const CTable table(&document, 40, 4, false, false);
    const std::string text = debugger.Text();
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");
    // The clock is shared by all tables. It is reset ahead of the checks because a failing ASSERT
    // leaves the test at once and would keep the slow clock for later tests.
    CTable::SetTickSource(nullptr);

    EXPECT_EQ(Describe(table), (std::vector<std::string>{"10: 0=a1", "20: 0=a2", "30: 0=a3", "40: 0=a4", "50: 0=a5",
                                                         "60: 0=a6", "70: 0=a7"}));
    for (const char* walk : {"LOOP_WATCHDOG triggered in CVisTable::CTable::InsertFollowingCells() in ",
                             "LOOP_WATCHDOG triggered in CVisTable::CTable::InsertPrecedingCells() in "}) {
        // The source file is searched for from this walk's own message onwards, so an earlier line
        // cannot satisfy the check.
        const std::size_t at = text.find(walk);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find("CVisTableRows.cpp(", at), std::string::npos) << text;
    }
}

}  // namespace

}  // namespace table_rows_test
