// COrvalenDoc: the operations of IOrvalenDocument and finding signals by key.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "datatypes/SignalConfigurationRun.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/DisplayPositions.h"
#include "document/FlagGroup.h"
#include "document/IOrvalenView.h"
#include "document/RedBlueSwap.h"
#include "foundation/TraceTime.h"
#include "platform/afxwin/winthread.h"
#include "platform/user/messagequeue.h"
#include "services/app/ToolBoxAccess.h"
#include "storage/trace/Signal.h"
#include "storage/trace/SignalKey.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"

namespace {

// Gives the moved signals their positions, and all signals room within 32
// bits where the moved ones went beyond them, in the same order.
void PlaceSignals(const std::vector<doc::Signal*>& signals, std::map<CGuiSignal*, absl::int128> positions) {
    if (positions.empty())
        return;
    // try_emplace leaves an entry that is already there alone, so a moved signal keeps its new
    // position and the others join with the one they have.
    for (doc::Signal* signal : signals)
        positions.try_emplace(signal->GetGuiSignal(), signal->GetGuiSignal()->GetViewPos());
    std::vector<absl::int128> wide;
    wide.reserve(positions.size());
    for (const auto& [gui, position] : positions)
        wide.push_back(position);
    const std::vector<std::int32_t> placed = doc::PositionsInRange(wide);
    // Both loops walk the same unchanged map, so the n-th placed value belongs to the n-th signal;
    // adding or removing an entry between them would hand positions to the wrong signals.
    auto next = placed.begin();
    for (const auto& [gui, position] : positions)
        gui->SetViewPos(*next++);
}

}  // namespace

// Finds the shown signal through the stored one's user data, which AddNewSignals sets. The result
// is null without a trace, for an unknown key, and for a stored signal that UpdateData has not
// picked up yet.
doc::Signal* COrvalenDoc::FindSignalByKey(const std::string& key) {
    DM::Trace* trace = GetTraceHandle().GetTrace();
    if (trace == nullptr)
        return nullptr;
    DM::SignalKey parsed;
    parsed.Parse(key);
    DM::Signal* stored = trace->FindSignal(parsed);
    // The cast has to name the type AddNewSignals stored, doc::Signal* and not CGuiSignal*,
    // because the pointer passes through untyped user data.
    return stored ? static_cast<doc::Signal*>(stored->GetUserData()) : nullptr;
}

void COrvalenDoc::ExternalUpdateAllViews() {
    static const UINT message = RegisterWindowMessageW(L"ExternalUpdateAllViews");
    // SendMessageW returns only after the main window has handled the message, on that window's
    // own thread, so the document pointer need only stay valid during the call.
    if (m_deviceParams.mainWindowHandle != nullptr)
        SendMessageW(m_deviceParams.mainWindowHandle, message, reinterpret_cast<WPARAM>(this), kHintExternal);
}

void COrvalenDoc::AddFlag(const std::wstring& name, std::int64_t time, std::uint32_t color, std::uint8_t alpha,
                          bool visible, const std::wstring& description, int kind, std::int64_t length,
                          const std::wstring& groupName, const std::wstring& groupDescription, bool hiddenFromSave,
                          bool rightOpen) {
    NoteUserChange();
    // An import filter's times are held to the flags' range, as a record's are.
    auto* flag = new doc::Flag(name, std::clamp(time, -DM::kMaxTime, DM::kMaxTime),
                               static_cast<COLORREF>(doc::SwapRedAndBlue(color)), static_cast<doc::FlagKind>(kind),
                               visible, description);
    flag->SetAlpha(alpha);
    // Every negative length becomes -1: -500 is stored as -1, while 0 stays 0.
    flag->SetDiff(std::clamp(length, std::int64_t{-1}, DM::kMaxTime));
    flag->SetHiddenFromSave(hiddenFromSave);
    flag->SetRightOpen(rightOpen);
    doc::FlagList& flags = GetFlagList();
    // A refused flag is deleted by the list.
    if (!flags.Add(flag) || groupName.empty())
        return;
    bool made = false;
    doc::FlagGroup* group = flags.JoinGroupNamed(flag, groupName, made);
    // The group description counts only for a group made by this call. A group that was already
    // there keeps its own and takes the visibility of the flag that joined.
    if (made)
        group->SetDescription(groupDescription);
    else
        group->SetVisible(visible);
}

