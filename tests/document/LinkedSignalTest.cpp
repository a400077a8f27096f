// A signal linked into another trace file shows that trace's samples: the
// link file is resolved against the document's folder and the link id names
// the signal there. Where the link does not lead to a signal of the same
// layout, the signal shows its own samples.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/trace/SignalKey.h"
#include "tests/document/StoredRecords.h"
#include "tools/TraceFileWriter.h"

namespace linked_signal_test {
namespace {

constexpr std::uint32_t kDoubleType = 13;
constexpr std::uint32_t kDintType = 9;
constexpr std::int64_t kSecond = 1'000'000'000;

std::vector<std::uint8_t> Doubles(const std::vector<double>& values) {
    std::vector<std::int64_t> bits;
    for (double value : values)
        bits.push_back(std::bit_cast<std::int64_t>(value));
    return tools::EncodeFixedSamples(bits);
}

class LinkedSignal : public doc_test::RealPluginsTest {
protected:
    // The signals' values at every index, as the document shows them.
    static std::vector<double> Values(CGuiSignal& signal) {
        std::vector<double> values;
        for (std::int64_t i = 0; i < signal.GetSampleCount(); ++i) {
            double value = 0;
            EXPECT_TRUE(signal.GetSampleAtIndex(i, nullptr, nullptr, &value, nullptr));
            values.push_back(value);
        }
        return values;
    }
};

TEST_F(LinkedSignal, ShowsTheSamplesOfTheSignalItNamesInTheOtherTrace) {
    // The recorded trace: a DOUBLE and a DINT signal of their own.
    std::string doubleKey;
    std::string dintKey;
    {
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(PathOf("recorded.ovtrace")), DM::StorageResult::Ok);
        writer.AddSource(0, L"Bus");
        const std::size_t doubles = writer.AddSignal(0, 0, L"Speed", kDoubleType, 8);
        const std::size_t dints = writer.AddSignal(0, 1, L"Gear", kDintType, 4);
        ASSERT_EQ(writer.AppendBlock(doubles, {10 * kSecond, 11 * kSecond, 12 * kSecond}, Doubles({10, 20, 30})),
                  DM::StorageResult::Ok);
        ASSERT_EQ(writer.AppendBlock(dints, {10 * kSecond}, tools::EncodeFixedSamples(std::vector<std::int32_t>{4})),
                  DM::StorageResult::Ok);
        doubleKey = DM::SignalKey(0, 0, writer.GetDirBlockId(doubles)).ToString();
        dintKey = DM::SignalKey(0, 1, writer.GetDirBlockId(dints)).ToString();
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
    }
    // The document's trace: DOUBLE signals with two samples of their own,
    // linked in several ways.
    struct Link {
        const wchar_t* file;
        std::string id;
        std::vector<double> shown;
    };
    const std::vector<Link> links = {
        {L"recorded.ovtrace", doubleKey, {10, 20, 30}},
        {L"./sub/../recorded.ovtrace", doubleKey, {10, 20, 30}},
        {L"recorded.ovtrace", dintKey, {1, 2}},  // another layout: its bytes are no doubles
        {L"recorded.ovtrace", "0000ffff 00 0007", {1, 2}},
        {L"missing.ovtrace", doubleKey, {1, 2}},
        {L"", "", {1, 2}},
    };
    const std::wstring path = PathOf("linking.ovtrace");
    {
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
        writer.AddSource(0, L"Links");
        for (std::size_t i = 0; i < links.size(); ++i) {
            const std::size_t signal =
                writer.AddSignal(0, static_cast<std::uint16_t>(i), L"Linked", kDoubleType, 8);
            writer.SetSignalLink(signal, links[i].file, links[i].id);
            ASSERT_EQ(writer.AppendBlock(signal, {1 * kSecond, 2 * kSecond}, Doubles({1, 2})), DM::StorageResult::Ok);
        }
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
    }

    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetSignals().size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        CGuiSignal& signal = *document->GetSignals()[i]->GetGuiSignal();
        EXPECT_EQ(signal.IsLinked(), *links[i].file != L'\0');
        EXPECT_EQ(Values(signal), links[i].shown);
        const bool followed = links[i].shown.size() == 3;
        EXPECT_EQ(signal.GetStartTime(), followed ? 10 * kSecond : 1 * kSecond);
        EXPECT_EQ(signal.GetMax(), followed ? 30 : 2);
        // The graph reads the linked samples block by block as well.
        std::int64_t time = 0, end = 0, first = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        ASSERT_EQ(signal.LockSamples(time, end, data, times, first), links[i].shown.size());
        EXPECT_EQ(times[0], followed ? 10 * kSecond : 1 * kSecond);
        signal.UnlockSamples();
    }
    // The document's range is that of the samples it shows.
    EXPECT_EQ(document->GetStartTime(), 1 * kSecond);
    EXPECT_GE(document->GetEndTime(), 12 * kSecond);
    EXPECT_LT(document->GetEndTime(), 13 * kSecond);
    Close(document);
}

}  // namespace
}  // namespace linked_signal_test
