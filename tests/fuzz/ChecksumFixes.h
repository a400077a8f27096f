// Fixes the checksums of fuzzed trace-file bytes, so that the search gets
// past them: option bit 0 the file header's, bit 1 that of every block
// header (every place that starts with a live or deleted mark).
#pragma once

#include <cstdint>
#include <vector>

#include "storage/common/LittleEndian.h"
#include "storage/container/BlockHeader.h"
#include "storage/container/ContainerChecksum.h"
#include "storage/container/FileHeader.h"

namespace fuzz {

inline void FixChecksums(std::vector<std::uint8_t>& bytes, std::uint8_t options) {
    if ((options & 1) && bytes.size() >= DM::FileHeader::kSize)
        DM::StoreLe32(bytes.data() + 36, DM::ContainerChecksum(bytes.data(), 36));
    if (!(options & 2))
        return;
    for (std::size_t at = DM::FileHeader::kSize; at + DM::BlockHeader::kSize <= bytes.size(); ++at) {
        std::uint16_t mark = DM::LoadLe16(bytes.data() + at);
        if (mark == DM::BlockHeader::kLiveMark || mark == DM::BlockHeader::kDeletedMark)
            DM::StoreLe32(bytes.data() + at + 16, DM::ContainerChecksum(bytes.data() + at + 2, 14));
    }
}

}  // namespace fuzz
