// BlockManager is the block cache over one trace file: the store that the
// trace, its sources and its signals work with. A caller locks a block by id
// for reading or writing, works on its contents in place and releases it,
// saying whether it changed it. Unlocked blocks stay cached in their eviction
// order until the cached bytes exceed the memory limit, blocks read only once
// within a share of their own (ReadOnceBlocks; a reader may say that it only
// passes through, or keeps what it reads, by a BlockReadIntent); changed
// blocks reach the file when they are evicted, saved by a save pass or the
// store closes. The memory of evicted blocks goes to the next blocks loaded
// (BufferPool).
//
// Three locks, always taken in this order, let a flush thread save and evict
// while other threads read and write blocks: the open/close lock (opening,
// closing, reopening, deleting and save passes), the cache lock (the cache,
// the eviction order, the counters, the sticky result and the cache's state
// of every block) and the file-I/O lock (every call into the block file, its
// staging buffer and its codecs). Any may be skipped; none is taken while a
// later one is held. No lock is held while a caller works on a block.
//
// A missing block is loaded without these locks: the loading thread puts the
// block in the cache as being loaded, finds it in the file under the file-I/O
// lock, then reads, checks and decodes it with none held (the block file's
// read gate keeps the file open meanwhile), with a codec context of its own.
// Another thread that wants the block waits for that load alone, so each
// block is decoded once, and loads of different blocks run side by side.
//
// The first failure of a write or of the file itself becomes a sticky result
// that makes the store refuse further work until it is opened again
// (fail-stop), unless the caller asked for error tolerance: then work goes
// on, and a commit that succeeds clears the result. A block that does not load (damaged, missing) fails only its reader and is
// not cached.
#pragma once

#include <absl/container/btree_map.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "storage/cache/Block.h"
#include "storage/cache/EvictionOrder.h"
#include "storage/cache/ReadOnceBlocks.h"
#include "storage/common/BlockManagerStatistics.h"
#include "storage/common/CriticalSection.h"
#include "storage/common/StorageResult.h"
#include "storage/container/BlockFile.h"
#include "storage/container/BufferPool.h"
#include "storage/container/ICompression.h"
#include "storage/container/IFile.h"

namespace DM {

enum class BlockAccessMode : std::uint32_t {
    Read = 0,
    Write = 2,  // one writer at a time, together with any number of readers
};

class BlockManager {
public:
    static constexpr std::uint64_t kDefaultMemoryLimit = 1024ull << 15;  // 32 MiB
    static constexpr std::uint32_t kMaxBlockCount = 10'000'000;  // in the file at open plus created since
    static constexpr std::size_t kMaxBlocksPerSavePass = 1000;  // copied under the cache lock at once
    // Allocations of evicted blocks kept for the next loads: at most this,
    // and an eighth of the memory limit.
    static constexpr std::uint64_t kBufferPoolSlack = 4ull << 20;
    // The memory that blocks read only once may take, whatever the limit
    // (which is the bound when lower); see ReadOnceBlocks. About 128 blocks
    // of 64 KiB for readers that come back soon; more only costs one pass
    // over a trace fresh pages, each of them dear.
    static constexpr std::uint64_t kReadOnceShare = 8ull << 20;

    // The block file accepts magics (the first is written) and the version.
    BlockManager(std::vector<std::string> magics, std::string version);
    // The block file works on file instead of an io::File.
    BlockManager(std::vector<std::string> magics, std::string version, std::unique_ptr<io::IFile> file);
    // Closes without abandon. Every block must have been released.
    ~BlockManager();
    BlockManager(const BlockManager&) = delete;
    BlockManager& operator=(const BlockManager&) = delete;

    StorageResult Open(const wchar_t* path, bool create, bool readOnly);
    // Writes every unlocked modified block, drops the cache and closes the
    // file, committing it. A block still locked gives 12 and stays valid for
    // its holder, whose release then frees it. If a block cannot be written,
    // or abandon is set, the file is closed without a commit and keeps its
    // last one.
    StorageResult Close(bool abandon);
    // Writes every modified block that no writer holds and commits the file
    // (BlockFile::Commit): what the store holds becomes, durably, the state
    // that the file opens with. A success mends an earlier failure (the
    // result is cleared); in an error state without error tolerance 8, and
    // the file keeps its last commit.
    StorageResult Commit();
    // Switches between writable and read-only by closing and opening the same
    // path, holding every lock throughout. While any block is locked the
    // switch is refused with 12 and nothing changes.
    StorageResult Reopen(bool readOnly);

