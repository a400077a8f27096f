// The flag list's order: one key per column, members kept under their group
// row, and the tie-breaks every key shares (time, cursors last, name).
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <limits>
#include <string>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "platform/gdi/hls.h"
#include "toolboxes/flags/CFlagListCtrl.h"

namespace {

template <class T>
int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

bool StartsWithBlank(const std::wstring& name) { return !name.empty() && std::iswblank(name[0]); }

bool IsCursorFlag(const doc::FlagListEntry& entry) {
    const doc::Flag* flag = entry.AsFlag();
    return flag && flag->IsCursor();
}

int CompareKinds(const doc::FlagListEntry& a, const doc::FlagListEntry& b) {
    return Sign(static_cast<int>(a.GetKind()), static_cast<int>(b.GetKind()));
}

COLORREF ColorOf(const doc::FlagListEntry& entry) {
    COLORREF color = 0;
    return entry.GetColor(color);
}

// Two rows as the keys see them: a member of another group than the other
// row's stands for its group, so that members stay with their group row.
struct Pair {
    const doc::FlagListEntry& a;
    const doc::FlagListEntry& b;
    const doc::FlagListEntry& keyA;
    const doc::FlagListEntry& keyB;
};

int CompareTimes(const Pair& p) { return Sign(p.keyA.GetTime(), p.keyB.GetTime()); }

// A name starting with a blank goes after every other. The rule holds
// between groups too (a member by its group's name): kept to one group, a
// blank name would go before a group's name and after the flags that go
// before it, and the order would depend on the rows' order before sorting.
int CompareNames(const Pair& p) {
    const bool blankA = StartsWithBlank(p.keyA.GetName()), blankB = StartsWithBlank(p.keyB.GetName());
    if (blankA != blankB)
        return blankA ? 1 : -1;
    return CompareNoCase(p.keyA.GetName(), p.keyB.GetName());
}

// The cursor goes second, whatever the direction.
int CursorsLast(const Pair& p) {
    const bool cursorA = IsCursorFlag(p.a), cursorB = IsCursorFlag(p.b);
    return cursorA == cursorB ? 0 : (cursorA ? 1 : -1);
}

}  // namespace

int CompareColorsHLS(COLORREF a, COLORREF b) {
    WORD hueA = 0, luminanceA = 0, saturationA = 0, hueB = 0, luminanceB = 0, saturationB = 0;
    ColorRGBToHLS(a, &hueA, &luminanceA, &saturationA);
    ColorRGBToHLS(b, &hueB, &luminanceB, &saturationB);
    if (hueA != hueB)
        return hueA > hueB ? -1 : 1;
    if (luminanceA != luminanceB)
        return luminanceA > luminanceB ? -1 : 1;
    if (saturationA != saturationB)
        return saturationA > saturationB ? -1 : 1;
    return 0;
}

void CFlagListCtrl::SortRows(int first, int last) {
    const int count = GetItemCount();
    if (first >= last || count < 2)
        return;
    m_sortEntries.resize(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        m_sortEntries[static_cast<std::size_t>(row)] = GetEntry(row);
    m_sortFirst = first;
    m_sortLast = last;
    SortItemsEx(&CFlagListCtrl::CompareRows, reinterpret_cast<DWORD_PTR>(this));
    m_sortFirst = 0;
    m_sortLast = std::numeric_limits<int>::max();
    m_sortEntries.clear();
}

int CALLBACK CFlagListCtrl::CompareRows(LPARAM rowA, LPARAM rowB, LPARAM self) {
    return reinterpret_cast<const CFlagListCtrl*>(self)->CompareEntries(static_cast<int>(rowA),
                                                                         static_cast<int>(rowB));
}

int CFlagListCtrl::CompareEntries(int rowA, int rowB) const {
    const auto inRange = [this](int row) {
        return row >= m_sortFirst && row <= m_sortLast && static_cast<std::size_t>(row) < m_sortEntries.size();
    };
    if (!inRange(rowA) || !inRange(rowB))
        return rowA - rowB;
    const doc::FlagListEntry* a = m_sortEntries[static_cast<std::size_t>(rowA)];
    const doc::FlagListEntry* b = m_sortEntries[static_cast<std::size_t>(rowB)];
    if (!a || !b)
        return rowA - rowB;
    return CompareByMode(a, b);
}

int CFlagListCtrl::CompareByMode(const doc::FlagListEntry* a, const doc::FlagListEntry* b) const {
    doc::FlagGroup* groupA = a->GetGroup();
    doc::FlagGroup* groupB = b->GetGroup();
    const bool sameGroup = groupA == groupB;
    const bool memberA = !a->IsGroup() && groupA, memberB = !b->IsGroup() && groupB;
    if (sameGroup && memberA != memberB)
        return memberA ? 1 : -1;  // the group row first, in either direction
    const Pair p{*a, *b, sameGroup || !memberA ? *a : *groupA, sameGroup || !memberB ? *b : *groupB};

    const int direction = m_sortMode < 0 ? -1 : 1;
    int result = 0;
    switch (std::abs(m_sortMode)) {
    case kVisibilityColumn:  // hidden (2) first; every row by its own value
        result = direction * Sign(b->GetVisibility(), a->GetVisibility());
        break;
    case kKindColumn:
        result = direction * CompareKinds(p.keyA, p.keyB);
        break;
    case kNameColumn:
        if ((result = direction * CompareNames(p)) != 0)
            return result;
        if ((result = CompareTimes(p)) != 0)
            return result;
        return CursorsLast(p);
    case kColorColumn:
        result = direction * CompareColorsHLS(ColorOf(p.keyA), ColorOf(p.keyB));
        if (result == 0)
            result = CompareKinds(p.keyA, p.keyB);  // ascending in both directions
        break;
    case kPositionColumn:
        result = direction * CompareTimes(p);
        break;
    case kLengthColumn:  // -1 (no length) first
        result = direction * Sign(GetEntryLength(&p.keyA), GetEntryLength(&p.keyB));
        break;
    case kDescriptionColumn:
        result = direction * CompareNoCase(p.keyA.m_description, p.keyB.m_description);
        break;
    default:
        break;
    }
    if (result != 0)
        return result;
    const int timeDirection = m_sortMode == -kPositionColumn ? -1 : 1;
    if ((result = timeDirection * CompareTimes(p)) != 0)
        return result;
    if ((result = CursorsLast(p)) != 0)
        return result;
    return CompareNames(p);
}
