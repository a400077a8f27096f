/*
 * Keeps one set of free areas in two orders that must always hold the same areas. The offset order
 * answers questions about neighbours (overlap, touching, cutting), the size order finds the best
 * fit. Changes go through Add and Remove where possible, so that both orders stay in step.
 */
#include "storage/container/FreeAreaList.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace DM {

bool FreeAreaList::Add(const FreeArea& area) {
    // The offset order refuses a duplicate offset, so it goes first; the size order would accept
    // it and the two would differ.
    if (!m_byOffset.insert(area).second)
        return false;
    m_bySize.insert(area);
    return true;
}

bool FreeAreaList::Remove(const FreeArea& area) {
    m_byOffset.erase(area);
    // The size order compares sizes alone, so the range holds all areas of this size and the
    // offset picks the right one. Erasing by value would drop them all.
    auto [first, last] = m_bySize.equal_range(area);
    for (auto it = first; it != last; ++it) {
        if (it->offset == area.offset) {
            m_bySize.erase(it);
            return true;
        }
    }
    return false;
}

void FreeAreaList::Clear() {
    m_byOffset.clear();
    m_bySize.clear();
}

std::optional<FreeArea> FreeAreaList::FindBestFit(std::uint64_t size, std::uint64_t endBy) const {
    // Keeps endBy - size below from wrapping round.
    if (endBy < size)
        return std::nullopt;
    // Starts at the smallest area that is large enough. With size 10 and endBy 100, an area must
    // begin at 90 or before.
    for (auto it = m_bySize.lower_bound(FreeArea{0, size}); it != m_bySize.end(); ++it)
        if (it->offset <= endBy - size)
            return *it;
    return std::nullopt;
}

bool FreeAreaList::Overlaps(const FreeArea& area) const {
    // Listed areas never overlap each other, so only the neighbours around
    // area's offset can reach into it.
    auto next = m_byOffset.upper_bound(area);
    if (next != m_byOffset.begin() && std::prev(next)->End() > area.offset)
        return true;
    return next != m_byOffset.end() && next->offset < area.End();
}

std::optional<FreeArea> FreeAreaList::MergeFirstTouching() {
    if (m_byOffset.empty())
        return std::nullopt;
    for (auto previous = m_byOffset.begin(), it = std::next(previous); it != m_byOffset.end(); previous = it++) {
        if (it->offset != previous->End())
            continue;
        FreeArea merged{previous->offset, previous->size + it->size};
        // Copies, because Remove invalidates the iterators to these areas.
        FreeArea parts[3] = {*previous, *it, {}};
        int partCount = 2;
        if (auto next = std::next(it); next != m_byOffset.end() && next->offset == it->End()) {
            merged.size += next->size;
            parts[partCount++] = *next;
        }
        // The parts go first: merged has the offset of the first part, so Add would refuse it
        // while that one is listed. {0,10}, {10,5} and {15,5} become {0,20}.
        for (int i = 0; i < partCount; ++i)
            Remove(parts[i]);
        Add(merged);
        return merged;
    }
    return std::nullopt;
}

// With {0,10} and {15,5} listed, adding {10,5} first grows to {0,15} and then to {0,20}, which is
// listed alone.
FreeArea FreeAreaList::AddJoined(FreeArea area) {
    auto next = m_byOffset.lower_bound(area);
    if (next != m_byOffset.begin()) {
        FreeArea previous = *std::prev(next);
        if (previous.End() == area.offset) {
            Remove(previous);
            area = {previous.offset, previous.size + area.size};
        }
    }
    next = m_byOffset.lower_bound(area);
    if (next != m_byOffset.end() && next->offset == area.End()) {
        FreeArea following = *next;
        Remove(following);
        area.size += following.size;
    }
    Add(area);
    return area;
}

std::optional<FreeArea> FreeAreaList::GetLast() const {
    if (m_byOffset.empty())
        return std::nullopt;
    return *m_byOffset.rbegin();
}

FreeAreaList FreeAreaList::Below(std::uint64_t end) const {
    FreeAreaList below;
    for (const FreeArea& area : m_byOffset) {
        if (area.offset >= end)
            break;
        // An area that crosses end is cut there: {90,20} with end 100 becomes {90,10}.
        below.Add({area.offset, std::min(area.End(), end) - area.offset});
    }
    return below;
}

void FreeAreaList::Take(const FreeArea& range) {
    // The area before the first one behind range's offset may still reach into range, so the walk
    // starts one step back.
    auto it = m_byOffset.upper_bound(range);
    if (it != m_byOffset.begin())
        --it;
    // Collected first, since Remove and Add change the set that the loop walks.
    std::vector<FreeArea> overlapping;
    for (; it != m_byOffset.end() && it->offset < range.End(); ++it)
        if (it->End() > range.offset)
            overlapping.push_back(*it);
    // Taking {10,5} out of {0,20} leaves {0,10} and {15,5}.
    for (const FreeArea& area : overlapping) {
        Remove(area);
        if (area.offset < range.offset)
            Add({area.offset, range.offset - area.offset});
        if (area.End() > range.End())
            Add({range.End(), area.End() - range.End()});
    }
}

// The list must not be empty. Offsets are unique, so erasing by offset hits exactly this area in
// the other order.
FreeArea FreeAreaList::RemoveSmallest() {
    FreeArea smallest = *m_bySize.begin();
    m_bySize.erase(m_bySize.begin());
    m_byOffset.erase(smallest);
    return smallest;
}

}  // namespace DM
