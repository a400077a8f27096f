/*
 * Puts blocks into the list of their priority and takes them out; m_orderList in the block doubles
 * as the listed flag, so a repeated call does nothing.
 */
#include "storage/cache/EvictionOrder.h"

namespace DM {

void EvictionOrder::Insert(Block& block) {
    if (block.m_orderList != nullptr)
        return;
    Class& blocks = m_classes.try_emplace(block.m_priority, &m_nodes).first->second;
    block.m_orderPosition = blocks.insert(blocks.end(), &block);
    block.m_orderList = &blocks;
}

void EvictionOrder::Remove(Block& block) {
    if (block.m_orderList == nullptr)
        return;
    block.m_orderList->erase(block.m_orderPosition);
    block.m_orderList = nullptr;
}

}  // namespace DM
