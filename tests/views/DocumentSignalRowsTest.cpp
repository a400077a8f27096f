// The graph's rows and the table's rows over real signals of a trace file:
// the signals a document would show, with a data type that has a "Height"
// property (20 .. 200) and one without (15 .. 80), and the flag list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/FlagList.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/views/TableRowsText.h"
#include "views/CVisTable.h"
#include "views/TableSignals.h"
#include "views/graph/SignalRows.h"

namespace document_signal_rows_test {

namespace {

using test::DoubleSamples;
using test::Int32Samples;
using test::Stamps;

// Source 0:
//   0 "Blocks" (integers): 0, 1, 2 at 1000, 1010, 1020; then 10, 11 at 2000, 2010;
//   1 "Gaps" (integers): 100 .. 103 at 0, 10, 20, 30, the one at 20 a gap;
//   2 "Hidden" (doubles): 0.5 at 5 and 1015.
class DocumentSignals : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4 CAN");
            const std::size_t blocks = writer.AddSignal(0, 0, L"Blocks", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(blocks, Stamps(1000, 10, 3), Int32Samples({0, 1, 2})), DM::StorageResult::Ok);
            EXPECT_EQ(writer.AppendBlock(blocks, Stamps(2000, 10, 2), Int32Samples({10, 11})), DM::StorageResult::Ok);
            const std::size_t gaps = writer.AddSignal(0, 1, L"Gaps", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(gaps, Stamps(0, 10, 4, {2}), Int32Samples({100, 101, 102, 103})),
                      DM::StorageResult::Ok);
            const std::size_t hidden = writer.AddSignal(0, 2, L"Hidden", test::kDoubleType, 8);
            EXPECT_EQ(writer.AppendBlock(hidden, {5, 1015}, DoubleSamples({0.5, 0.5})), DM::StorageResult::Ok);
        });
        for (std::uint32_t i = 0; i < 3; ++i)
            m_list.push_back(&Make(0, i));
        m_document.GetSignals() = m_list;
        for (doc::Signal* signal : m_list) {
            signal->SetVisible(true);
            signal->SetSelected(true);
        }
        m_list[2]->SetVisible(false);
    }

    std::vector<doc::Signal*> m_list;  // the signals in display order
    doc::Document m_document;          // lists them; the fixture owns them
};

std::vector<std::string> Describe(const CVisTable::CTable& table) { return test::DescribeTableRows(table); }

