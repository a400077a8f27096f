// The flag list's commands: its context menu, showing and hiding, grouping,
// chain dimensionings and deleting. Each works on the selected rows (or the
// clicked row), changes the document's flag model, refills or repaints the
// list and tells the parent with the list's notifications.
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "resources/resource.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "toolboxes/ToolBoxLists.h"
#include "toolboxes/flags/CFlagListCtrl.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"

namespace {

// The graph the active view shows in its active pane, or null.
CVisGraphNg* ActiveGraph() {
    COrvalenView* view = GetActiveOrvalenView();
    return view ? dynamic_cast<CVisGraphNg*>(view->GetActivePane()) : nullptr;
}

bool IsCursor(const doc::FlagListEntry& entry) {
    const doc::Flag* flag = entry.AsFlag();
    return flag && flag->IsCursor();
}

bool IsMeasurement(doc::FlagKind kind) {
    return kind == doc::FlagKind::TimeMeasurement || kind == doc::FlagKind::BinaryMeasurement;
}

// What the selected rows allow, gathered in one walk.
struct Selection {
    int rows = 0;
    const doc::FlagListEntry* only = nullptr;  // the entry when exactly one row is selected
    bool ordinaryFlag = false;                 // a flag that is no cursor
    bool hidden = false;                       // hidden or partly visible
    bool visible = false;
    bool measurementOrCursor = false;

    explicit Selection(const std::vector<doc::FlagListEntry*>& entries) {
        for (const doc::FlagListEntry* entry : entries) {
            ++rows;
            only = rows == 1 ? entry : nullptr;
            ordinaryFlag = ordinaryFlag || (!entry->IsGroup() && !IsCursor(*entry));
            (entry->GetVisibility() == doc::FlagListEntry::kVisible ? visible : hidden) = true;
            measurementOrCursor = measurementOrCursor || IsMeasurement(entry->GetKind()) || IsCursor(*entry);
        }
    }
    bool OneRowNoCursor() const { return only && !IsCursor(*only); }
    bool OneMovableFlag() const {
        return only && !only->IsGroup() &&
               (only->GetKind() == doc::FlagKind::Flag || only->GetKind() == doc::FlagKind::TimeMeasurement);
    }
};

}  // namespace

std::vector<doc::FlagListEntry*> CFlagListCtrl::SelectedEntries() const {
    std::vector<doc::FlagListEntry*> entries;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        if (doc::FlagListEntry* entry = GetEntry(row); entry && entry->IsSelected())
            entries.push_back(entry);
    return entries;
}

// --- Context menu ---------------------------------------------------------------------

void CFlagListCtrl::OnContextMenu(CWnd*, CPoint screen) {
    const int row = FocusedRow();
    if (const std::optional<CPoint> client = ContextMenuPoint(*this, screen, GetEntry(row) ? row : -1))
        ShowContextMenu(*client);
}

