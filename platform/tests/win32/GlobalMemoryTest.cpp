/*
 * Checks the GlobalAlloc family through the life of a block: allocate, lock, write, unlock,
 * resize, free. Movable blocks have a handle apart from their address and count their locks, while
 * for a fixed block the handle is the address itself.
 */
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform_global_memory_test {

TEST(GlobalMemory, MovableBlocksAreReachedThroughLocks) {
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes[15], 0);  // GMEM_ZEROINIT
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    std::memcpy(bytes, "0123456789ABCDEF", 16);
    EXPECT_TRUE(GlobalUnlock(block));   // still locked once
    // FALSE here means the lock count has reached zero, not that the call failed; NO_ERROR tells
    // the two apart.
    EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(GlobalHandle(bytes), block);

    HGLOBAL grown = GlobalReAlloc(block, 32, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(grown, block);  // a movable block keeps its handle
    // Locked again because the bytes may have moved when the block grew, so the old pointer must
    // not be used.
    auto* after = static_cast<BYTE*>(GlobalLock(grown));
    EXPECT_EQ(std::memcmp(after, "0123456789ABCDEF", 16), 0);
    EXPECT_EQ(after[31], 0);
    GlobalUnlock(grown);
    EXPECT_EQ(GlobalFree(grown), nullptr);
    EXPECT_EQ(GlobalSize(grown), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
    HGLOBAL block = GlobalAlloc(GPTR, 8);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(static_cast<BYTE*>(block)[7], 0);
    EXPECT_FALSE(GlobalUnlock(block));
    // A fixed block grows in place or not at all without GMEM_MOVEABLE.
    EXPECT_EQ(GlobalReAlloc(block, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // With GMEM_MOVEABLE the block may move, so the new handle replaces the old one from here on.
    HGLOBAL moved = GlobalReAlloc(block, 4096, GMEM_MOVEABLE);
    ASSERT_TRUE(moved);
    EXPECT_EQ(GlobalSize(moved), 4096u);
    EXPECT_EQ(GlobalFree(moved), nullptr);
    int local = 0;
    // GlobalFree returns null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(&local), &local);  // not a block
}

}  // namespace platform_global_memory_test