    // Locks block id, loading it on a miss; *out must be null and is set on
    // success. A second writer gets 12. A load that fails is reported here
    // and stops the store only when the file failed (1).
    StorageResult AccessBlock(std::uint32_t id, Block** out, BlockAccessMode mode);
    // A new empty block with a fresh id, locked and modified. It reaches the
    // file when it is saved.
    StorageResult CreateBlock(Block** out, BlockAccessMode mode, std::uint32_t type, std::uint32_t compression);
    // Unlocks with the mode it was locked with; *slot becomes null.
    void ReleaseBlock(Block** slot, BlockAccessMode mode, bool modified);
    // Gives a cached block that nobody holds another eviction class, as if it
    // had been locked and released with it. A block that is not cached is not
    // loaded for this, and one that someone holds is in use and keeps its
    // class: both are left as they are.
    void DemoteIfIdle(std::uint32_t id, std::int32_t priority);
    // AccessBlock of each id into the slot beside it, taking the cache lock
    // once for the blocks that are cached; the others are loaded one by one.
    // On the first failure the blocks locked so far are released again and
    // its result is returned.
    StorageResult AccessBlocks(std::initializer_list<std::pair<std::uint32_t, Block**>> blocks, BlockAccessMode mode);
    // AccessBlocks, and ReleaseBlocks of release under the same hold of the
    // cache lock, whatever the access's result: a reader moving on from one
    // set of blocks to the next. The release comes after the new blocks are
    // locked, so that a block in both never leaves the cache in between.
    StorageResult AccessBlocksReleasing(std::initializer_list<std::pair<std::uint32_t, Block**>> blocks,
                                        std::initializer_list<Block**> release, BlockAccessMode mode);
    // ReleaseBlock of each slot (null ones skipped), unmodified, taking the
    // cache lock once.
    void ReleaseBlocks(std::initializer_list<Block**> slots, BlockAccessMode mode);
    // Deletes from cache and file. A locked block gives 12 and is deleted at
    // its last release; that is no failure of the store.
    StorageResult DeleteBlock(std::uint32_t id);
    // Deletes block id once the changes that the blocks savedFirst hold now
    // are in the file (saved by a save pass, eviction or Close), so that a
    // crash in between still finds the block in the file while its
    // replacements are not there yet. Until then it stays in the file; its
    // cached copy goes with the file copy. 8 in an error state, 11 when not
    // writable, else 0.
    StorageResult DeleteBlockAfterSaving(std::uint32_t id, std::vector<std::uint32_t> savedFirst);

    // One save pass: snapshots up to 1,000 unlocked modified blocks under the
    // cache lock, then writes them without it.
    StorageResult SaveUnlockedModifiedBlocks(bool stopAtPriority2);
    // Evicts unlocked blocks until the cached bytes are at most limit.
    StorageResult ManageUnlockedMemory(std::uint64_t limit);
    // Lowers the count of blocks (in the file at open plus created since)
    // beyond which no block is created; kMaxBlockCount unless set.
    void SetMaxBlockCount(std::uint32_t count);
    void SetMemoryLimit(std::uint64_t bytes);
    std::uint64_t GetMemoryLimit();
    // The eviction class that blocks of a type (0 to 255) get when they are
    // loaded; the default class unless set.
    void SetLoadPriority(std::uint32_t type, std::int32_t priority);
    // Lets reads, creations, deletions, save passes and commits go on after a
    // failure: the file keeps its last commit whatever fails, so work kept in
    // memory is saved by a later commit. Cannot be undone.
    void SetErrorTolerant();

    bool IsOpen();
    bool IsReadOnly();
    // BlockFile::IsAtItsPath, BlockFile::IsAsLeft and BlockFile::CopyInto,
    // with every lock held for the copy (no block is written meanwhile); none
    // touches the result.
    bool IsFileAtItsPath();
    bool IsFileAsLeft();
    StorageResult CopyFileInto(HANDLE made, bool goOn);
    void GetStatistics(BlockManagerStatistics& statistics);
    // A reader found blocks of the store damaged or missing (counted in the
    // statistics).
    void NoteDamagedRead();
    // Only while nothing else uses the store; the codec is not owned.
    void RegisterCompression(std::uint8_t id, ICompression* codec);

    // Implementation details follow.
private:
    enum class StoreLock { OpenClose, Cache, FileIo };
    class Hold;
    class HoldAll;
    // A block put in the cache for this thread to load.
    struct PendingLoad {
        Block* block = nullptr;
        std::unique_ptr<BlockReadContext> context;
        std::uint64_t generation = 0;  // of the file it is to be read from
        bool readBefore = false;       // left the cache lately after it was read once
    };

    CriticalSection& Section(StoreLock lock);
    void CheckLockOrder(StoreLock lock);

