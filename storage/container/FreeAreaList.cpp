#include "storage/container/FreeAreaList.h"

#include <iterator>

namespace DM {

bool FreeAreaList::Add(const FreeArea& area) {
    if (!m_byOffset.insert(area).second)
        return false;
    m_bySize.insert(area);
    return true;
}

bool FreeAreaList::Remove(const FreeArea& area) {
    m_byOffset.erase(area);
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

std::optional<FreeArea> FreeAreaList::FindBestFit(std::uint64_t size, std::uint64_t notBefore) const {
    for (auto it = m_bySize.lower_bound(FreeArea{0, size}); it != m_bySize.end(); ++it)
        if (it->offset >= notBefore)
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
        FreeArea parts[3] = {*previous, *it, {}};
        int partCount = 2;
        if (auto next = std::next(it); next != m_byOffset.end() && next->offset == it->End()) {
            merged.size += next->size;
            parts[partCount++] = *next;
        }
        for (int i = 0; i < partCount; ++i)
            Remove(parts[i]);
        Add(merged);
        return merged;
    }
    return std::nullopt;
}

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

FreeArea FreeAreaList::RemoveSmallest() {
    FreeArea smallest = *m_bySize.begin();
    m_bySize.erase(m_bySize.begin());
    m_byOffset.erase(smallest);
    return smallest;
}

}  // namespace DM
