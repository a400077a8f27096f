#include "storage/cache/EvictionOrder.h"

#include <tuple>

namespace DM {

bool EvictionOrder::LeavesBefore::operator()(const Block* a, const Block* b) const {
    return std::tie(a->m_priority, a->m_unlockTime, a->m_orderTicket) <
           std::tie(b->m_priority, b->m_unlockTime, b->m_orderTicket);
}

void EvictionOrder::Insert(Block& block) {
    block.m_orderTicket = m_nextTicket++;
    m_blocks.insert(&block);
}

void EvictionOrder::Remove(Block& block) { m_blocks.erase(&block); }

}  // namespace DM