    // Each of the following expects the locks its comment names.
    StorageResult OpenLocked(const wchar_t* path, bool create, bool readOnly);  // all three
    StorageResult CloseLocked(bool abandon);                                    // all three
    StorageResult WriteModifiedBlocks();                                        // all three
    StorageResult EvictDownTo(std::uint64_t limit);                             // cache
    StorageResult LockCached(Block& block, Block** out, BlockAccessMode mode);  // cache
    // Locks the cached block, or puts one in for this thread to load.
    StorageResult LockOrPutIn(std::uint32_t id, Block** out, BlockAccessMode mode, PendingLoad& load);  // cache
    // After LockOrPutIn: loads the block put in, or waits for the load of a
    // block that another thread is loading (trying again when it failed).
    StorageResult CompleteAccess(std::uint32_t id, Block** out, BlockAccessMode mode, PendingLoad& load);  // none
    StorageResult Load(Block** out, BlockAccessMode mode, PendingLoad& load);  // none
    bool CountsAsReadOnce(const Block& block, const PendingLoad& load) const;  // none; the loading thread
    std::unique_ptr<BlockReadContext> TakeReadContext();                      // none
    void ReturnReadContext(std::unique_ptr<BlockReadContext> context);        // none
    // Ends a load: the block is ready, or leaves the cache.
    void FinishLoad(Block** out, BlockAccessMode mode, PendingLoad& load, StorageResult result);  // none
    // What releases under the cache lock leave to be done after it: the
    // deletions due now, and orphans whose last holder left, to be freed.
    struct Released {
        std::vector<std::uint32_t> deleteNow;
        std::vector<std::unique_ptr<Block>> finishedOrphans;
    };
    void ReleaseAllLocked(std::initializer_list<Block**> slots, BlockAccessMode mode, Released& released);  // cache
    void CarryOut(Released& released);                                                                      // none
    // ReleaseBlock's part under the cache lock: whether the block is to be
    // deleted now, and an orphan whose last holder left, to be freed after.
    bool ReleaseLocked(Block& block, BlockAccessMode mode, std::unique_ptr<Block>& finishedOrphan);  // cache
    Block* FindCached(std::uint32_t id);                                        // cache
    Block* InsertLocked(std::unique_ptr<Block> block);                         // cache
    void Discard(Block& block);                                                 // cache
    std::uint64_t BufferPoolBound() const;                                      // cache
    std::uint64_t ReadOnceBound() const;                                        // cache
    std::vector<Block*> SnapshotForSave(bool stopAtPriority2);                  // open/close, cache
    void CarryOutDeferredDeletions();                                           // open/close, cache
    bool IsSaved(std::uint32_t id);                                             // cache
    void SetCounted(Block& block, bool counted);                                // cache
    std::unique_ptr<Block> TakeOrphan(Block& block);                            // cache
    void SetResult(const wchar_t* operation, StorageResult result);            // cache
    void RecordUnlessFailed(const wchar_t* operation, StorageResult result);   // cache

    BlockFile m_file;
    CriticalSection m_openCloseLock;
    CriticalSection m_cacheLock;
    CriticalSection m_fileIoLock;
    // Guarded by the cache lock:
    std::uint64_t m_memoryLimit = kDefaultMemoryLimit;
    std::uint64_t m_cachedBytes = 0;    // capacities of the unlocked cached blocks
    std::uint64_t m_modifiedBytes = 0;  // sizes of those modified or being saved
    std::uint64_t m_modifiedBlocks = 0;  // and their number (an empty block has no size)
    StorageResult m_result = StorageResult::Ok;  // sticky
    std::uint64_t m_damagedReads = 0;
    bool m_errorTolerant = false;
    // Counts opens and closes (changed under all locks): a load that began
    // before reads nothing of the file open now.
    std::uint64_t m_fileGeneration = 0;
    std::array<std::atomic<std::int32_t>, 256> m_loadPriorities;  // by block type; read by loads without a lock
    // Codec contexts of loads that ended, for the next loads, under a lock of
    // their own under which nothing else is taken.
    std::mutex m_readContextsLock;
    std::vector<std::unique_ptr<BlockReadContext>> m_idleReadContexts;
    // The allocations of blocks that left the cache, for the next loads.
    BufferPool m_bufferPool;
    std::atomic<bool> m_givenToPool{false};  // since its surplus was last freed
    absl::btree_map<std::uint32_t, std::unique_ptr<Block>> m_cache;
    EvictionOrder m_order;  // the unlocked cached blocks
    ReadOnceBlocks m_readOnce;  // those of them read once
    std::uint32_t m_blockCount = 0;  // in the file at open, plus created since
    std::uint32_t m_maxBlockCount = kMaxBlockCount;
    std::wstring m_failureText;       // "<operation> failed."
    bool m_failedReading = false;     // the sticky result is a block's failed load
    // Blocks still locked when the store closed, until their last release.
    std::vector<std::unique_ptr<Block>> m_orphans;
    // Deletions waiting until other blocks are saved.
    struct DeferredDeletion {
        std::uint32_t id;
        std::vector<std::uint32_t> savedFirst;
    };
    std::vector<DeferredDeletion> m_deferredDeletions;
};

}  // namespace DM
