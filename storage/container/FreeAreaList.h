// FreeAreaList keeps the byte ranges of a block file that hold no live block
// (deleted blocks, unused rests of reused areas, unions of touching ones),
// twice: by offset, and by size for the best-fit search, where an area joins
// the end of the areas of equal size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

namespace DM {

struct FreeArea {
    std::uint64_t offset = 0;  // bytes from the start of the file
    std::uint64_t size = 0;    // bytes

    std::uint64_t End() const { return offset + size; }
    bool operator==(const FreeArea&) const = default;
};

class FreeAreaList {
private:
    struct ByOffset {
        bool operator()(const FreeArea& a, const FreeArea& b) const { return a.offset < b.offset; }
    };
    struct BySize {
        bool operator()(const FreeArea& a, const FreeArea& b) const { return a.size < b.size; }
    };

public:
    using OffsetOrder = std::set<FreeArea, ByOffset>;
    static constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

    // Adds an area to both lists; false (and nothing added) when an area with
    // that offset is listed already.
    bool Add(const FreeArea& area);
    // Removes the area from both lists; whether the size list held it.
    bool Remove(const FreeArea& area);
    void Clear();

    // The smallest area of at least size bytes whose first size bytes end
    // at endBy or before; among equal sizes the one listed longest.
    std::optional<FreeArea> FindBestFit(std::uint64_t size, std::uint64_t endBy = kNoEnd) const;
    // Whether any listed area shares a byte with area.
    bool Overlaps(const FreeArea& area) const;
    // Joins the first area that begins where its predecessor ends with that
    // predecessor (and with its successor when that touches too); the joined
    // area, or nothing when no two areas touch.
    std::optional<FreeArea> MergeFirstTouching();
    // Adds an area that overlaps no listed one, joined with the areas that
    // end where it begins and begin where it ends; the joined area.
    FreeArea AddJoined(FreeArea area);
    // The area with the highest offset.
    std::optional<FreeArea> GetLast() const;
    // The areas, or their parts, that lie before end.
    FreeAreaList Below(std::uint64_t end) const;
    // Removes the bytes of range from the listed areas, keeping what of them
    // lies before and behind it.
    void Take(const FreeArea& range);
    // Removes and returns the smallest area (the first in size order).
    FreeArea RemoveSmallest();

    std::size_t GetCount() const { return m_bySize.size(); }
    const OffsetOrder& InOffsetOrder() const { return m_byOffset; }

private:
    OffsetOrder m_byOffset;
    std::multiset<FreeArea, BySize> m_bySize;  // insert places equal sizes last
};

}  // namespace DM
