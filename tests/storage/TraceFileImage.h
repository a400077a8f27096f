// Helpers of the block-file tests: block files on memory disks, blocks with
// given contents, and trace files put together byte by byte, so that tests
// can hand the block file what it never writes itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/container/BlockData.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/FileHeader.h"
#include "storage/container/ZstdCompression.h"
#include "tests/support/MemoryFile.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

inline std::shared_ptr<MemoryDisk> MakeDisk(Bytes bytes = {}) {
    auto disk = std::make_shared<MemoryDisk>();
    disk->exists = !bytes.empty();
    disk->bytes = std::move(bytes);
    return disk;
}

inline std::unique_ptr<DM::BlockFile> MakeBlockFile(std::shared_ptr<MemoryDisk> disk) {
    return std::make_unique<DM::BlockFile>(DM::kTraceFileMagics, DM::kTraceFileVersion,
                                           std::make_unique<MemoryFile>(std::move(disk)));
}

inline DM::BlockData MakeBlock(const Bytes& contents, std::uint32_t compression = DM::kCompressionNone,
                               std::uint32_t type = DM::kBlockTypeXml, std::uint32_t id = 0) {
    DM::BlockData block(type, compression);
    block.SetId(id);
    if (!contents.empty())
        std::copy(contents.begin(), contents.end(), block.Resize(static_cast<std::uint32_t>(contents.size())));
    return block;
}

inline Bytes ContentsOf(const DM::BlockData& block) {
    return Bytes(block.GetData(), block.GetData() + block.GetSize());
}

// Contents of n bytes that differ with seed.
inline Bytes Filler(std::size_t n, std::uint8_t seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
    return bytes;
}

inline Bytes EncodeBlock(const DM::BlockHeader& header, const Bytes& payload) {
    Bytes bytes(DM::BlockHeader::kSize);
    header.Encode(bytes.data());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A trace file built step by step: a header, then whatever is appended.
class TraceFileImage {
public:
    TraceFileImage() : m_bytes(DM::FileHeader::kSize) {
        header.SetMagicAndVersion("ovtrc_", "05");
    }

    // Appends raw bytes; their offset.
    std::uint64_t Append(const Bytes& bytes) {
        std::uint64_t offset = m_bytes.size();
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return offset;
    }
    // Appends a live block stored without compression; its offset.
    std::uint64_t AppendBlock(std::uint32_t id, const Bytes& contents) {
        DM::BlockHeader blockHeader;
        blockHeader.id = id;
        blockHeader.type = DM::kBlockTypeXml;
        blockHeader.storedSize = blockHeader.rawSize = static_cast<std::uint32_t>(contents.size());
        return Append(EncodeBlock(blockHeader, contents));
    }
    // Appends the directory block of contents, stored with Zstandard as the
    // block file stores it, and points the header at it.
    std::uint64_t AppendDirectory(const DM::BlockDirectory& contents, std::uint8_t type = DM::kBlockTypeDirectory) {
        DM::BlockBuffer raw;
        contents.EncodeInto(raw);
        return AppendDirectory(Bytes(raw.GetData(), raw.GetData() + raw.GetSize()), type);
    }
    std::uint64_t AppendDirectory(const Bytes& raw, std::uint8_t type = DM::kBlockTypeDirectory) {
        DM::ZstdCompression zstd;
        auto rawSize = static_cast<std::uint32_t>(raw.size());
        Bytes stored(zstd.GetMaxCompressedSize(rawSize));
        stored.resize(zstd.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()), raw.data(), rawSize));
        DM::BlockHeader blockHeader;
        blockHeader.type = type;
        blockHeader.compression = DM::kCompressionZstd;
        blockHeader.storedSize = static_cast<std::uint32_t>(stored.size());
        blockHeader.rawSize = rawSize;
        std::uint64_t offset = Append(EncodeBlock(blockHeader, stored));
        header.SetDirectoryOffset(offset);
        return offset;
    }
    std::uint64_t GetSize() const { return m_bytes.size(); }
    // The file's bytes with the header (and its checksum) in front.
    Bytes Finish() {
        header.UpdateChecksum();
        std::copy(header.GetBytes(), header.GetBytes() + DM::FileHeader::kSize, m_bytes.begin());
        return m_bytes;
    }

    DM::FileHeader header;

private:
    Bytes m_bytes;
};

// The directory of a closed file, read straight from its bytes.
inline std::optional<DM::BlockDirectory> DirectoryOf(const Bytes& file) {
    DM::FileHeader header;
    std::copy(file.begin(), file.begin() + DM::FileHeader::kSize, header.GetBytes());
    std::uint64_t offset = header.GetDirectoryOffset();
    if (offset == 0 || offset + DM::BlockHeader::kSize > file.size())
        return std::nullopt;
    std::optional<DM::BlockHeader> blockHeader = DM::BlockHeader::Decode(file.data() + offset);
    if (!blockHeader)
        return std::nullopt;
    Bytes raw(blockHeader->rawSize);
    DM::ZstdCompression zstd;
    if (!zstd.Decompress(raw.data(), blockHeader->rawSize, file.data() + offset + DM::BlockHeader::kSize,
                         blockHeader->storedSize))
        return std::nullopt;
    return DM::BlockDirectory::Decode(raw.data(), blockHeader->rawSize);
}

}  // namespace test
