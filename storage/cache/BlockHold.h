// BlockHold keeps one block of a block cache locked for as long as it lives
// and releases it then, as modified once MarkModified was called (changes
// through the block's own setters mark it anyway).
#pragma once

#include <cstdint>

#include "storage/cache/BlockManager.h"

namespace DM {

class BlockHold {
public:
    BlockHold(BlockManager& store, BlockAccessMode mode) : m_store(store), m_mode(mode) {}
    ~BlockHold() { Release(); }
    BlockHold(const BlockHold&) = delete;
    BlockHold& operator=(const BlockHold&) = delete;

    StorageResult Access(std::uint32_t id) { return m_store.AccessBlock(id, &m_block, m_mode); }
    StorageResult Create(std::uint32_t type, std::uint32_t compression) {
        return m_store.CreateBlock(&m_block, m_mode, type, compression);
    }
    // Releases the block now (nothing when none is held).
    void Release() {
        m_store.ReleaseBlock(&m_block, m_mode, m_modified);
        m_modified = false;
    }
    void MarkModified() { m_modified = true; }

    Block* operator->() const { return m_block; }
    Block& operator*() const { return *m_block; }
    // For calls that release the block themselves and null the slot.
    Block** Slot() { return &m_block; }

private:
    BlockManager& m_store;
    BlockAccessMode m_mode;
    Block* m_block = nullptr;
    bool m_modified = false;
};

// Deletes a block; a deletion deferred to the last release of a block that
// someone still holds counts as done, since repeating it later would only
// find the block gone.
inline StorageResult DeleteBlockOrDefer(BlockManager& store, std::uint32_t id) {
    StorageResult deleted = store.DeleteBlock(id);
    return deleted == StorageResult::BlockLocked ? StorageResult::Ok : deleted;
}

}  // namespace DM
