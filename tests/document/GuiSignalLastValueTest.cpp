// The last sample that holds a value, in files that name none (recorders
// other than ours write no "LastValueSample"): gap samples at the end, in
// the last block or across whole blocks, are passed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/Signal.h"
#include "tests/document/SignalTestSupport.h"

namespace gui_signal_last_value_test {
namespace {

using test::Int32Samples;
using test::Stamps;

struct LastValueCase {
    const char* what;
    std::vector<std::vector<int>> blocks;  // per block of five samples, its gap indexes
    std::int64_t lastValue;
};

const LastValueCase kCases[] = {
    {"no gap", {{}, {}}, 9},
    {"gaps ending its only block", {{3, 4}}, 2},
    {"a gap amid the values", {{}, {2}}, 9},
    {"a last block of gaps", {{1}, {0, 1, 2, 3, 4}}, 4},
    {"two last blocks of gaps", {{}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, 4},
    {"gaps only", {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, -1},
    {"no sample", {}, -1},
};

class LastValue : public test::SignalTraceTest {};

TEST_F(LastValue, IsTheLastSampleThatIsNoGap) {
    WriteAndOpen([](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger", L"Bus");
        std::uint16_t index = 0;
        for (const LastValueCase& c : kCases) {
            const std::size_t signal = writer.AddSignal(0, index++, L"Signal", test::kInt32Type, 4);
            std::int64_t first = 0;
            for (const std::vector<int>& gaps : c.blocks) {
                EXPECT_EQ(writer.AppendBlock(signal, Stamps(first * 10, 10, 5, gaps),
                                             Int32Samples({0, 1, 2, 3, 4})),
                          DM::StorageResult::Ok);
                first += 5;
            }
        }
    });
    std::uint32_t index = 0;
    for (const LastValueCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const doc::Signal& signal = Make(0, index++);
        EXPECT_EQ(signal.GetLastValueSample(), c.lastValue);
        EXPECT_EQ(signal.GetLastValueSample(), c.lastValue) << "asked again";
    }
}

}  // namespace
}  // namespace gui_signal_last_value_test
