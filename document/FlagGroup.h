// FlagGroup joins flags into one entry of the flag list; its colour, kind and
// visibility are gathered from its members. The group does not own its
// members; it lives while it has some (the flag list deletes it with its last
// member).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "document/FlagListEntry.h"
#include "document/FlagsByTime.h"

namespace doc {

class FlagGroup : public FlagListEntry {
public:
    using Members = std::multiset<Flag*, FlagsByTime>;

    FlagGroup() = default;
    ~FlagGroup() override = default;

    bool IsGroup() const override { return true; }
    // Trims both ends; blank text changes nothing; the default name of the
    // group's kind is stored empty.
    void SetName(std::wstring name) override;
    void SetColor(COLORREF color) override;
    void SetVisible(bool visible) override;
    const std::wstring& GetName() const override;
    std::int64_t GetTime() const override;
    // White (0xFFFFFF) for measurements and members of different colours.
    COLORREF GetColor(COLORREF& color) const override;
    int GetVisibility() const override;
    FlagKind GetKind() const override;
    FlagGroup* GetGroup() const override { return const_cast<FlagGroup*>(this); }

    // By time; null when empty.
    Flag* GetFirstMember() const;
    Flag* GetLastMember() const;
    const Members& GetMembers() const { return m_members; }
    bool IsEmpty() const { return m_members.empty(); }
    bool HasMixedColors() const;
    // The lane of a chain dimensioning (FlagList::NumberChains).
    std::int32_t GetChainNumber() const { return m_chainNumber; }
    void SetChainNumber(std::int32_t number) { m_chainNumber = number; }
    bool IsExpanded() const { return m_expanded; }
    void Expand() { m_expanded = true; }
    void Collapse() { m_expanded = false; }

    // Every member forgets the group (and is selected when select is set);
    // the member set stays as it is. The caller deletes the group afterwards.
    void Ungroup(bool select);

private:
    friend class Flag;  // joins and leaves through the member set

    std::int32_t m_chainNumber = 0;
    std::wstring m_name;  // empty: the default name of the group's kind
    bool m_expanded = false;
    Members m_members;
};

// Counts the changes that can alter which group a name finds: a group
// named, a flag joining or leaving a group (also by being listed or taken
// out of a flag list), a group dissolved. A flag list's index of group names
// stays current while the count stands still.
std::uint64_t GroupingChanges();
void NoteGroupingChange();

}  // namespace doc