void CFlagListCtrl::ShowContextMenu(CPoint client) {
    m_editCancelled = true;
    const int row = HitTest(client);
    if (!GetEntry(row))
        return;
    const Selection selection(SelectedEntries());
    CMenu menu;
    if (!menu.LoadMenu(IDR_FLAG_LIST_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    popup->SetDefaultItem(ID_FLAG_SCROLL_TO);
    const auto enable = [popup](UINT id, bool on) { popup->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(ID_FLAG_MEASURE, !selection.ordinaryFlag);
    enable(ID_FLAG_CREATE_CHAIN, m_flagList && m_flagList->CanGroup());
    enable(ID_FLAG_CONTINUE_CHAIN, CanContinueChain());
    enable(ID_FLAG_SHOW, selection.hidden);
    enable(ID_FLAG_HIDE, selection.visible);
    enable(ID_FLAG_RENAME, selection.OneRowNoCursor());
    enable(ID_FLAG_CHANGE_DESCRIPTION, selection.OneRowNoCursor());
    enable(ID_FLAG_CHANGE_COLOR, !selection.measurementOrCursor);
    enable(ID_FLAG_CHANGE_POSITION, selection.OneMovableFlag());
    enable(ID_FLAG_GROUP, CanGroup());
    enable(ID_FLAG_UNGROUP, CanUngroup());
    enable(ID_FLAG_DELETE, true);
    m_clickedRow = row;
    CPoint screen = client;
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
}

bool CFlagListCtrl::CanUngroup() const {
    if (!m_flagList)
        return false;
    const doc::FlagGroup* selected = nullptr;
    for (const doc::Flag* flag : *m_flagList) {
        const doc::FlagGroup* group = flag->GetGroup();
        if (!group) {
            if (flag->IsSelected())
                return false;
            continue;
        }
        if (!flag->IsFirstInGroup() || !group->IsSelected())
            continue;
        if (selected || IsMeasurement(flag->GetKind()))
            return false;
        selected = group;
    }
    return selected != nullptr;
}

bool CFlagListCtrl::CanContinueChain() const {
    const std::vector<doc::FlagListEntry*> entries = SelectedEntries();
    if (entries.empty())
        return false;
    for (const doc::FlagListEntry* entry : entries)
        if (entry->GetKind() != doc::FlagKind::TimeMeasurement || entry->GetGroup() != entries.front()->GetGroup())
            return false;
    return ActiveGraph() != nullptr;
}

// --- Commands --------------------------------------------------------------------------

void CFlagListCtrl::OnScrollToFlag() { Notify(FLN_GOTOFLAG); }
void CFlagListCtrl::OnMeasureWithCursors() { Notify(FLN_MEASURE); }
void CFlagListCtrl::OnRename() { BeginEdit(kNameColumn); }
void CFlagListCtrl::OnChangeColor() { BeginEdit(kColorColumn); }
void CFlagListCtrl::OnChangePosition() { BeginEdit(kPositionColumn); }
void CFlagListCtrl::OnChangeDescription() { BeginEdit(kDescriptionColumn); }
void CFlagListCtrl::OnShow() { ShowSelected(true); }
void CFlagListCtrl::OnHide() { ShowSelected(false); }

// A group or a grouped flag shows or hides its whole group.
void CFlagListCtrl::ShowSelected(bool visible) {
    const std::int32_t chainsBefore = ChainCount();
    bool chains = false;
    for (doc::FlagListEntry* entry : SelectedEntries()) {
        entry->SetVisible(visible);
        chains = chains || entry->GetKind() == doc::FlagKind::TimeMeasurement;
    }
    if (chains && m_flagList)
        m_flagList->NumberChains();
    Invalidate();
    NotifyByChainCount(chainsBefore);
}

// Grouping changes nothing the views show unless it made hidden flags
// visible. The button that calls it may be stale (its update is deferred),
// so the command checks again what it groups.
void CFlagListCtrl::OnGroup() {
    if (!CanGroup())
        return;
    const doc::FlagList::GroupResult result = m_flagList->GroupSelected();
    if (!result.group || result.group->IsEmpty()) {
        delete result.group;
        return;
    }
    RefillFocus(result.group);
    SelectEntry(result.group, true);
    if (result.mixedVisibility)
        Notify(FLN_FLAGSCHANGED);
}

// The members stay, selected; the group goes once no row shows it and the
// Flag Description box has let go of it.
void CFlagListCtrl::OnUngroup() {
    if (!CanUngroup())
        return;
    CWaitCursor wait;
    const std::vector<doc::FlagListEntry*> entries = SelectedEntries();
    doc::FlagGroup* group = entries.empty() ? nullptr : entries.front()->AsGroup();
    if (!group)
        return;
    group->Ungroup(true);
    ForgetEntry(group);
    Refill(m_document, nullptr);
    delete group;
}

void CFlagListCtrl::OnCreateChain() {
    if (!m_flagList || !m_flagList->CanGroup())
        return;
    const std::int32_t chainsBefore = ChainCount();
    doc::FlagGroup* chain = m_flagList->CreateChainDimensioning();
    if (!chain || chain->IsEmpty()) {
        delete chain;
        return;
    }
    RefillFocus(chain);
    SelectEntry(chain, true);
    NotifyByChainCount(chainsBefore);
}

void CFlagListCtrl::OnContinueChain() {
    if (!CanContinueChain())
        return;
    const std::vector<doc::FlagListEntry*> entries = SelectedEntries();
    doc::FlagGroup* chain = entries.front()->GetGroup();
    if (chain)
        ActiveGraph()->ContinueChainDimensioning(chain);
}

// Deleting a row may move the focus to a row deleted next, and the
// description box with it: neither may keep an entry about to be deleted.
void CFlagListCtrl::ForgetEntry(const doc::FlagListEntry* entry) {
    if (m_editedEntry == entry)
        m_editedEntry = nullptr;
    if (m_descriptionEditor && m_descriptionEditor->GetFlag() == entry)
        m_descriptionEditor->SetFlag(nullptr);
}

int CFlagListCtrl::DeleteEmptiedGroup(doc::FlagGroup* group) {
    // Its own row: the group row met last may be another group's (after an
    // unselected expanded group, or sorted by visibility).
    const int row = FindEntry(group);
    if (row >= 0)
        DeleteItem(row);
    CVisGraphNg* graph = ActiveGraph();
    if (graph && graph->IsChainInProgress(group)) {
        // The graph goes on adding points to it, and frees it if none come.
        graph->KeepEmptiedChain(group);
    } else {
        ForgetEntry(group);
        delete group;
    }
    return row;
}

// Selected flags go, and a selected group with all its members (also those a
// collapsed group did not show); a group whose last member went goes too.
void CFlagListCtrl::OnDelete() {
    if (!m_flagList)
        return;
    CWaitCursor wait;
    SetRedraw(FALSE);
    const std::int32_t chainsBefore = ChainCount();
    if (m_descriptionEditor) {
        const doc::FlagListEntry* shown = m_descriptionEditor->GetFlag();
        const doc::FlagGroup* group = shown ? shown->GetGroup() : nullptr;
        if (shown && (shown->IsSelected() || (group && group->IsSelected())))
            m_descriptionEditor->SetFlag(nullptr);
    }
    bool deleted = false;
    for (int row = 0; row < GetItemCount();) {
        doc::FlagListEntry* entry = GetEntry(row);
        if (!entry || !entry->IsSelected()) {
            ++row;
            continue;
        }
        if (doc::FlagGroup* group = entry->AsGroup()) {
            ExpandGroup(row, false);
            DeleteItem(row);
            for (doc::Flag* member : group->GetMembers())
                member->SetSelected(true);
            continue;
        }
        doc::Flag* flag = entry->AsFlag();
        DeleteItem(row);
        doc::FlagGroup* group = nullptr;
        m_flagList->Remove(flag, &group);
        ForgetEntry(flag);
        delete flag;
        deleted = true;
        if (group && group->IsEmpty()) {
            const int groupRow = DeleteEmptiedGroup(group);
            if (groupRow >= 0 && groupRow < row)
                --row;
        }
    }
    SetRedraw(TRUE);
    Invalidate();
    if (deleted)
        NotifyByChainCount(chainsBefore);
}
