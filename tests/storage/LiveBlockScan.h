// Finds the live blocks in a trace file's bytes by scanning them, as a
// repair does: without the directory, so that tests can see what reached the
// disk of a file still open or never closed.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/storage/AllCodecs.h"
#include "tests/storage/TraceFileImage.h"

namespace test {

struct ScannedBlock {
    std::uint32_t id;
    std::uint64_t offset;  // of its header
    Bytes contents;
};

// Every block whose header and payload are sound, in file order: the live
// ones, or with anyMark whatever their mark (a record's copy written since
// the last commit has none until its commit, and a torn write of its live
// mark leaves half of one).
inline std::vector<ScannedBlock> ScanLiveBlocks(const Bytes& file, bool anyMark = false) {
    std::vector<ScannedBlock> found;
    AllCodecs codecs;
    for (std::size_t at = DM::FileHeader::kSize; at + DM::BlockHeader::kSize <= file.size(); ++at) {
        std::optional<DM::BlockHeader> header = DM::BlockHeader::Decode(file.data() + at);
        if (!header || (!anyMark && header->mark != DM::BlockHeader::kLiveMark) || header->id == 0 ||
            header->GetExtent() > file.size() - at)
            continue;
        DM::ICompression* codec = codecs.ById(header->compression);
        Bytes contents(header->rawSize);
        if (codec && (header->rawSize == 0 || codec->Decompress(contents.data(), header->rawSize,
                                                                  file.data() + at + DM::BlockHeader::kSize,
                                                                  header->storedSize)))
            found.push_back({header->id, at, std::move(contents)});
    }
    return found;
}

}  // namespace test