void COrvalenDoc::MergeFlags(DM::XmlString& reader) {
    NoteUserChange();
    UpdateData(true);
    // Loaded into a list of its own, so that a reader that fails leaves the document's flags as
    // they were.
    doc::FlagList loaded;
    if (loaded.Load(this, reader))
        GetFlagList().Merge(loaded);
}

// Cuts the range to the document's: with data from 0 to 100, a request for -20 to 60 shows 0 to
// 60.
void COrvalenDoc::SetVisibleTimeRange(std::int64_t start, std::int64_t end) {
    const std::int64_t from = std::max(start, GetStartTime());
    const std::int64_t to = std::min(end, GetEndTime());
    for (IOrvalenView* view : DocumentViews()) {
        view->ScrollToTime(from);
        view->SetVisibleRange(from, to);
    }
}

void COrvalenDoc::ApplySignalConfiguration(const std::set<std::int32_t>& sources,
                                           const std::map<std::uint32_t, const SettingOverrides*>& overrides,
                                           bool renumber, bool resetVisibility) {
    SignalConfigurationRun run;
    run.Add(overrides);
    ApplySignalConfigurationRun(sources, run, renumber, resetVisibility);
}

// An empty set of sources stands for all of them. An empty run returns before anything is noted as
// changed.
void COrvalenDoc::ApplySignalConfigurationRun(const std::set<std::int32_t>& sources, const SignalConfigurationRun& run,
                                              bool renumber, bool resetVisibility) {
    if (run.Count() == 0)
        return;
    NoteUserChange();
    // Renumbering moves a signal this many positions back per source index,
    // so that each source's signals follow those of the sources before it.
    constexpr std::int64_t kSourceBlock = 100000;
    std::map<CGuiSignal*, absl::int128> moved;  // positions beyond what 32 bits may hold
    for (const StoredSignal& stored : StoredSignals()) {
        auto* shown = static_cast<doc::Signal*>(stored.signal->GetUserData());
        if (shown == nullptr)
            continue;
        // A background signal belongs to the one after it in the list, as RemoveSignal shows. The
        // sort below may part such pairs, so the mark is cleared on every shown signal, also in
        // sources that are not chosen.
        shown->SetBackground(false);
        if (!sources.empty() && sources.count(static_cast<std::int32_t>(stored.sourceSlot)) == 0) {
            if (resetVisibility)
                shown->SetVisible(false);
            continue;
        }
        const std::uint32_t id = stored.signal->GetKey()->DirBlockId;  // a copy: the key is packed
        const SignalConfigurationRun::Listed* listed = run.Find(id);
        // Without a value the signal keeps the visibility it has.
        if (const std::optional<bool> visible = run.VisibilityAfter(listed, resetVisibility))
            shown->SetVisible(*visible);
        CGuiSignal* gui = shown->GetGuiSignal();
        if (listed != nullptr)
            gui->ApplySettingOverrides(run.SettingsAfter(*listed));
        const std::int64_t steps = renumber ? run.RenumberSteps(listed) : 0;
        // With source index 3 and 2 steps, position 5 becomes 5 + 3 * 100000 * 2 = 600005. Source
        // index 0 stays where it is.
        if (steps > 0)
            moved[gui] = absl::int128(gui->GetViewPos()) +
                         absl::int128(gui->GetSourceIndex()) * kSourceBlock * absl::int128(steps);
    }
    // Positions must be set before the sort that reads them. The sorted list matters beyond the
    // display: the next save numbers the signals 0, 1, 2 in list order, which closes the gaps
    // between the blocks.
    PlaceSignals(GetSignals(), std::move(moved));
    SortByDisplayPosition();
    NotifyToolBoxes(kSignalsToolBox, nullptr, false);
    UpdateAllViews(nullptr, kHintVisibility);
}

// The id is compared as unsigned, so a negative argument matches an id with the top bit set. If
// several signals carry the id, the first in list order is returned.
CGuiSignal* COrvalenDoc::FindGuiSignalByDirBlockId(std::int32_t id) {
    for (doc::Signal* signal : GetSignals())
        if (signal->GetDirBlockId() == static_cast<std::uint32_t>(id))
            return signal->GetGuiSignal();
    return nullptr;
}

// Skips the indices in use and forgets each one as it passes, since the counter only moves up.
// With 3 next and 3, 4 and 7 in use, it returns 5, leaves 6 next and keeps 7 noted.
std::int32_t COrvalenDoc::AllocateCscIndex() {
    while (m_cscIndicesInUse.erase(m_nextCscIndex) > 0)
        ++m_nextCscIndex;
    return m_nextCscIndex++;
}
