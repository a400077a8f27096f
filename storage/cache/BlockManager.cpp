#include "storage/cache/BlockManager.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <utility>

#include "storage/common/BlockReadIntent.h"

namespace DM {

namespace {

// The operation names that a recorded failure's text starts with.
constexpr const wchar_t* kOpen = L"DM::BlockManager::Open";
constexpr const wchar_t* kClose = L"DM::BlockManager::Close";
constexpr const wchar_t* kAccessBlock = L"DM::BlockManager::AccessBlock";
constexpr const wchar_t* kCreateBlock = L"DM::BlockManager::CreateBlock";
constexpr const wchar_t* kDeleteBlock = L"DM::BlockManager::DeleteBlock";
constexpr const wchar_t* kEvict = L"DM::BlockManager::ManageUnlockedMemory_cs1";
constexpr const wchar_t* kSave = L"DM::BlockManager::SaveUnlockedModifiedBlocks";
constexpr const wchar_t* kCommit = L"DM::BlockManager::Commit";

// Frees what the pool of evicted blocks' memory holds beyond its bound when
// it goes, if anything went into the pool since the last time: declared
// before a Hold, after the lock is left. Most calls give the pool nothing,
// and then they do not take its lock.
class PoolTrimAtExit {
public:
    PoolTrimAtExit(BufferPool& pool, std::atomic<bool>& given) : m_pool(pool), m_given(given) {}
    ~PoolTrimAtExit() {
        if (m_given.load(std::memory_order_relaxed) && m_given.exchange(false))
            m_pool.TrimToBound();
    }
    PoolTrimAtExit(const PoolTrimAtExit&) = delete;
    PoolTrimAtExit& operator=(const PoolTrimAtExit&) = delete;

private:
    BufferPool& m_pool;
    std::atomic<bool>& m_given;
};

}  // namespace

// Enters one of the store's locks for its lifetime.
class BlockManager::Hold {
public:
    Hold(BlockManager& store, StoreLock lock) : m_section(store.Section(lock)) {
        store.CheckLockOrder(lock);
        m_section.Enter();
    }
    ~Hold() { m_section.Leave(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CriticalSection& m_section;
};

// All three locks, in their order.
class BlockManager::HoldAll {
public:
    explicit HoldAll(BlockManager& store)
        : m_openClose(store, StoreLock::OpenClose), m_cache(store, StoreLock::Cache), m_fileIo(store, StoreLock::FileIo) {}

private:
    Hold m_openClose;
    Hold m_cache;
    Hold m_fileIo;
};

BlockManager::BlockManager(std::vector<std::string> magics, std::string version)
    : m_file(std::move(magics), std::move(version)) {
    for (std::atomic<std::int32_t>& priority : m_loadPriorities)
        priority.store(kBlockPriorityDefault, std::memory_order_relaxed);
    m_bufferPool.SetBound(BufferPoolBound());
}

BlockManager::BlockManager(std::vector<std::string> magics, std::string version, std::unique_ptr<io::IFile> file)
    : m_file(std::move(magics), std::move(version), std::move(file)) {
    for (std::atomic<std::int32_t>& priority : m_loadPriorities)
        priority.store(kBlockPriorityDefault, std::memory_order_relaxed);
    m_bufferPool.SetBound(BufferPoolBound());
}

BlockManager::~BlockManager() { Close(false); }

CriticalSection& BlockManager::Section(StoreLock lock) {
    switch (lock) {
    case StoreLock::OpenClose:
        return m_openCloseLock;
    case StoreLock::Cache:
        return m_cacheLock;
    case StoreLock::FileIo:
        break;
    }
    return m_fileIoLock;
}

// A lock may be entered again by its holder; a lock not yet held must not be
// entered while a later one is held, or two threads could wait on each other.
void BlockManager::CheckLockOrder(StoreLock lock) {
#ifndef NDEBUG
    if (Section(lock).IsOwnedByCurrentThread())
        return;
    for (int later = static_cast<int>(lock) + 1; later <= static_cast<int>(StoreLock::FileIo); ++later)
        assert(!Section(static_cast<StoreLock>(later)).IsOwnedByCurrentThread() && "store locks out of order");
#else
    (void)lock;
#endif
}

// ---- Opening and closing ---------------------------------------------------

StorageResult BlockManager::Open(const wchar_t* path, bool create, bool readOnly) {
    HoldAll all(*this);
    return OpenLocked(path, create, readOnly);
}

StorageResult BlockManager::OpenLocked(const wchar_t* path, bool create, bool readOnly) {
    ++m_fileGeneration;
    m_deferredDeletions.clear();
    StorageResult result = m_file.Open(path, create, readOnly);
    if (result == StorageResult::Ok) {
        m_cachedBytes = 0;
        m_modifiedBytes = 0;
        m_modifiedBlocks = 0;
        m_blockCount = m_file.GetBlockCount();
    }
    SetResult(kOpen, result);
    return result;
}

StorageResult BlockManager::Close(bool abandon) {
    HoldAll all(*this);
    return CloseLocked(abandon);
}

StorageResult BlockManager::CloseLocked(bool abandon) {
    ++m_fileGeneration;
    StorageResult writeFailure = StorageResult::Ok;
    bool anyLocked = false;
    for (auto& [id, owned] : m_cache) {
        Block& block = *owned;
        if (block.m_lockCount > 0) {
            // Left to its holder: its release frees it and touches nothing
            // of this store, which may be closed or hold another file by then.
            anyLocked = true;
            block.m_orphaned = true;
            block.m_deletePending = false;
            m_orphans.push_back(std::move(owned));
            continue;
        }
        // Abandoned, the file keeps its last commit: nothing more is written.
        if (block.IsModified() && !abandon && writeFailure == StorageResult::Ok)
            writeFailure = m_file.WriteBlock(block);
        m_order.Remove(block);
        SetCounted(block, false);
    }
    m_readOnce.Clear();
    m_cache.clear();
    m_order.Clear();
    m_bufferPool.Trim(0);
    // Every block is written now; a deletion still waits only on a block that
    // its holder keeps, or after a failed write, and the block then stays.
    if (!abandon && writeFailure == StorageResult::Ok && m_result == StorageResult::Ok)
        CarryOutDeferredDeletions();
    m_deferredDeletions.clear();
    // Without a lost block the close commits; with one the file keeps its
    // last commit, whose blocks are all there.
    StorageResult closed = m_file.Close(abandon || writeFailure != StorageResult::Ok);
    // The worst comes first: a lost block, then a file not closed properly,
    // then a block whose holder keeps it beyond the close.
    StorageResult result = writeFailure;
    if (result == StorageResult::Ok)
        result = closed;
    if (result == StorageResult::Ok && anyLocked)
        result = StorageResult::BlockLocked;
    SetResult(kClose, result);
    return result;
}

StorageResult BlockManager::Commit() {
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    HoldAll all(*this);
    if (!m_file.IsOpen() || m_file.IsReadOnly())
        return StorageResult::InvalidCall;
    if (m_result != StorageResult::Ok && !m_errorTolerant)
        return StorageResult::ErrorState;
    StorageResult result = WriteModifiedBlocks();
    if (result == StorageResult::Ok) {
        if (m_result == StorageResult::Ok)
            CarryOutDeferredDeletions();
        result = m_file.Commit();
    }
    // The file holds all the store held: an earlier failure is mended. A
    // failure is recorded unless an earlier one is, whose cause stays.
    if (result == StorageResult::Ok || m_result == StorageResult::Ok)
        SetResult(kCommit, result);
    return result;
}

// Blocks that a writer holds are left out: their last saved copies go into
// the commit instead. Readers change nothing, so their blocks are written.
StorageResult BlockManager::WriteModifiedBlocks() {
    for (auto& [id, owned] : m_cache) {
        Block& block = *owned;
        if (!block.IsModified() || block.m_writeLocked)
            continue;
        if (StorageResult written = m_file.WriteBlock(block); written != StorageResult::Ok)
            return written;
        block.m_modified = false;
        SetCounted(block, block.m_lockCount == 0);
    }
    return StorageResult::Ok;
}

StorageResult BlockManager::Reopen(bool readOnly) {
    HoldAll all(*this);
    if (!m_file.IsOpen())
        return StorageResult::InvalidCall;
    if (m_file.IsReadOnly() == readOnly)
        return StorageResult::Ok;
    // A held block would leave the reopened store behind its holder's back: a
    // reader's copy would no longer be the store's, a writer's changes would
    // never be saved. The switch is refused and the store stays as it is.
    for (const auto& [id, block] : m_cache)
        if (block->m_lockCount > 0)
            return StorageResult::BlockLocked;
    std::wstring path = m_file.GetPath();
    StorageResult closed = CloseLocked(false);
    // A file that did not close properly is not opened again: it reads as
    // not closed, and the failure that made it so is the one to report.
    if (closed != StorageResult::Ok)
        return closed;
    return OpenLocked(path.c_str(), false, readOnly);
}

// ---- Locking blocks --------------------------------------------------------

StorageResult BlockManager::AccessBlock(std::uint32_t id, Block** out, BlockAccessMode mode) {
    if (!out || *out)
        return StorageResult::InvalidCall;
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    PendingLoad load;
    {
        Hold cache(*this, StoreLock::Cache);
        StorageResult evicted = EvictDownTo(m_memoryLimit);
        if (evicted != StorageResult::Ok && !(evicted == StorageResult::ErrorState && m_errorTolerant))
            return evicted;
        if (StorageResult locked = LockOrPutIn(id, out, mode, load); locked != StorageResult::Ok)
            return locked;
    }
    return CompleteAccess(id, out, mode, load);
}

StorageResult BlockManager::AccessBlocks(std::initializer_list<std::pair<std::uint32_t, Block**>> blocks,
                                         BlockAccessMode mode) {
    return AccessBlocksReleasing(blocks, {}, mode);
}

StorageResult BlockManager::AccessBlocksReleasing(std::initializer_list<std::pair<std::uint32_t, Block**>> blocks,
                                                  std::initializer_list<Block**> release, BlockAccessMode mode) {
    bool slotsFit = true;
    for (const auto& [id, out] : blocks)
        slotsFit = slotsFit && out != nullptr && *out == nullptr;
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    std::vector<PendingLoad> loads(blocks.size());
    StorageResult result = slotsFit ? StorageResult::Ok : StorageResult::InvalidCall;
    Released released;
    {
        Hold cache(*this, StoreLock::Cache);
        if (result == StorageResult::Ok) {
            result = EvictDownTo(m_memoryLimit);
            if (result == StorageResult::ErrorState && m_errorTolerant)
                result = StorageResult::Ok;
        }
        std::size_t i = 0;
        for (const auto& [id, out] : blocks) {
            if (result != StorageResult::Ok)
                break;
            result = LockOrPutIn(id, out, mode, loads[i++]);
        }
        // Released once the new blocks are locked: a block that is in both
        // stays locked throughout and cannot leave the cache in between.
        ReleaseAllLocked(release, mode, released);
    }
    CarryOut(released);
    if (!slotsFit)
        return result;
    // Every load put in is carried out, also after a failure: others may be
    // waiting for it.
    const bool lockedAll = result == StorageResult::Ok;
    std::size_t i = 0;
    for (const auto& [id, out] : blocks) {
        PendingLoad& load = loads[i++];
        if (!load.block && !(lockedAll && *out))
            continue;
        StorageResult completed = CompleteAccess(id, out, mode, load);
        if (result == StorageResult::Ok)
            result = completed;
    }
    if (result != StorageResult::Ok) {
        for (const auto& [id, out] : blocks)
            ReleaseBlock(out, mode, false);
    }
    return result;
}

void BlockManager::DemoteIfIdle(std::uint32_t id, std::int32_t priority) {
    Hold cache(*this, StoreLock::Cache);
    Block* cached = FindCached(id);
    if (cached == nullptr || cached->m_lockCount > 0 || cached->m_orderList == nullptr)
        return;
    m_order.Remove(*cached);
    cached->SetPriority(priority);
    cached->StampUnlockTime();
    m_order.Insert(*cached);
}

StorageResult BlockManager::LockOrPutIn(std::uint32_t id, Block** out, BlockAccessMode mode, PendingLoad& load) {
    if (Block* cached = FindCached(id))
        return LockCached(*cached, out, mode);
    auto block = std::make_unique<Block>(0, 0);
    block->SetId(id);
    block->m_writeLocked = mode == BlockAccessMode::Write;
    block->m_loadState.store(Block::kLoading, std::memory_order_relaxed);
    load.block = InsertLocked(std::move(block));
    load.generation = m_fileGeneration;
    load.readBefore = m_readOnce.TakeRecentlyLeft(id);
    return StorageResult::Ok;
}

std::unique_ptr<BlockReadContext> BlockManager::TakeReadContext() {
    {
        std::lock_guard<std::mutex> contexts(m_readContextsLock);
        if (!m_idleReadContexts.empty()) {
            std::unique_ptr<BlockReadContext> taken = std::move(m_idleReadContexts.back());
            m_idleReadContexts.pop_back();
            return taken;
        }
    }
    return std::make_unique<BlockReadContext>(&m_bufferPool);
}

void BlockManager::ReturnReadContext(std::unique_ptr<BlockReadContext> context) {
    std::lock_guard<std::mutex> contexts(m_readContextsLock);
    m_idleReadContexts.push_back(std::move(context));
}

StorageResult BlockManager::LockCached(Block& block, Block** out, BlockAccessMode mode) {
    if (mode == BlockAccessMode::Write) {
        if (block.m_writeLocked)
            return StorageResult::BlockLocked;
        block.m_writeLocked = true;
    }
    // What its load judged is written without this lock, before the load
    // is told done: only then may it be read.
    if (block.m_loadState.load(std::memory_order_acquire) != Block::kLoaded) {
        block.m_wantedWhileLoading = true;  // by two readers: in use
    } else if (block.m_readOnceSoFar) {
        m_readOnce.Remove(block);  // it lists unlocked blocks only
        // Wanted again: in use, unless this reader only passes through it.
        if (CurrentBlockReadIntent() != BlockReadIntent::PassThrough)
            block.m_readOnceSoFar = false;
    }
    if (block.m_lockCount++ == 0) {
        m_order.Remove(block);
        SetCounted(block, false);
    }
    *out = &block;
    return StorageResult::Ok;
}

StorageResult BlockManager::CompleteAccess(std::uint32_t id, Block** out, BlockAccessMode mode, PendingLoad& load) {
    if (load.block)
        return Load(out, mode, load);
    Block* block = *out;
    std::int32_t state = block->m_loadState.load(std::memory_order_acquire);
    while (state == Block::kLoading) {
        block->m_loadState.wait(state, std::memory_order_acquire);
        state = block->m_loadState.load(std::memory_order_acquire);
    }
    if (state == Block::kLoaded)
        return StorageResult::Ok;
    // That load failed, and the block left the cache: this thread tries on
    // its own, as if it had come first.
    ReleaseBlock(out, mode, false);
    return AccessBlock(id, out, mode);
}

StorageResult BlockManager::Load(Block** out, BlockAccessMode mode, PendingLoad& load) {
    Block& block = *load.block;
    load.context = TakeReadContext();
    BlockRead read;
    StorageResult result;
    {
        Hold fileIo(*this, StoreLock::FileIo);
        // Closed (and maybe opened on another file) since the block was put
        // in: there is nothing to read it from.
        result = load.generation == m_fileGeneration ? m_file.BeginRead(block.GetId(), read)
                                                      : StorageResult::InvalidCall;
    }
    try {
        if (result == StorageResult::Ok)
            result = m_file.FinishRead(read, block, *load.context);
    } catch (...) {
        // The exception tells the caller; the store stays as it was.
        FinishLoad(out, mode, load, StorageResult::InvalidCall);
        throw;
    }
    if (result != StorageResult::Ok) {
        Hold fileIo(*this, StoreLock::FileIo);
        if (load.generation == m_fileGeneration)
            m_file.NoteFailedRead(read);
    }
    FinishLoad(out, mode, load, result);
    return result;
}

// Read by a reader that passes through it or, judged by use, has not read it
// lately: read once so far (unless another reader wanted it while it was
// loaded, which its first release learns). Blocks kept longer than others
// never count as such.
bool BlockManager::CountsAsReadOnce(const Block& block, const PendingLoad& load) const {
    if (block.m_priority >= kBlockPriorityKeep)
        return false;
    switch (CurrentBlockReadIntent()) {
    case BlockReadIntent::PassThrough:
        return true;
    case BlockReadIntent::Keep:
        return false;
    case BlockReadIntent::Automatic:
        break;
    }
    return !load.readBefore;
}

void BlockManager::FinishLoad(Block** out, BlockAccessMode mode, PendingLoad& load, StorageResult result) {
    Block& block = *load.block;
    ReturnReadContext(std::move(load.context));
    if (result == StorageResult::Ok) {
        // Without the cache's lock: nobody else reads these fields before
        // the release below tells the load done, and this thread holds the
        // block, so that it is in no list of the cache meanwhile.
        block.m_priority = m_loadPriorities[block.GetType() % m_loadPriorities.size()].load(std::memory_order_relaxed);
        block.m_readOnceSoFar = CountsAsReadOnce(block, load);
        block.m_loadState.store(Block::kLoaded, std::memory_order_release);
        block.m_loadState.notify_all();
        *out = &block;
        return;
    }
    const std::uint32_t id = block.GetId();
    std::unique_ptr<Block> finishedOrphan;
    bool deletePending = false;
    {
        Hold cache(*this, StoreLock::Cache);
        // A damaged or missing block is its reader's failure, not the store's:
        // nothing was changed, and every other block still reads and saves.
        // Only a failing file stops the store.
        if (result == StorageResult::IoException && m_result == StorageResult::Ok)  // the first cause stays visible
            SetResult(kAccessBlock, result);
        // Out of the cache, held on only by those that wait for it.
        if (!block.m_orphaned) {
            block.m_orphaned = true;
            auto cached = m_cache.find(id);
            m_orphans.push_back(std::move(cached->second));
            m_cache.erase(cached);
        }
        deletePending = std::exchange(block.m_deletePending, false);
        // Woken under the lock: once this thread lets go, a waiter may free it.
        block.m_loadState.store(Block::kLoadFailed, std::memory_order_release);
        block.m_loadState.notify_all();
        ReleaseLocked(block, mode, finishedOrphan);
    }
    // A deletion asked for meanwhile was put off until this load: the file's
    // copy goes now.
    if (deletePending)
        DeleteBlock(id);
}

StorageResult BlockManager::CreateBlock(Block** out, BlockAccessMode mode, std::uint32_t type,
                                        std::uint32_t compression) {
    if (!out || *out)
        return StorageResult::InvalidCall;
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    Hold cache(*this, StoreLock::Cache);
    if (StorageResult evicted = EvictDownTo(m_memoryLimit);
        evicted != StorageResult::Ok && !(evicted == StorageResult::ErrorState && m_errorTolerant))
        return evicted;
    // Running out of ids refuses this creation alone: the file and the
    // blocks already in it are as sound as before.
    if (m_blockCount >= m_maxBlockCount)
        return StorageResult::LimitReached;
    auto block = std::make_unique<Block>(type, compression);
    block->m_writeLocked = mode == BlockAccessMode::Write;
    // Ids are issued under the block file's own lock.
    StorageResult result = m_file.NewBlockId(*block);
    if (result == StorageResult::LimitReached)
        return result;
    if (result == StorageResult::Ok) {
        block->SetModified();
        *out = InsertLocked(std::move(block));
        ++m_blockCount;
    }
    RecordUnlessFailed(kCreateBlock, result);
    return result;
}

void BlockManager::ReleaseBlock(Block** slot, BlockAccessMode mode, bool modified) {
    if (!slot || !*slot)
        return;
    Block* block = std::exchange(*slot, nullptr);
    std::uint32_t id = block->GetId();
    if (modified)
        block->SetModified();
    bool deleteNow = false;
    std::unique_ptr<Block> finishedOrphan;
    {
        Hold cache(*this, StoreLock::Cache);
        deleteNow = ReleaseLocked(*block, mode, finishedOrphan);
    }
    if (deleteNow)
        DeleteBlock(id);  // 12 again if relocked meanwhile: deferred once more
}

void BlockManager::ReleaseBlocks(std::initializer_list<Block**> slots, BlockAccessMode mode) {
    Released released;
    {
        Hold cache(*this, StoreLock::Cache);
        ReleaseAllLocked(slots, mode, released);
    }
    CarryOut(released);
}

void BlockManager::ReleaseAllLocked(std::initializer_list<Block**> slots, BlockAccessMode mode, Released& released) {
    for (Block** slot : slots) {
        if (!slot || !*slot)
            continue;
        Block* block = std::exchange(*slot, nullptr);
        std::unique_ptr<Block> orphan;
        if (ReleaseLocked(*block, mode, orphan))
            released.deleteNow.push_back(block->GetId());
        if (orphan)
            released.finishedOrphans.push_back(std::move(orphan));
    }
}

void BlockManager::CarryOut(Released& released) {
    for (std::uint32_t id : released.deleteNow)
        DeleteBlock(id);  // 12 again if relocked meanwhile: deferred once more
    released.deleteNow.clear();
    released.finishedOrphans.clear();
}

bool BlockManager::ReleaseLocked(Block& block, BlockAccessMode mode, std::unique_ptr<Block>& finishedOrphan) {
    if (mode == BlockAccessMode::Write)
        block.m_writeLocked = false;
    std::int32_t holders = --block.m_lockCount;
    assert(holders >= 0 && "block released more often than locked");
    if (std::exchange(block.m_wantedWhileLoading, false))
        block.m_readOnceSoFar = false;
    // Readers of a retired allocation are gone once only the writer, or
    // nobody, holds the block.
    if (holders == 0 || (holders == 1 && block.m_writeLocked))
        block.FreeRetired();
    if (block.m_orphaned) {
        if (holders == 0)
            finishedOrphan = TakeOrphan(block);
        return false;
    }
    if (holders != 0)
        return false;
    block.StampUnlockTime();
    m_order.Insert(block);
    SetCounted(block, true);
    if (block.m_readOnceSoFar && block.IsModified())
        block.m_readOnceSoFar = false;  // its changes are in use
    if (block.m_readOnceSoFar)
        m_readOnce.Insert(block);
    return std::exchange(block.m_deletePending, false);
}

StorageResult BlockManager::DeleteBlock(std::uint32_t id) {
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    Hold openClose(*this, StoreLock::OpenClose);
    Hold cache(*this, StoreLock::Cache);
    if (m_result != StorageResult::Ok && !m_errorTolerant)
        return StorageResult::ErrorState;
    bool wasCached = false;
    if (Block* cached = FindCached(id)) {
        if (cached->m_lockCount > 0) {
            // Deferred to the last release; not a failure, so not recorded.
            cached->m_deletePending = true;
            return StorageResult::BlockLocked;
        }
        Discard(*cached);
        wasCached = true;
    }
    StorageResult deleted;
    {
        Hold fileIo(*this, StoreLock::FileIo);
        deleted = m_file.DeleteBlock(id);
    }
    if (deleted == StorageResult::BlockNotFound && wasCached)
        deleted = StorageResult::Ok;  // created and never saved
    RecordUnlessFailed(kDeleteBlock, deleted);
    return deleted;
}

StorageResult BlockManager::DeleteBlockAfterSaving(std::uint32_t id, std::vector<std::uint32_t> savedFirst) {
    Hold cache(*this, StoreLock::Cache);
    if (m_result != StorageResult::Ok && !m_errorTolerant)
        return StorageResult::ErrorState;
    if (!m_file.IsOpen() || m_file.IsReadOnly())
        return StorageResult::InvalidCall;
    m_deferredDeletions.push_back({id, std::move(savedFirst)});
    return StorageResult::Ok;
}

// A deletion whose blocks are all saved is carried out: the block's cached
// copy is dropped and its file copy deleted. One still held by someone waits.
void BlockManager::CarryOutDeferredDeletions() {
    std::erase_if(m_deferredDeletions, [&](const DeferredDeletion& deletion) {
        Block* cached = FindCached(deletion.id);
        if ((cached != nullptr && cached->m_lockCount > 0) ||
            !std::all_of(deletion.savedFirst.begin(), deletion.savedFirst.end(),
                         [&](std::uint32_t id) { return IsSaved(id); }))
            return false;
        if (cached != nullptr)
            Discard(*cached);
        StorageResult deleted;
        {
            Hold fileIo(*this, StoreLock::FileIo);
            deleted = m_file.DeleteBlock(deletion.id);
        }
        // Created and never saved, or deleted meanwhile: nothing to do.
        if (deleted != StorageResult::Ok && deleted != StorageResult::BlockNotFound && m_result == StorageResult::Ok)
            SetResult(kDeleteBlock, deleted);
        return true;
    });
}

// The file holds the block as the cache does: it is not cached (evicted
// blocks were written first), or cached without changes to write.
bool BlockManager::IsSaved(std::uint32_t id) {
    Block* cached = FindCached(id);
    return cached == nullptr || (!cached->IsModified() && !cached->m_saveSnapshot && !cached->m_writeLocked);
}

// ---- Saving and eviction ---------------------------------------------------

StorageResult BlockManager::SaveUnlockedModifiedBlocks(bool stopAtPriority2) {
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    Hold openClose(*this, StoreLock::OpenClose);
    std::vector<Block*> pass;
    {
        Hold cache(*this, StoreLock::Cache);
        if (m_result != StorageResult::Ok && !m_errorTolerant)
            return StorageResult::ErrorState;
        pass = SnapshotForSave(stopAtPriority2);
    }
    // The listed blocks stay cached: eviction skips blocks with a snapshot,
    // and deleting and closing wait for the open/close lock.
    StorageResult failure = StorageResult::Ok;
    for (Block* block : pass) {
        if (failure == StorageResult::Ok) {
            Hold fileIo(*this, StoreLock::FileIo);
            failure = m_file.WriteBlock(*block->m_saveSnapshot);
        }
        Hold cache(*this, StoreLock::Cache);
        if (failure != StorageResult::Ok) {
            block->SetModified();
            if (m_result == StorageResult::Ok)
                SetResult(kSave, failure);
        }
        block->m_saveSnapshot.reset();
        SetCounted(*block, block->m_lockCount == 0);
    }
    if (failure == StorageResult::Ok) {
        Hold cache(*this, StoreLock::Cache);
        if (m_result == StorageResult::Ok)
            CarryOutDeferredDeletions();
    }
    return failure;
}

std::vector<Block*> BlockManager::SnapshotForSave(bool stopAtPriority2) {
    std::vector<Block*> pass;
    // An idle trace's cycles find nothing to save without walking every
    // cached block.
    if (m_modifiedBlocks == 0)
        return pass;
    for (Block* block : m_order) {
        if (stopAtPriority2 && block->GetPriority() >= kBlockPriorityKeep)
            break;
        if (!block->IsModified())
            continue;
        auto snapshot = std::make_unique<BlockData>(block->GetType(), block->GetCompression());
        snapshot->SetId(block->GetId());
        snapshot->CopyFrom(*block);
        block->m_saveSnapshot = std::move(snapshot);
        // A change made while the snapshot is written marks it for the next pass.
        block->m_modified = false;
        pass.push_back(block);
        if (pass.size() == kMaxBlocksPerSavePass)
            break;
    }
    return pass;
}

StorageResult BlockManager::ManageUnlockedMemory(std::uint64_t limit) {
    PoolTrimAtExit trim(m_bufferPool, m_givenToPool);
    Hold cache(*this, StoreLock::Cache);
    return EvictDownTo(limit);
}

StorageResult BlockManager::EvictDownTo(std::uint64_t limit) {
    if (m_result != StorageResult::Ok && m_result != StorageResult::LimitReached)
        return StorageResult::ErrorState;
    if (m_cachedBytes <= limit && m_readOnce.GetBytes() <= ReadOnceBound())
        return m_result;
    StorageResult failure = StorageResult::Ok;
    for (auto next = m_order.begin(); next != m_order.end() && m_cachedBytes > limit;) {
        Block& block = **next++;
        if (block.m_saveSnapshot)
            continue;  // a save pass is writing it
        if (block.IsModified()) {
            StorageResult written;
            {
                Hold fileIo(*this, StoreLock::FileIo);
                written = m_file.WriteBlock(block);
            }
            if (written != StorageResult::Ok) {
                // Stays cached and modified, to be written again later.
                if (failure == StorageResult::Ok)
                    failure = written;
                continue;
            }
        }
        Discard(block);
    }
    // Blocks read once leave beyond their share, however much the limit
    // leaves: they are never modified.
    while (m_readOnce.GetBytes() > ReadOnceBound())
        Discard(*m_readOnce.Oldest());
    if (failure != StorageResult::Ok) {
        SetResult(kEvict, failure);
        return failure;
    }
    if (m_result == StorageResult::LimitReached)
        return m_result;
    SetResult(kEvict, StorageResult::Ok);
    return StorageResult::Ok;
}

// ---- Settings and state ----------------------------------------------------

void BlockManager::SetMaxBlockCount(std::uint32_t count) {
    Hold cache(*this, StoreLock::Cache);
    m_maxBlockCount = count;
}

void BlockManager::SetMemoryLimit(std::uint64_t bytes) {
    Hold cache(*this, StoreLock::Cache);
    m_memoryLimit = bytes;
    m_bufferPool.SetBound(BufferPoolBound());
    m_bufferPool.Trim(BufferPoolBound());
}

std::uint64_t BlockManager::GetMemoryLimit() {
    Hold cache(*this, StoreLock::Cache);
    return m_memoryLimit;
}

void BlockManager::SetLoadPriority(std::uint32_t type, std::int32_t priority) {
    Hold cache(*this, StoreLock::Cache);
    if (type < m_loadPriorities.size())
        m_loadPriorities[type].store(priority, std::memory_order_relaxed);
}

void BlockManager::SetErrorTolerant() {
    Hold cache(*this, StoreLock::Cache);
    m_errorTolerant = true;
}

bool BlockManager::IsOpen() {
    Hold cache(*this, StoreLock::Cache);
    return m_file.IsOpen();
}

bool BlockManager::IsReadOnly() {
    Hold cache(*this, StoreLock::Cache);
    return m_file.IsReadOnly();
}

bool BlockManager::IsFileAtItsPath() {
    Hold fileIo(*this, StoreLock::FileIo);
    return !m_file.IsOpen() || m_file.IsAtItsPath();
}

bool BlockManager::IsFileAsLeft() {
    Hold fileIo(*this, StoreLock::FileIo);
    return !m_file.IsOpen() || m_file.IsAsLeft();
}

StorageResult BlockManager::CopyFileInto(HANDLE made, bool goOn) {
    HoldAll all(*this);
    return m_file.CopyInto(made, goOn);
}

void BlockManager::NoteDamagedRead() {
    Hold cache(*this, StoreLock::Cache);
    ++m_damagedReads;
}

void BlockManager::GetStatistics(BlockManagerStatistics& statistics) {
    Hold cache(*this, StoreLock::Cache);
    statistics.lastResult = m_result;
    statistics.damagedReads = m_damagedReads;
    statistics.memoryLimit = m_memoryLimit;
    statistics.cachedBytes = m_cachedBytes;
    statistics.modifiedBytes = m_modifiedBytes;
    Hold fileIo(*this, StoreLock::FileIo);
    statistics.open = m_file.IsOpen();
    statistics.readOnly = m_file.IsReadOnly();
    statistics.readOnlyForSharing = m_file.IsReadOnlyForSharing();
    m_file.GetSpaceCounters(statistics.freeBytes, statistics.abandonedBytes);
    statistics.errorText = m_file.GetLastErrorText();
    if (statistics.errorText.empty())
        statistics.errorText = m_failureText;
    statistics.failedReading = m_failedReading;
    statistics.fileLength = m_file.GetFileLength();
}

void BlockManager::RegisterCompression(std::uint8_t id, ICompression* codec) {
    {
        std::lock_guard<std::mutex> contexts(m_readContextsLock);
        m_idleReadContexts.clear();  // their codecs are clones of the old ones
    }
    m_file.RegisterCompression(id, codec);
}

// ---- Cache bookkeeping (cache lock held) -----------------------------------

Block* BlockManager::FindCached(std::uint32_t id) {
    auto found = m_cache.find(id);
    return found == m_cache.end() ? nullptr : found->second.get();
}

Block* BlockManager::InsertLocked(std::unique_ptr<Block> block) {
    Block* inserted = block.get();
    m_cache[inserted->GetId()] = std::move(block);
    return inserted;
}

// A little: a cache at its limit evicts a block just before it loads the
// next, and blocks read once leave as others load.
std::uint64_t BlockManager::BufferPoolBound() const { return std::min(m_memoryLimit / 8, kBufferPoolSlack); }

std::uint64_t BlockManager::ReadOnceBound() const { return std::min(m_memoryLimit, kReadOnceShare); }

void BlockManager::Discard(Block& block) {
    if (block.m_readOnceSoFar) {
        m_readOnce.Remove(block);
        // About as many ids as blocks of 64 KiB fit the limit.
        m_readOnce.RememberLeft(block.GetId(), std::clamp<std::uint64_t>(m_memoryLimit >> 16, 1024, 1u << 20));
    }
    m_order.Remove(block);
    SetCounted(block, false);
    // Freed beyond the pool's bound once the cache lock is left.
    m_bufferPool.Give(block.TakeAllocation());
    m_givenToPool.store(true, std::memory_order_relaxed);
    m_cache.erase(block.GetId());
}

// The counters follow each block's contribution, so that a block changed
// while a save pass writes its snapshot is never counted twice or lost.
void BlockManager::SetCounted(Block& block, bool counted) {
    std::uint32_t capacity = counted ? block.GetCapacity() : 0;
    bool countedAsModified = counted && (block.IsModified() || block.m_saveSnapshot);
    std::uint32_t modified = countedAsModified ? block.GetSize() : 0;
    m_cachedBytes = m_cachedBytes - block.m_countedCapacity + capacity;
    m_modifiedBytes = m_modifiedBytes - block.m_countedModified + modified;
    m_modifiedBlocks = m_modifiedBlocks - (block.m_countedAsModified ? 1 : 0) + (countedAsModified ? 1 : 0);
    block.m_countedCapacity = capacity;
    block.m_countedModified = modified;
    block.m_countedAsModified = countedAsModified;
}

std::unique_ptr<Block> BlockManager::TakeOrphan(Block& block) {
    auto owned = std::find_if(m_orphans.begin(), m_orphans.end(),
                              [&](const std::unique_ptr<Block>& orphan) { return orphan.get() == &block; });
    assert(owned != m_orphans.end());
    std::unique_ptr<Block> taken = std::move(*owned);
    m_orphans.erase(owned);
    return taken;
}

void BlockManager::SetResult(const wchar_t* operation, StorageResult result) {
    m_result = result;
    if (result != StorageResult::Ok)
        m_failureText = std::wstring(operation) + L" failed.";
    m_failedReading = result != StorageResult::Ok && operation == kAccessBlock;
}

// An error-tolerant store works on after a failure; its work neither clears
// nor replaces the failure, whose first cause stays visible.
void BlockManager::RecordUnlessFailed(const wchar_t* operation, StorageResult result) {
    if (m_result == StorageResult::Ok)
        SetResult(operation, result);
}

}  // namespace DM
