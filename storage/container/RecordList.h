// RecordList is a commit's list of XML record copies, written into free
// space ahead of the commit's directory so that a repair of a file whose
// directory is lost can tell the copies of the commit the header names from
// those of an unfinished one. It is stored as a directory block (id 0,
// type 1, no free areas) whose entries (u32 id, u64 offset of the copy's
// header) are, in this order:
//
//   the records whose copy the commit wrote, by ascending id
//   the records whose copy an earlier commit wrote and of which an older
//     copy may still lie live (its mark not written), by ascending id
//   id 0, the number of the first kind
//   the header the commit follows (its highest block id, its directory
//     offset: the file's header when the list was written)
//   the header that commits it
//
// Every commit issues a block id that no block gets, so the highest ids of
// a file's headers rise from commit to commit: the pair names one header of
// the file, and no block's entry reads as either.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/container/BlockBuffer.h"
#include "storage/container/BlockDirectory.h"
#include "storage/container/FileHeader.h"

namespace DM {

struct CommitName {
    std::uint32_t highestId = 0;
    std::uint64_t directoryOffset = 0;

    static CommitName Of(const FileHeader& header) {
        return {header.GetHighestBlockId(), header.GetDirectoryOffset()};
    }
    bool operator==(const CommitName&) const = default;
};

struct RecordList {
    std::vector<DirectoryEntry> written;
    std::vector<DirectoryEntry> carried;
    CommitName follows;
    CommitName commits;

    // The raw contents of the directory block.
    void EncodeInto(BlockBuffer& out) const;
    // The list a directory block holds, read as one: nothing when it has
    // free areas, or its last entries are not those of a list.
    static std::optional<RecordList> From(const BlockDirectory& directory);
};

}  // namespace DM
