// The sample-block side of a signal: its pinned blocks, its directory block
// and the deletion of a detached signal's blocks.
#include "storage/Signal.h"
#include "storage/Trace.h"

namespace DM {

void Signal::UnpinWriteBlocks() {
    BlockManager& store = GetTraceRef().GetStore();
    // Write blocks are pinned only while samples are added to them.
    store.ReleaseBlock(&m_writeDataBlock, BlockAccessMode::Write, true);
    store.ReleaseBlock(&m_writeTimeBlock, BlockAccessMode::Write, true);
}

StorageResult Signal::DemoteDirectoryBlock() {
    // A signal without samples may have no directory block (a template's
    // signals): asking the store for block 0 would only record a failure.
    if (m_key.DirBlockId == 0)
        return StorageResult::Ok;
    BlockManager& store = GetTraceRef().GetStore();
    Block* directory = nullptr;
    StorageResult result = store.AccessBlock(m_key.DirBlockId, &directory, BlockAccessMode::Read);
    if (result != StorageResult::Ok)
        return result;
    directory->SetPriority(kBlockPriorityEvictFirst);
    store.ReleaseBlock(&directory, BlockAccessMode::Read, false);
    return StorageResult::Ok;
}

// Deleting blocks needs the directory format that the sample access reads;
// until then a detached signal keeps its blocks and is not purged.
StorageResult Signal::DeleteBlocks(std::uint32_t& remaining) {
    (void)remaining;
    return StorageResult::InvalidCall;
}

}  // namespace DM
