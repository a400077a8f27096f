// The layout of a block's samples: fixed sizes, and varying sizes decoded
// from their base-128 lengths, never beyond the bytes that hold them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "storage/trace/DecodeVaryingSampleSizes.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Trace.h"

namespace sample_layout_test {

namespace {

using DM::StorageResult;
using Bytes = std::vector<std::uint8_t>;
using Sizes = std::vector<std::uint32_t>;

// Checks how a block's bytes split into samples, first through DecodeVaryingSampleSizes alone and
// then through a signal, which picks the layout from its sample size. A table of byte sequences
// drives one parameterized test, and two plain tests cover null data and the choice a signal
// makes. Both output vectors are filled beforehand or reused between calls, so the checks also
// show that a call replaces what they held and that a refused call leaves them empty.
Bytes Concat(Bytes bytes, std::size_t fill) {
    bytes.resize(bytes.size() + fill, 0x5A);
    return bytes;
}

struct LayoutCase {
    const char* what;
    Bytes bytes;
    std::uint32_t count;
    StorageResult expected;
    Sizes sizes;
    Sizes offsets;
};

class VaryingLayout : public testing::TestWithParam<LayoutCase> {};

// Within the bytes given, and the same through the form that trusts a
// block a sample access checked, wherever the samples are whole.
TEST_P(VaryingLayout, LengthsDecodeWithinTheBytesThatHoldThem) {
    const LayoutCase& c = GetParam();
    // The stale 99 must be gone afterwards, on failure too: the Corrupt cases expect empty lists.
    Sizes sizes = {99};
    Sizes offsets = {99};
    EXPECT_EQ(DecodeVaryingSampleSizes(c.bytes.data(), c.bytes.size(), c.count, sizes, offsets), c.expected);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(offsets, c.offsets);
    // Both vectors still hold the first call's result here, so a form that appended would double
    // every non-empty list.
    if (c.expected == StorageResult::Ok) {
        EXPECT_EQ(DecodeVaryingSampleSizes(c.bytes.data(), c.count, sizes, offsets), StorageResult::Ok);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(offsets, c.offsets);
    }
}

// In the first case 0x03 puts 3 bytes at offset 1, 0x00 an empty sample at offset 5, and 0x81 0x01
// gives 1 + 1 * 128 = 129 bytes at offset 7, ending exactly at byte 136. In the case beyond 32
// bits, 0x10 in the fifth byte is shifted by 28 and gives 2^32, one too many. The six-byte length
// is refused for its form, although its value would be 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, VaryingLayout,
    testing::Values(
        LayoutCase{"three, none and 129 bytes", Concat({0x03, 0x41, 0x42, 0x43, 0x00, 0x81, 0x01}, 129), 3,
                   StorageResult::Ok, {3, 0, 129}, {1, 5, 7}},
        LayoutCase{"fewer samples than the block holds", Concat({0x03, 0x41, 0x42, 0x43, 0x00, 0x81, 0x01}, 129), 1,
                   StorageResult::Ok, {3}, {1}},
        LayoutCase{"no samples", {}, 0, StorageResult::Ok, {}, {}},
        LayoutCase{"a sample reaching past the end", {0x03, 0x41, 0x42}, 1, StorageResult::Corrupt, {}, {}},
        LayoutCase{"a length cut off", {0x02, 0x41, 0x42, 0x81}, 2, StorageResult::Corrupt, {}, {}},
        LayoutCase{"more samples than bytes", {0x00, 0x00}, 3, StorageResult::Corrupt, {}, {}},
        LayoutCase{"a length beyond 32 bits", {0x80, 0x80, 0x80, 0x80, 0x10, 0x00}, 1, StorageResult::Corrupt, {}, {}},
        LayoutCase{"a length of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 1, StorageResult::Corrupt, {}, {}}));

TEST(SampleLayout, NoDataWithSamplesIsAnInvalidCall) {
    Sizes sizes = {1};
    Sizes offsets = {1};
    EXPECT_EQ(DecodeVaryingSampleSizes(nullptr, 2, sizes, offsets), StorageResult::InvalidCall);
    EXPECT_TRUE(sizes.empty() && offsets.empty());
    EXPECT_EQ(DecodeVaryingSampleSizes(nullptr, 0, sizes, offsets), StorageResult::Ok);
}

// A signal's layout follows its sample size; varying sizes decode as above.
TEST(SampleLayout, FollowsTheSignalsSampleSize) {
    DM::Trace trace;
    DM::Signal fixed(L"fixed", 5, 4, nullptr, &trace, 0);
    DM::Signal varying(L"varying", 21, DM::Signal::kVaryingSize, nullptr, &trace, 1);
    DM::Signal unknown(L"unknown", 5, 0, nullptr, &trace, 2);
    // Twelve bytes are exactly three fixed samples of 4. Read as varying, the same bytes give 1
    // byte at offset 1 and 2 bytes at offset 3.
    Bytes bytes = {0x01, 0x41, 0x02, 0x42, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Sizes sizes;
    Sizes offsets;

    EXPECT_EQ(fixed.GetSampleLayout(bytes.data(), 3, sizes, offsets), StorageResult::Ok);
    EXPECT_EQ(sizes, (Sizes{4, 4, 4}));
    EXPECT_EQ(offsets, (Sizes{0, 4, 8}));
    EXPECT_EQ(varying.GetSampleLayout(bytes.data(), 2, sizes, offsets), StorageResult::Ok);
    EXPECT_EQ(sizes, (Sizes{1, 2}));
    EXPECT_EQ(offsets, (Sizes{1, 3}));
    // A sample size of 0 gives no layout to follow, so even one sample is refused, and the varying
    // result from the call before is cleared.
    EXPECT_EQ(unknown.GetSampleLayout(bytes.data(), 1, sizes, offsets), StorageResult::InvalidCall);
    EXPECT_TRUE(sizes.empty() && offsets.empty());
    EXPECT_EQ(fixed.GetSampleLayout(nullptr, 1, sizes, offsets), StorageResult::InvalidCall);
    EXPECT_EQ(fixed.GetSampleLayout(nullptr, 0, sizes, offsets), StorageResult::Ok);
}

}  // namespace

}  // namespace sample_layout_test
