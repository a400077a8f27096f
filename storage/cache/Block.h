// Block is a block held in the block cache: its contents, id, type and codec
// (BlockData) with the state that the cache keeps for locking, saving and
// eviction. A holder works on the contents in place between locking the
// block and releasing it through the BlockManager.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <memory_resource>

#include "storage/container/BlockData.h"

namespace DM {

class Block;
// A list of cached blocks (the eviction order's classes, the blocks read
// once), its nodes from a pool of its owner's, so that listing a block and
// taking it out again allocate nothing under the cache's lock once warm.
using BlockList = std::pmr::list<Block*>;

// Eviction classes: lower ones leave the cache first.
enum BlockPriority : std::int32_t {
    kBlockPriorityEvictFirst = 0,
    kBlockPriorityDefault = 1,
    kBlockPriorityKeep = 2,  // evicted last; a save pass may stop before these
};

class Block : public BlockData {
public:
    Block(std::uint32_t type, std::uint32_t compression) : BlockData(type, compression) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Marks the block modified and sets the size. While another holder may
    // still read the block, growth moves the contents to a new allocation and
    // keeps the old one alive until only the writer holds the block.
    std::uint8_t* Resize(std::uint32_t size, std::uint32_t reserve = 0);
    // As Resize to size + count; the pointer to the count new bytes.
    std::uint8_t* Append(std::uint32_t count, std::uint32_t reserve = 0);
    void SetType(std::uint32_t type);
    void SetCompression(std::uint32_t compression);
    void SetModified() { m_modified = true; }
    // Chooses the eviction class; does not mark the block modified.
    void SetPriority(std::int32_t priority) { m_priority = priority; }
    // The performance counter now becomes the unlock time.
    void StampUnlockTime();

    bool IsModified() const { return m_modified; }
    std::int32_t GetPriority() const { return m_priority; }

    // Implementation details follow: the state below belongs to the cache,
    // which guards it with its cache lock.
private:
    friend class BlockManager;
    friend class EvictionOrder;
    friend class ReadOnceBlocks;

    // Retiring is needed exactly while someone besides the writer may hold
    // the block.
    bool MayBeReadByOthers() const { return m_lockCount > 1; }

    // A block is put in the cache before its contents are read, so that a
    // second thread that wants it waits for this one load, on this value,
    // without any lock of the cache. A failed load leaves the cache; its
    // waiters try again on their own.
    enum LoadState : std::int32_t { kLoaded, kLoading, kLoadFailed };
    std::atomic<std::int32_t> m_loadState{kLoaded};

    // Set by holders without the cache lock, read and cleared by save passes
    // under it while a holder may be setting it.
    std::atomic<bool> m_modified{false};
    bool m_deletePending = false;  // deleted while locked: carried out at the last release
    bool m_writeLocked = false;
    // Changed under the cache lock; read by the writer when it grows the
    // contents.
    std::atomic<std::int32_t> m_lockCount{1};
    std::int64_t m_unlockTime = 0;  // performance counter at the last release to 0 holders
    std::unique_ptr<BlockData> m_saveSnapshot;  // the copy a save pass is writing
    std::int32_t m_priority = kBlockPriorityDefault;

    // Its list and place in the eviction order while it is listed there
    // (null: not listed).
    BlockList* m_orderList = nullptr;
    BlockList::iterator m_orderPosition;
    // Still locked when its store closed: no longer listed anywhere, freed at
    // its last release without touching the store.
    bool m_orphaned = false;
    // Loaded from the file and locked once since (see ReadOnceBlocks), and
    // its place in that list while it is unlocked.
    // Written by the loading thread before the load is told done, then
    // under the cache lock.
    bool m_readOnceSoFar = false;
    bool m_readOnceListed = false;
    // Locked by another reader while it was loaded: in use (cache lock).
    bool m_wantedWhileLoading = false;
    BlockList::iterator m_readOncePosition;
    // What this block adds to the cache's counters right now (bytes).
    std::uint32_t m_countedCapacity = 0;
    std::uint32_t m_countedModified = 0;
    bool m_countedAsModified = false;
};

}  // namespace DM
