/*
 * Checks a growable byte buffer: capacity is rounded to 1024-byte steps, appends return the start
 * of the added bytes, and outgrown allocations can outlive a move. Each test builds its own
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mfc/afx.h"
#include "storage/container/BlockBuffer.h"

namespace block_buffer_test {

namespace {

TEST(BlockBuffer, CapacityGrowsInWholeKibibytesAndNeverShrinks) {
    DM::BlockBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    struct Step {
        std::uint32_t size;
        std::uint32_t reserve;
        std::uint32_t capacity;
    };
    // The steps share one buffer, so order matters: 1025 needs a second kibibyte, 5000 reserved
    // bytes round up to 5120, and size 0 keeps that capacity.
    const Step steps[] = {{1, 0, 1024}, {1024, 0, 1024}, {1025, 0, 2048}, {10, 5000, 5120}, {0, 0, 5120}};
    for (const Step& step : steps) {
        buffer.Resize(step.size, step.reserve);
        EXPECT_EQ(buffer.GetSize(), step.size);
        EXPECT_EQ(buffer.GetCapacity(), step.capacity) << "size " << step.size << ", reserve " << step.reserve;
    }
    std::memset(buffer.Resize(3), 7, 3);
    std::uint8_t* appended = buffer.Append(2, 0);
    EXPECT_EQ(appended, buffer.GetData() + 3);
    EXPECT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(buffer.GetData()[2], 7);
}

// A reader that still holds the old allocation keeps reading it until the
// retired allocations are freed.
TEST(BlockBuffer, GrowingWhileRetiringKeepsTheOldAllocationReadable) {
    DM::BlockBuffer buffer;
    std::memset(buffer.Resize(1000), 5, 1000);
    const std::uint8_t* seenByReader = buffer.GetData();
    // 1000 bytes fit in 1024 but 3000 do not, which forces the move this test needs.
    std::uint8_t* grown = buffer.AppendRetiring(true, 2000, 0);
    EXPECT_NE(buffer.GetData(), seenByReader);
    EXPECT_EQ(grown, buffer.GetData() + 1000);
    EXPECT_EQ(seenByReader[999], 5);  // still allocated: ASan would object otherwise
    EXPECT_EQ(buffer.GetData()[999], 5);
    buffer.FreeRetired();

    DM::BlockBuffer copy;
    copy.CopyFrom(buffer);
    EXPECT_EQ(copy.GetSize(), 3000u);
    EXPECT_EQ(copy.GetCapacity(), buffer.GetCapacity());
    // Only the first 1000 bytes are compared, because the appended 2000 were never written.
    EXPECT_EQ(std::memcmp(copy.GetData(), buffer.GetData(), 1000), 0);
}

TEST(BlockBuffer, ContentsReachingFourGibibytesRaiseTheOutOfMemoryException) {
    DM::BlockBuffer buffer;
    buffer.Resize(10);
    try {
        // 10 + 0xFFFFFFFF would wrap to 9 in 32 bits.
        buffer.Append(0xFFFFFFFF, 0);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* exception) {
        // MFC exceptions caught by pointer are released through Delete.
        exception->Delete();
    }
}

}  // namespace

}  // namespace block_buffer_test
