// ReadOnceBlocks lists the unlocked cached blocks that were loaded from the
// file and locked only once since, the longest unlocked first. The cache
// keeps such blocks within a share of its memory, whatever its limit, so that
// one pass over a trace larger than that share reuses their memory instead
// of filling the cache with blocks nobody asks for again (each new page is
// dear, and with a large limit every block would take new pages). A block
// locked again is in use and leaves the list; so does one loaded again soon
// after it left the cache, which the list remembers for a while by its id.
#pragma once

#include <cstdint>
#include <deque>
#include <memory_resource>
#include <unordered_map>
#include <utility>

#include "storage/cache/Block.h"

namespace DM {

// Not synchronised: the cache calls it under its cache lock.
class ReadOnceBlocks {
public:
    // Puts in an unlocked block marked as read once, behind the others.
    void Insert(Block& block);
    // Nothing when the block is not listed.
    void Remove(Block& block);
    // The block unlocked longest ago; null when none is listed.
    Block* Oldest() const { return m_blocks.empty() ? nullptr : m_blocks.front(); }
    // The capacities of the listed blocks.
    std::uint64_t GetBytes() const { return m_bytes; }

    // Remembers that a block read once left the cache, keeping the latest
    // count ids.
    void RememberLeft(std::uint32_t id, std::size_t count);
    // Whether the block left the cache lately after it was read once (it is
    // forgotten then).
    bool TakeRecentlyLeft(std::uint32_t id);
    // Forgets every block and id (the cache holds another file).
    void Clear();

private:
    // The nodes of the lists and of the map below: listing, remembering and
    // forgetting allocate nothing under the cache's lock once warm.
    std::pmr::unsynchronized_pool_resource m_nodes;
    BlockList m_blocks{&m_nodes};
    std::uint64_t m_bytes = 0;
    // Ids that left, the oldest first, each with the number of its entry in
    // the order; an id that left again has a later number.
    std::pmr::unordered_map<std::uint32_t, std::uint64_t> m_left{&m_nodes};
    std::pmr::deque<std::pair<std::uint32_t, std::uint64_t>> m_leftOrder{&m_nodes};
    std::uint64_t m_nextEntry = 0;
};

}  // namespace DM
