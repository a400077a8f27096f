/*
 * Keeps a running byte total beside the list of blocks, and pairs a map of ids that left with a
 * queue that bounds it.
 */
#include "storage/cache/ReadOnceBlocks.h"

namespace DM {

void ReadOnceBlocks::Insert(Block& block) {
    block.m_readOncePosition = m_blocks.insert(m_blocks.end(), &block);
    block.m_readOnceListed = true;
    m_bytes += block.GetCapacity();
}

void ReadOnceBlocks::Remove(Block& block) {
    if (!block.m_readOnceListed)
        return;
    m_blocks.erase(block.m_readOncePosition);
    block.m_readOnceListed = false;
    // Matches what Insert added only while the capacity stays unchanged between the two calls.
    m_bytes -= block.GetCapacity();
}

void ReadOnceBlocks::RememberLeft(std::uint32_t id, std::size_t count) {
    m_left[id] = m_nextEntry;
    m_leftOrder.emplace_back(id, m_nextEntry++);
    while (m_leftOrder.size() > count) {
        auto [oldest, entry] = m_leftOrder.front();
        m_leftOrder.pop_front();
        // With id 7 at entries 0 and 2, dropping entry 0 finds 2 in the map and keeps the id.
        if (auto found = m_left.find(oldest); found != m_left.end() && found->second == entry)
            m_left.erase(found);
    }
}

bool ReadOnceBlocks::TakeRecentlyLeft(std::uint32_t id) { return m_left.erase(id) != 0; }

void ReadOnceBlocks::Clear() {
    for (Block* block : m_blocks)
        block->m_readOnceListed = false;
    m_blocks.clear();
    m_bytes = 0;
    m_left.clear();
    m_leftOrder.clear();
}

}  // namespace DM
