/*
 * Keeps global memory blocks in one process-wide table from handle to data, size, flags and lock
 * count. Each call looks its handle up there under the table's mutex, so calls from several
 * threads do not disturb one another. A movable block has a made-up number as its handle, so its
 * data can move while the handle stays; callers get the address from GlobalLock and give it back
 * with GlobalUnlock.
 */
#include "platform/win32/globalmemory.h"

#include "platform/win32/errors.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    // Counted for movable blocks alone; a fixed block stays at 0.
    unsigned locks = 0;
};

// Every block by its handle: a fixed block's handle is its address, a
// movable block's handle a number of its own that no address can be.
struct BlockTable {
    // Guards both the map and the handle counter.
    std::mutex lock;
    std::map<HGLOBAL, Block> blocks;
    ULONG_PTR nextMovableHandle = 0x10;  // below every heap address, never 0
};

BlockTable& Table() {
    static BlockTable table;
    return table;
}

// The entry of a handle, or the end with ERROR_INVALID_HANDLE; callers hold the lock.
std::map<HGLOBAL, Block>::iterator FindEntry(BlockTable& table, HGLOBAL handle) {
    auto it = table.blocks.find(handle);
    if (it == table.blocks.end())
        SetLastError(ERROR_INVALID_HANDLE);
    return it;
}

// The block of a handle, or null with ERROR_INVALID_HANDLE; callers hold the lock.
Block* FindBlock(BlockTable& table, HGLOBAL handle) {
    auto it = FindEntry(table, handle);
    return it == table.blocks.end() ? nullptr : &it->second;
}

void* AllocateBytes(SIZE_T bytes, bool zero) {
    // One byte at least, so that every block has an address of its own.
    return zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    void* data = AllocateBytes(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    HGLOBAL handle = data;
    if (uFlags & GMEM_MOVEABLE) {
        // The first movable block gets 0x10, the next 0x20; numbers of freed blocks are not used
        // again.
        handle = reinterpret_cast<HGLOBAL>(table.nextMovableHandle);
        table.nextMovableHandle += 0x10;
    }
    // Only the flags that describe the block are kept; GMEM_ZEROINIT concerns this one allocation.
    // The size stored is the one asked for, even when it is 0 and one byte was allocated.
    table.blocks[handle] = Block{data, dwBytes, uFlags & (GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_DISCARDABLE), 0};
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = FindEntry(table, hMem);
    if (it == table.blocks.end())
        return nullptr;
    Block& block = it->second;
    if (uFlags & GMEM_MODIFY)
        return hMem;
    bool movable = (block.flags & GMEM_MOVEABLE) != 0;
    // A fixed block, or a locked movable one, may only move when asked to.
    if ((!movable || block.locks > 0) && !(uFlags & GMEM_MOVEABLE) && dwBytes > block.size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // When this fails the old memory stays as it was, and so does the table entry, so the caller's
    // handle remains good.
    void* data = std::realloc(block.data, dwBytes ? dwBytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Clears just the added part: growing from 10 to 16 bytes zeroes bytes 10 to 15.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > block.size)
        std::memset(static_cast<BYTE*>(data) + block.size, 0, dwBytes - block.size);
    // A copy, because block refers into the map and the erase below ends that entry.
    Block moved = block;
    moved.data = data;
    moved.size = dwBytes;
    if (movable) {
        block = moved;
        return hMem;
    }
    // A fixed block's handle is its address, so the entry must go under the new one; the caller
    // has to use the returned handle from here on.
    table.blocks.erase(it);
    table.blocks[data] = moved;
    return data;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!hMem)
        return nullptr;
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = FindEntry(table, hMem);
    if (it == table.blocks.end())
        return hMem;
    std::free(it->second.data);
    table.blocks.erase(it);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = FindBlock(table, hMem);
    if (!block)
        return nullptr;
    // The count stops at 255, the largest value that fits the GMEM_LOCKCOUNT bits GlobalFlags
    // reports.
    if ((block->flags & GMEM_MOVEABLE) && block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = FindBlock(table, hMem);
    if (!block)
        return FALSE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks the first unlock returns TRUE and the second FALSE with NO_ERROR, which
    // tells the last unlock from a failure.
    if (--block->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = FindBlock(table, hMem);
    // An unknown handle gives 0 with ERROR_INVALID_HANDLE; a block of size 0 gives 0 too, but
    // leaves the last error alone.
    return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = FindBlock(table, hMem);
    if (!block)
        return GMEM_INVALID_HANDLE;
    return (block->flags & GMEM_DDESHARE) | (block->locks & GMEM_LOCKCOUNT);
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Searches every block, and only the start address of its data matches, not a pointer into the
    // middle.
    for (const auto& [handle, block] : table.blocks)
        if (block.data == pMem)
            return handle;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}
