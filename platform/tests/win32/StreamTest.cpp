// Streams over global memory: reading, writing past the end, seeking,
// and freeing the block with the last reference.
#include "platform/win32/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform_stream_test {

TEST(GlobalStream, ReadsWritesGrowsAndSeeks) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abcd", 4);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);

    char buffer[8] = {};
    ULONG count = 0;
    EXPECT_EQ(stream->Read(buffer, 3, &count), S_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Writing past the end grows the stream and its block.
    EXPECT_EQ(stream->Write("XYZ", 3, &count), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    HGLOBAL current = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &current), S_OK);
    EXPECT_GE(GlobalSize(current), 6u);

    LARGE_INTEGER back{};
    back.QuadPart = -4;
    ULARGE_INTEGER at{};
    EXPECT_EQ(stream->Seek(back, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 2u);
    // A read at the end returns what there is.
    EXPECT_EQ(stream->Read(buffer, 8, &count), S_FALSE);
    EXPECT_EQ(std::string(buffer, count), "cXYZ");
    back.QuadPart = -1;
    EXPECT_NE(stream->Seek(back, STREAM_SEEK_SET, nullptr), S_OK);

    void* same = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_IStream, &same), S_OK);
    EXPECT_EQ(same, stream);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
    // Not freed with the stream: the block is the caller's.
    EXPECT_EQ(GlobalSize(current) >= 6u, true);
    GlobalFree(current);
}

TEST(GlobalStream, DeleteOnReleaseFreesTheBlockWithTheLastReference) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    stream->Write("data", 4, nullptr);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(stream, &block);
    stream->AddRef();
    stream->Release();
    EXPECT_EQ(GlobalSize(block), 4u);
    stream->Release();
    EXPECT_EQ(GlobalSize(block), 0u);  // no such block any more
}

}  // namespace platform_stream_test
