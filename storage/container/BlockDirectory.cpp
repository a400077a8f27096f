/*
 * Converts the directory between its vectors and its byte layout. Encoding keeps the order the
 * vectors have; decoding checks sizes and area ranges but leaves ids, block offsets, order and
 * overlaps to the caller.
 */
#include "storage/container/BlockDirectory.h"

#include <cstdint>
#include <limits>

#include "storage/common/LittleEndian.h"
#include "storage/container/FileHeader.h"

namespace DM {

void BlockDirectory::EncodeInto(BlockBuffer& out) const {
    // Two blocks and one area take 8 + 24 + 16 = 48 bytes.
    std::uint64_t size = kHeadSize + std::uint64_t{kEntrySize} * blocks.size() +
                         std::uint64_t{kAreaSize} * freeAreas.size();
    std::uint8_t* p = out.Resize(static_cast<std::uint32_t>(size));
    StoreLe32(p, static_cast<std::uint32_t>(blocks.size()));
    StoreLe32(p + 4, static_cast<std::uint32_t>(freeAreas.size()));
    p += kHeadSize;
    for (const DirectoryEntry& entry : blocks) {
        StoreLe32(p, entry.id);
        StoreLe64(p + 4, entry.offset);
        p += kEntrySize;
    }
    for (const FreeArea& area : freeAreas) {
        StoreLe64(p, area.offset);
        StoreLe64(p + 8, area.size);
        p += kAreaSize;
    }
}

std::optional<BlockDirectory> BlockDirectory::Decode(const std::uint8_t* data, std::uint32_t size) {
    if (size < kHeadSize)
        return std::nullopt;
    std::uint32_t blockCount = LoadLe32(data);
    std::uint32_t areaCount = LoadLe32(data + 4);
    // Summed in 64 bits so that large counts cannot wrap to a matching size; passing it also
    // bounds the two reserves and the loops by the bytes present.
    if (size != kHeadSize + std::uint64_t{kEntrySize} * blockCount + std::uint64_t{kAreaSize} * areaCount)
        return std::nullopt;
    BlockDirectory directory;
    directory.blocks.reserve(blockCount);
    directory.freeAreas.reserve(areaCount);
    const std::uint8_t* p = data + kHeadSize;
    for (std::uint32_t i = 0; i < blockCount; ++i, p += kEntrySize)
        directory.blocks.push_back({LoadLe32(p), LoadLe64(p + 4)});
    constexpr std::uint64_t kLargestSigned = std::numeric_limits<std::int64_t>::max();
    for (std::uint32_t i = 0; i < areaCount; ++i, p += kAreaSize) {
        FreeArea area{LoadLe64(p), LoadLe64(p + 8)};
        // The offset is tested first so that the subtraction cannot wrap; the area's end then fits
        // a signed 64-bit integer too.
        if (area.offset > kLargestSigned || area.size == 0 || area.size > kLargestSigned - area.offset)
            return std::nullopt;
        directory.freeAreas.push_back(area);
    }
    return directory;
}

std::uint64_t BlockDirectory::MostRawSizeFor(std::uint64_t fileLength) {
    std::uint64_t bytes = fileLength > FileHeader::kSize ? fileLength - FileHeader::kSize : 0;
    // Ten bytes behind the file header allow 8 + 160 = 168.
    return kHeadSize + std::uint64_t{kAreaSize} * bytes;
}

}  // namespace DM
