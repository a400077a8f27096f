// Flag is one mark on a document's time axis: a point flag, a time
// measurement, a binary measurement on one signal or a shading. The two
// measurement cursors are point flags named "R" and "B". The flag list owns
// its flags; a flag may belong to one FlagGroup, which it does not own.
#pragma once

#include <cstdint>
#include <string>

#include "document/FlagListEntry.h"
#include "foundation/TraceTime.h"
#include "foundation/XmlKeptContent.h"

namespace DM {
class XmlString;
}

namespace doc {

class ISignalContainer;
class Signal;

class Flag : public FlagListEntry {
public:
    // What a loaded flag element tells the list loader about its group.
    struct GroupLink {
        std::int64_t groupId = 0;     // "GroupId": the flag made its group
        std::int64_t membership = 0;  // "GroupMembership": join that group
    };

    // Flag times lie within +-DM::kMaxTime, lengths within 0 .. DM::kMaxTime:
    // the storage's times moved by a signal's time offset, and a time plus a
    // length stays within 64 bits. A record's value outside is clamped and
    // counts an error.
    //
    // A loader's flag, or a search key: a hidden point flag at time 0.
    Flag();
    // The name is trimmed at its end; measurements store their default name
    // empty. Alpha 255, no length, right-open, no signal, no group.
    Flag(std::wstring name, std::int64_t time, COLORREF color, FlagKind kind, bool visible,
         std::wstring description);
    ~Flag() override = default;

    bool IsGroup() const override { return false; }
    // Trims the end; blank text changes nothing.
    void SetName(std::wstring name) override;
    void SetColor(COLORREF color) override { m_color = color; }
    // A grouped flag changes the whole group.
    void SetVisible(bool visible) override;
    const std::wstring& GetName() const override;
    std::int64_t GetTime() const override { return m_time; }
    COLORREF GetColor(COLORREF& color) const override { return color = m_color; }
    int GetVisibility() const override { return m_visible ? kVisible : kHidden; }
    FlagKind GetKind() const override { return m_kind; }
    FlagGroup* GetGroup() const override { return m_group; }

    // Only for flags outside the list and its groups: both keep flags ordered
    // by time (FlagList::Move changes a listed flag's time).
    void SetTime(std::int64_t time) { m_time = time; }
    // Length of a measurement or shading in ns; -1 for none.
    std::int64_t GetDiff() const { return m_diff; }
    void SetDiff(std::int64_t diff) { m_diff = diff; }
    bool HasLength() const { return m_diff != -1; }
    std::uint8_t GetAlpha() const { return m_alpha; }
    void SetAlpha(std::uint8_t alpha) { m_alpha = alpha; }
    bool IsBkColored() const { return m_bkColored; }
    void SetBkColored(bool bkColored) { m_bkColored = bkColored; }
    bool IsRightOpen() const { return m_rightOpen; }
    void SetRightOpen(bool rightOpen) { m_rightOpen = rightOpen; }
    bool IsHiddenFromSave() const { return m_hiddenFromSave; }
    void SetHiddenFromSave(bool hidden) { m_hiddenFromSave = hidden; }
    bool IsVisible() const { return m_visible; }
    bool IsMeasurement() const;
    // Visible and neither a binary measurement nor a shading.
    bool IsVisibleMark() const;
    // The stored name is exactly "R" or "B".
    bool IsCursor() const;
    bool IsGrouped() const { return m_group != nullptr; }
    bool IsFirstInGroup() const;
    bool IsLastInGroup() const;
    // The signal of a binary measurement; not owned.
    Signal* GetSignal() const { return m_signal; }
    void SetSignal(Signal* signal) {
        m_signal = signal;
        m_signalKey.clear();
    }

    // Joins group unless the flag is in a group already.
    void SetGroup(FlagGroup* group);
    // Leaves the group; an emptied group is deleted when asked. A flag that
    // its group does not hold keeps the group.
    void LeaveGroup(bool deleteEmptyGroup);
    // Only a flag in a group of mixed kinds can be shown or hidden alone.
    void SetVisibleInGroup(bool visible, bool onlyThis);

    // Reads the flag from list's current child, its element; elementName
    // gives the kind. Signals are found through signals (may be null); a
    // "SignalId" that names none is kept for the next save. A flag with a
    // "GroupId" joins a new group of its own. The element's attributes and the
    // children the kind does not read are kept too.
    void Load(const std::string& elementName, ISignalContainer* signals, DM::XmlString& list, GroupLink& link);
    // Writes the flag's element, then what Load kept. groupId names the group
    // (0 when ungrouped); the group's texts go with the first member written.
    void Save(DM::XmlString& writer, std::int64_t groupId, bool firstOfGroup) const;

private:
    friend class FlagGroup;  // Ungroup makes members forget their group

    void StoreName(std::wstring name);

    std::int64_t m_time = 0;
    std::int64_t m_diff = -1;
    Signal* m_signal = nullptr;
    bool m_bkColored = false;
    FlagKind m_kind = FlagKind::Flag;
    std::wstring m_name;  // empty for a measurement with the default name
    COLORREF m_color = 0;
    std::uint8_t m_alpha = 255;
    bool m_visible = false;
    bool m_hiddenFromSave = false;
    bool m_rightOpen = true;
    FlagGroup* m_group = nullptr;
    std::string m_signalKey;  // a "SignalId" read that named no signal
    DM::XmlKeptContent m_kept;
};

// The XML element name of a kind of flag, and the kind of an element name
// (any unknown name is a point flag).
const char* FlagElementName(FlagKind kind);
FlagKind FlagKindOfElement(const std::string& name);

}  // namespace doc
