// EvictionOrder lists the unlocked blocks of the cache in the order they
// leave it: lowest priority first, then the one unlocked longest ago; blocks
// with equal keys in the order they were put in.
#pragma once

#include <cstdint>
#include <set>

#include "storage/cache/Block.h"

namespace DM {

// Not synchronised: the cache calls it under its cache lock. A block's
// priority and unlock time must not change while it is listed (holders
// change them only on blocks they hold, which are never listed).
class EvictionOrder {
private:
    struct LeavesBefore {
        bool operator()(const Block* a, const Block* b) const;
    };
    using Blocks = std::set<Block*, LeavesBefore>;

public:
    void Insert(Block& block);
    void Remove(Block& block);
    void Clear() { m_blocks.clear(); }

    Blocks::const_iterator begin() const { return m_blocks.begin(); }
    Blocks::const_iterator end() const { return m_blocks.end(); }

private:
    Blocks m_blocks;
    std::uint64_t m_nextTicket = 0;
};

}  // namespace DM
