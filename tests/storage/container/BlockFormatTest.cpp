// The container's byte layout, checked against byte vectors written out by
// hand from the format's tables.
#include <gtest/gtest.h>

#include "tests/storage/TraceFileImage.h"

namespace block_format_test {

namespace {

using test::Bytes;

// Every byte of a numeric field differs from its neighbours, so a swapped byte order, a shifted
// field or two exchanged fields would change the vector.
TEST(BlockFormat, FileHeaderLaysOutItsFieldsLittleEndianWithChecksum) {
    DM::FileHeader header;
    header.SetMagicAndVersion("ovtrc_", "05");
    header.SetDirectoryOffset(0x0102030405060708);
    header.SetHighestBlockId(0x0A0B0C0D);
    header.SetFreeBytes(0x1112131415161718);
    header.SetAbandonedBytes(0x2122232425262728);
    // Runs after the setters because the sum covers the bytes they fill. Here the low half is the
    // plain byte sum: 754 for the eight characters, then 36, 46, 164 and 292, in all 1292 or
    // 0x050C, stored as 0C 05.
    header.UpdateChecksum();
    const Bytes expected = {
        'o',  'v',  't',  'r',  'c',  '_',  '0',  '5',              // magic, version
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,              // directory offset
        0x0D, 0x0C, 0x0B, 0x0A,                                      // highest block id
        0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,              // free bytes
        0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21,              // abandoned bytes
        0x0C, 0x05, 0xC6, 0x75,                                      // Adler-32 from 0 of bytes 0-35
    };
    EXPECT_EQ(Bytes(header.GetBytes(), header.GetBytes() + 40), expected);
    EXPECT_TRUE(header.HasValidChecksum());
}

// The low half of the expected sum is 4+3+2+1+2+5+16+32 = 65 or 0x41. The high half adds up the
// running sums, which gives 451 or 0x01C3.
TEST(BlockFormat, BlockHeaderChecksumCoversBytesTwoToFifteen) {
    DM::BlockHeader header;
    header.id = 0x01020304;
    header.type = 2;
    header.compression = 5;
    header.storedSize = 0x10;
    header.rawSize = 0x20;
    Bytes encoded(20);
    header.Encode(encoded.data());
    const Bytes expected = {
        0xBB, 0xCC,              // live mark 0xCCBB
        0x04, 0x03, 0x02, 0x01,  // id
        0x02, 0x05,              // type, compression id
        0x10, 0x00, 0x00, 0x00,  // stored size
        0x20, 0x00, 0x00, 0x00,  // raw size
        0x41, 0x00, 0xC3, 0x01,  // Adler-32 from 0 of bytes 2-15
    };
    EXPECT_EQ(encoded, expected);

    // The mark lies outside the checksum: a deleted block still decodes.
    encoded[0] = 0xDD;
    encoded[1] = 0xBB;
    std::optional<DM::BlockHeader> deleted = DM::BlockHeader::Decode(encoded.data());
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->mark, DM::BlockHeader::kDeletedMark);
    // Byte 7 is the compression id, inside the summed range. Raising it from 5 to 6 makes the low
    // sum 66 against the stored 65, so decoding yields no header.
    encoded[7] = 6;
    EXPECT_FALSE(DM::BlockHeader::Decode(encoded.data()));
}

TEST(BlockFormat, DirectoryListsBlocksThenFreeAreas) {
    DM::BlockDirectory directory;
    // The second offset needs more than 32 bits, so an encoder that cut offsets to a 32-bit word
    // would fail here.
    directory.blocks = {{1, 40}, {7, 0x123456789}};
    directory.freeAreas = {{100, 36}};
    DM::BlockBuffer encoded;
    directory.EncodeInto(encoded);
    const Bytes expected = {
        0x02, 0x00, 0x00, 0x00,                                       // block count
        0x01, 0x00, 0x00, 0x00,                                       // free-area count
        0x01, 0x00, 0x00, 0x00, 0x28, 0, 0, 0, 0, 0, 0, 0,            // id 1 at 40
        0x07, 0x00, 0x00, 0x00, 0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0,  // id 7 at 0x123456789
        0x64, 0, 0, 0, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0, 0, 0,         // 36 bytes at 100
    };
    EXPECT_EQ(Bytes(encoded.GetData(), encoded.GetData() + encoded.GetSize()), expected);

    std::optional<DM::BlockDirectory> decoded = DM::BlockDirectory::Decode(expected.data(), 48);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->blocks.size(), 2u);
    EXPECT_EQ(decoded->blocks[1].offset, 0x123456789u);
    EXPECT_EQ(decoded->freeAreas.front(), (DM::FreeArea{100, 36}));
    // The two counts take 8 bytes, each block entry 12 and each free area 16: 8 + 2*12 + 16 = 48.
    // One byte less no longer holds what the counts promise, and decoding must refuse it.
    EXPECT_FALSE(DM::BlockDirectory::Decode(expected.data(), 47));
}

