// The "FlagList" element of a document's meta data: one element per flag in
// time order; a group's texts and id go with the first of its members
// written, the other members name that id.
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "document/FlagTexts.h"
#include "foundation/XmlString.h"
#include "platform/user/input.h"

namespace doc {

namespace {
constexpr std::array<std::string_view, 4> kFlagElements = {"Flag", "TimeMeasurement", "BinaryMeasurement",
                                                           "Shading"};

bool IsDown(int key) { return GetAsyncKeyState(key) < 0; }

// Ctrl+Shift+Alt+F held while saving writes the flags hidden from save too.
bool SaveChordHeld() { return IsDown(VK_CONTROL) && IsDown(VK_SHIFT) && IsDown(VK_MENU) && IsDown('F'); }
}  // namespace

bool FlagList::Load(ISignalContainer* signals, DM::XmlString& reader) {
    DM::XmlString cursor(false);
    if (!reader.FindElement("FlagList", false, false) || !reader.EnterElement(cursor, true))
        return false;
    // Elements of another name (a kind of a newer program) are no flags: they
    // are kept as they stood, and so are the list's attributes.
    m_kept.Keep(reader, kFlagElements);
    std::unordered_map<std::int64_t, FlagGroup*> groups;
    std::string name;
    for (bool found = cursor.NextElement(name, false); found; found = cursor.NextElement(name, true)) {
        if (std::find(kFlagElements.begin(), kFlagElements.end(), name) == kFlagElements.end())
            continue;
        auto* flag = new Flag;
        Flag::GroupLink link;
        flag->Load(name, signals, cursor, link);
        if (!Add(flag))
            continue;
        if (link.groupId != 0) {
            groups[link.groupId] = flag->GetGroup();
        } else if (link.membership != 0) {
            auto group = groups.find(link.membership);
            if (group != groups.end())
                flag->SetGroup(group->second);
        }
        if (flag == m_redCursor)
            flag->SetDescription(CursorDescription(Cursor::Red));
        else if (flag == m_blueCursor)
            flag->SetDescription(CursorDescription(Cursor::Blue));
    }
    NumberChains();
    return cursor.GetErrorCount() == 0;
}

void FlagList::Save(DM::XmlString& writer) const {
    const bool withHidden = SaveChordHeld();
    std::unordered_map<const FlagGroup*, std::int64_t> groupIds;
    writer.OpenElement("FlagList", true);
    m_kept.WriteAttributes(writer);
    for (const Flag* flag : *this) {
        if (flag->IsHiddenFromSave() && !withHidden)
            continue;
        std::int64_t groupId = 0;
        bool first = false;
        if (const FlagGroup* group = flag->GetGroup()) {
            auto [it, inserted] = groupIds.try_emplace(group, static_cast<std::int64_t>(groupIds.size()) + 1);
            groupId = it->second;
            first = inserted;
        }
        flag->Save(writer, groupId, first);
    }
    m_kept.WriteChildren(writer);
    writer.CloseElement(true);
}

}  // namespace doc
