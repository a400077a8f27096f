/*
 * Converts block headers between their fields and little-endian bytes. Encode and Decode share one
 * checksum function over the same range, so a header still decodes after its mark alone has been
 * rewritten.
 */
#include "storage/container/BlockHeader.h"

#include "storage/common/LittleEndian.h"
#include "storage/container/ContainerChecksum.h"

namespace DM {

namespace {

constexpr std::uint32_t kChecksummedOffset = 2;
constexpr std::uint32_t kChecksumOffset = 16;

std::uint32_t ChecksumOf(const std::uint8_t* header) {
    return ContainerChecksum(header + kChecksummedOffset, kChecksumOffset - kChecksummedOffset);
}

}  // namespace

void BlockHeader::Encode(std::uint8_t* out) const {
    StoreLe16(out, mark);
    StoreLe32(out + 2, id);
    out[6] = type;
    out[7] = compression;
    StoreLe32(out + 8, storedSize);
    StoreLe32(out + 12, rawSize);
    // Comes last, since the sum is taken over the id, type and size bytes already stored in out.
    StoreLe32(out + kChecksumOffset, ChecksumOf(out));
}

std::optional<BlockHeader> BlockHeader::Decode(const std::uint8_t* in) {
    // The match says nothing about the mark, so a caller looking for live blocks tests that
    // itself.
    if (LoadLe32(in + kChecksumOffset) != ChecksumOf(in))
        return std::nullopt;
    BlockHeader header;
    header.mark = LoadLe16(in);
    header.id = LoadLe32(in + 2);
    header.type = in[6];
    header.compression = in[7];
    header.storedSize = LoadLe32(in + 8);
    header.rawSize = LoadLe32(in + 12);
    return header;
}

}  // namespace DM