// The file object lives in an inner scope while the disk outlives it, so the bytes are examined
// only after the file is closed and destroyed.
TEST(BlockFormat, ClosedFileHoldsHeaderBlocksAndDirectoryInThatOrder) {
    auto disk = test::MakeDisk();
    {
        auto file = test::MakeBlockFile(disk);
        ASSERT_EQ(file->Open(L"a.ovtrace", true, false), DM::StorageResult::Ok);
        DM::BlockData block = test::MakeBlock({'a', 'b', 'c'});
        ASSERT_EQ(file->WriteBlock(block), DM::StorageResult::Ok);
        ASSERT_EQ(file->Close(false), DM::StorageResult::Ok);
    }
    // The directory offset is 40 for the file header, 20 for the block header and 3 for the
    // payload, in all 63 or 0x3F. The block checksum covers header fields only, so changing the
    // letters would leave it as it is.
    const Bytes headerAndBlock = {
        'o',  'v',  't',  'r',  'c',  '_',  '0',  '5',                 // magic, version
        0x3F, 0, 0, 0, 0, 0, 0, 0,                                      // directory at 63
        0x02, 0x00, 0x00, 0x00,                                         // highest id 2: the block's, the commit's
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 // free and abandoned bytes
        0x33, 0x03, 0x66, 0x68,                                         // header checksum
        0xBB, 0xCC, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,                 // live, id 1, type 2, stored raw
        0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,                 // stored 3, raw 3
        0x09, 0x00, 0x46, 0x00, 'a', 'b', 'c',                          // block checksum, payload
    };
    // Must stop the test on failure: the decode below reads a 20-byte header at offset 63, past
    // the end of a shorter image.
    ASSERT_GT(disk->bytes.size(), headerAndBlock.size() + 20);
    EXPECT_EQ(Bytes(disk->bytes.begin(), disk->bytes.begin() + 63), headerAndBlock);

    std::optional<DM::BlockHeader> directoryHeader = DM::BlockHeader::Decode(disk->bytes.data() + 63);
    ASSERT_TRUE(directoryHeader);
    EXPECT_EQ(directoryHeader->mark, DM::BlockHeader::kLiveMark);
    // The directory block carries id 0 and does not take the next number of the counter, which
    // stands at 2.
    EXPECT_EQ(directoryHeader->id, 0u);
    EXPECT_EQ(directoryHeader->type, DM::kBlockTypeDirectory);
    EXPECT_EQ(directoryHeader->compression, DM::kCompressionZstd);
    // Two 4-byte counts and one 12-byte block entry, with no free areas.
    EXPECT_EQ(directoryHeader->rawSize, 20u);
    // Nothing follows the directory's payload. The stored size is read from the header, so the
    // test does not depend on how far Zstandard shrinks the 20 bytes.
    EXPECT_EQ(disk->bytes.size(), 63 + 20 + directoryHeader->storedSize);
    std::optional<DM::BlockDirectory> directory = test::DirectoryOf(disk->bytes);
    ASSERT_TRUE(directory);
    // The directory lists neither itself nor the commit's id 2, only the block written above.
    ASSERT_EQ(directory->blocks.size(), 1u);
    EXPECT_EQ(directory->blocks[0].id, 1u);
    // Offsets count from the start of the file and point at a block's header, not its payload: the
    // first block directly follows the 40-byte file header.
    EXPECT_EQ(directory->blocks[0].offset, 40u);
    EXPECT_TRUE(directory->freeAreas.empty());
}

}  // namespace

}  // namespace block_format_test
