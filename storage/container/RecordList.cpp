/*
 * Packs a record list into the entries of a directory block and reads it back. Both directions
 * rely on the same order: written records, carried records, then three closing entries that From
 * finds by counting back from the end.
 */
#include "storage/container/RecordList.h"

namespace DM {

namespace {

constexpr std::size_t kTrailingEntries = 3;  // the count of copies written, and two commits

}  // namespace

void RecordList::EncodeInto(BlockBuffer& out) const {
    BlockDirectory contents;
    contents.blocks.reserve(written.size() + carried.size() + kTrailingEntries);
    contents.blocks.insert(contents.blocks.end(), written.begin(), written.end());
    contents.blocks.insert(contents.blocks.end(), carried.begin(), carried.end());
    // The number of written records travels in the offset field; From needs it to split the
    // records again.
    contents.blocks.push_back({0, written.size()});
    contents.blocks.push_back({follows.highestId, follows.directoryOffset});
    contents.blocks.push_back({commits.highestId, commits.directoryOffset});
    contents.EncodeInto(out);
}

std::optional<RecordList> RecordList::From(const BlockDirectory& directory) {
    const std::vector<DirectoryEntry>& entries = directory.blocks;
    if (!directory.freeAreas.empty() || entries.size() < kTrailingEntries)
        return std::nullopt;
    // With 8 entries, 5 are records; a count of 2 then makes the first 2 written and the other 3
    // carried.
    const std::size_t records = entries.size() - kTrailingEntries;
    const DirectoryEntry& count = entries[records];
    const DirectoryEntry& follows = entries[records + 1];
    const DirectoryEntry& commits = entries[records + 2];
    // The count must not exceed the records, or the split below would run past them. A commit's
    // highest id lies above that of the one it follows.
    if (count.id != 0 || count.offset > records || follows.id >= commits.id)
        return std::nullopt;
    const auto writtenEnd = entries.begin() + static_cast<std::ptrdiff_t>(count.offset);
    RecordList list;
    list.written.assign(entries.begin(), writtenEnd);
    list.carried.assign(writtenEnd, entries.begin() + static_cast<std::ptrdiff_t>(records));
    list.follows = {follows.id, follows.offset};
    list.commits = {commits.id, commits.offset};
    return list;
}

}  // namespace DM