TEST_F(DocumentSignals, ASignalsBlocksReachTheTableAsItsLockHandsThemOut) {
    vis::SignalTableSource source(*m_list[0], {});
    EXPECT_TRUE(source.IsVisible());
    EXPECT_TRUE(source.IsSelected());
    EXPECT_EQ(source.GetEndTime(), 2011);
    const struct {
        std::int64_t time;
        std::uint32_t count;
        std::int64_t first;
        std::int64_t end;
        std::vector<std::wstring> texts;
    } cases[] = {
        {1015, 3, 1000, 2000, {L"0", L"1", L"2"}},
        {2005, 2, 2000, 2011, {L"10", L"11"}},  // the last block ends just past its last sample
    };
    for (const auto& c : cases) {
        std::int64_t time = c.time;
        std::int64_t end = 0;
        const std::int64_t* times = nullptr;
        ASSERT_EQ(source.LockBlock(time, end, times), c.count) << c.time;
        EXPECT_EQ(time, c.first);
        EXPECT_EQ(end, c.end);
        ASSERT_NE(times, nullptr);
        EXPECT_EQ(times[0], c.first);
        for (std::uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(source.FormatValue(i), c.texts[i]) << c.time << " " << i;
        // No UnlockBlock: the next lock releases this one first.
    }
    source.UnlockBlock();
    EXPECT_EQ(source.FormatValue(0), L"");  // outside a lock nothing is formatted

    // Every hold was given back: another thread can lock the signal.
    std::uint32_t elsewhere = 0;
    std::thread other([&] {
        std::int64_t time = 1000, end = 0, first = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        doc::SignalDataLock lock(m_list[0], time, end, data, times, first);
        elsewhere = lock.GetCount();
    });
    other.join();
    EXPECT_EQ(elsewhere, 3u);
}

TEST_F(DocumentSignals, TheDocumentsSignalsAndFlagsGiveTheTableItsRows) {
    doc::FlagList& flags = m_document.GetFlagList();
    auto* point = new doc::Flag(L"p", 1010, RGB(255, 0, 0), doc::FlagKind::Flag, true, L"");
    auto* hidden = new doc::Flag(L"h", 1020, RGB(0, 255, 0), doc::FlagKind::Flag, false, L"");
    auto* shading = new doc::Flag(L"s", 2000, RGB(0, 0, 255), doc::FlagKind::Shading, true, L"");
    shading->SetDiff(10);
    shading->SetRightOpen(false);
    shading->SetAlpha(255);
    auto* cursor = new doc::Flag(L"R", 30, RGB(200, 0, 0), doc::FlagKind::Flag, true, L"");
    for (doc::Flag* flag : {point, hidden, shading, cursor})
        ASSERT_TRUE(flags.Add(flag));

    vis::DocumentTableSource source(m_document);
    ASSERT_EQ(source.GetSignalCount(), 3);
    EXPECT_EQ(source.GetSignal(-1), nullptr);
    EXPECT_EQ(source.GetSignal(3), nullptr);
    EXPECT_FALSE(source.GetSignal(2)->IsVisible());  // hidden signals stay in the list

    // Flags in time order with what the rows read of them.
    ASSERT_EQ(source.GetFlagCount(), 4u);
    const struct {
        std::wstring name;
        doc::FlagKind kind;
        bool visible;
        std::int64_t time;
        COLORREF colour;
        std::int64_t length;
        bool rightOpen;
    } expected[] = {
        {L"R", doc::FlagKind::Flag, true, 30, RGB(200, 0, 0), -1, true},
        {L"p", doc::FlagKind::Flag, true, 1010, RGB(255, 0, 0), -1, true},
        {L"h", doc::FlagKind::Flag, false, 1020, RGB(0, 255, 0), -1, true},
        {L"s", doc::FlagKind::Shading, true, 2000, RGB(0, 0, 255), 10, false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const TableFlag flag = source.GetFlag(i);
        EXPECT_EQ(source.GetFlagName(i), expected[i].name);
        EXPECT_EQ(flag.kind, expected[i].kind) << i;
        EXPECT_EQ(flag.visible, expected[i].visible) << i;
        EXPECT_EQ(flag.time, expected[i].time) << i;
        EXPECT_EQ(flag.colour, expected[i].colour) << i;
        EXPECT_EQ(flag.alpha, 255) << i;
        EXPECT_EQ(flag.length, expected[i].length) << i;
        EXPECT_EQ(flag.rightOpen, expected[i].rightOpen) << i;
    }

    // Around 1010: three rows from 1010 on, two before it. "Gaps" ended
    // before the start and still gives its last two samples; its gap at 20
    // and the hidden signal add no row; the visible flags in reach join the
    // rows, and the shading colours its own.
    const CVisTable::CTable around(&source, 1010, 3, true, false);
    EXPECT_EQ(Describe(around), (std::vector<std::string>{"10: 1=101", "30: 3=R 1=103 #C80000", "1000: 0=0",
                                                          "1010: 3=p 0=1 #FF0000", "1020: 0=2",
                                                          "2000: 3= 0=10 #0000FF"}));
    // The list changes: the adapter at an index follows the signal there.
    std::swap(m_document.GetSignals()[0], m_document.GetSignals()[1]);
    const CVisTable::CTable swapped(&source, 0, 2, false, false);
    EXPECT_EQ(Describe(swapped), (std::vector<std::string>{"0: 0=100", "10: 0=101"}));
}

TEST_F(DocumentSignals, GraphRowsStackAndFitTheDocumentsSignals) {
    const vis::graph::GraphMetrics metrics;
    m_document.SetCurrentIndex(1);
    const vis::RowLayout layout =
        vis::MakeRowLayout({0, 0, 300, 1000}, metrics, vis::graph::kCellStyles, 0, true, m_document);
    EXPECT_EQ(layout.current, m_list[1]);
    struct Row {
        int count;
        int height;
        bool operator==(const Row&) const = default;
    };
    auto rows = [&] {
        std::vector<Row> found;
        const vis::RowRange range = vis::MakeRowRange(layout, m_document);
        for (auto row = range.begin(); row != range.end(); ++row)
            if (row.GetRemaining() == 0)
                found.push_back({row.GetCount(), row.GetRowRect().Height()});
        return found;
    };
    // The hidden signal has no row; the integer type's "Height" is 40.
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 40}, {1, 40}}));
    // "Blocks" flagged as background stacks onto "Gaps"; a flag on the last
    // visible signal ("Gaps", with "Hidden" after it) starts no stack.
    m_list[0]->SetBackground(true);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].count, 2);
    m_list[0]->SetBackground(false);
    m_list[1]->SetBackground(true);
    EXPECT_EQ(rows(), (std::vector<Row>{{1, 40}, {1, 40}}));

    // Fitting goes through the data type's limits.
    vis::SignalEntity integers(m_list[0]);
    vis::SignalEntity doubles(m_list[2]);
    EXPECT_EQ(integers.GetMinSize(0, 0), 20);
    EXPECT_EQ(integers.GetMaxSize(0, 0), 200);
    EXPECT_EQ(doubles.GetMinSize(0, 0), test::g_doubleMinHeight);
    EXPECT_EQ(doubles.GetMaxSize(0, 0), test::g_doubleMaxHeight);
    integers.SetSize(500, 0);
    EXPECT_EQ(m_list[0]->GetHeight(), 200);
    integers.SetSize(5, 0);
    EXPECT_EQ(m_list[0]->GetHeight(), 20);
    doubles.SetSize(70, 0);  // no "Height" property: the default stays
    EXPECT_EQ(m_list[2]->GetHeight(), 50);
}

}  // namespace

}  // namespace document_signal_rows_test
