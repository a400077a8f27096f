// The flag list's rows: creation, refills, groups expanded and collapsed,
// selection helpers and the interfaces the Flags box and the commands use.
#include "toolboxes/flags/CFlagListCtrl.h"

#include <algorithm>

#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/TextHelpers.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/mfc/resource_handle.h"
#include "resources/resource.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "toolboxes/ToolBoxLists.h"

namespace {

// Initial widths at 96 dpi; the three icon columns stay kIconWidth.
constexpr int kInitialWidths[CFlagListCtrl::kColumnCount] = {20, 20, 20, 130, 50, 170, 100, 180};

// The filter bit of a flag's kind; 0 for shadings, which always pass.
std::uint8_t FilterBit(const doc::Flag& flag) {
    // Cursors share the kind Flag with ordinary flags and are told apart by IsCursor alone. Refill
    // takes the 0 of the default case as "not subject to the filter".
    switch (flag.GetKind()) {
    case doc::FlagKind::Flag:
        return flag.IsCursor() ? CFlagListCtrl::kFilterCursors : CFlagListCtrl::kFilterFlags;
    case doc::FlagKind::TimeMeasurement:
        return CFlagListCtrl::kFilterChains;
    case doc::FlagKind::BinaryMeasurement:
        return CFlagListCtrl::kFilterSignalMeasures;
    default:
        return 0;
    }
}

}  // namespace

// LVN_ITEMCHANGED is reflected with the _EX form, so its handler's return value decides whether
// the parent gets the notification too.
BEGIN_MESSAGE_MAP(CFlagListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_NOTIFY_REFLECT(LVN_GETDISPINFOW, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGING, OnItemChanging)
    ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnItemChanged)
    ON_WM_CONTEXTMENU()
    ON_NOTIFY(OCN_VALUECHANGED, kNameEditorId, OnNameEdited)
    ON_NOTIFY(OCN_VALUECHANGED, kPositionEditorId, OnPositionEdited)
    ON_COMMAND(ID_FLAG_SCROLL_TO, OnScrollToFlag)
    ON_COMMAND(ID_FLAG_MEASURE, OnMeasureWithCursors)
    ON_COMMAND(ID_FLAG_CREATE_CHAIN, OnCreateChain)
    ON_COMMAND(ID_FLAG_CONTINUE_CHAIN, OnContinueChain)
    ON_COMMAND(ID_FLAG_SHOW, OnShow)
    ON_COMMAND(ID_FLAG_HIDE, OnHide)
    ON_COMMAND(ID_FLAG_RENAME, OnRename)
    ON_COMMAND(ID_FLAG_CHANGE_COLOR, OnChangeColor)
    ON_COMMAND(ID_FLAG_CHANGE_POSITION, OnChangePosition)
    ON_COMMAND(ID_FLAG_CHANGE_DESCRIPTION, OnChangeDescription)
    ON_COMMAND(ID_FLAG_GROUP, OnGroup)
    ON_COMMAND(ID_FLAG_UNGROUP, OnUngroup)
    ON_COMMAND(ID_FLAG_DELETE, OnDelete)
END_MESSAGE_MAP()

// --- Creation ---------------------------------------------------------------------

int CFlagListCtrl::OnCreate(LPCREATESTRUCT createStruct) {
    if (CListCtrl::OnCreate(createStruct) == -1)
        return -1;
    // Owner drawing with fixed row height works in report view only, so both styles are set
    // together.
    ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_OWNERDRAWFIXED);
    CString headings;
    headings.LoadString(IDS_FLAG_LIST_COLUMNS);
    std::vector<CString> fields;
    for (int column = 0; column < kColumnCount; ++column) {
        const CString heading = SplitString(headings, column, &fields, L',', true);
        InsertColumn(column, heading, LVCFMT_LEFT, DefaultColumnWidth(column));
    }
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->ModifyStyle(HDS_FULLDRAG, 0);
    // The list no longer stores which rows are selected but asks for it with LVN_GETDISPINFO. The
    // entries hold that state, which is why IsRowSelected reads it from them and a refill doesn't
    // lose it.
    SetCallbackMask(LVIS_SELECTED);
    CBitmap icons;
    // Pixels in the key colour become the transparent part of the mask. Missing icons don't make
    // the creation fail.
    if (m_icons.Create(kIconWidth, kIconHeight, ILC_COLOR32 | ILC_MASK, kIconCount, 0) &&
        icons.LoadBitmap(IDB_FLAG_LIST_ICONS))
        m_icons.Add(&icons, kImageKeyColor);
    m_colorStrip.Load(IDB_FLAG_COLOR_STRIP, RT_BITMAP, AfxGetResourceHandle());
    return 0;
}

int CFlagListCtrl::DefaultColumnWidth(int column) const {
    if (column < 0 || column >= kColumnCount)
        return 0;
    if (column <= kKindColumn)
        return kIconWidth;
    // The table's width is a lower bound for the position column, which grows if
    // DefaultPositionWidth asks for more.
    const int width = GraphEx_ScaleByDpi(kInitialWidths[column]);
    return column == kPositionColumn ? std::max(width, DefaultPositionWidth()) : width;
}

void CFlagListCtrl::OnDestroy() {
    // The timer belongs to this window and is ended while the window still exists.
    if (m_renameTimer)
        KillTimer(m_renameTimer);
    m_renameTimer = 0;
    CListCtrl::OnDestroy();
    m_colorStrip.Empty();
}

// --- Rows ---------------------------------------------------------------------------

doc::FlagListEntry* CFlagListCtrl::GetEntry(int row) const {
    // A negative row answers null, so the -1 of FocusedRow or FindEntry can be passed straight in.
    // Kept rows are refused before their item data is read, because their entries may already be
    // deleted.
    if (row < 0 || IsKeptRow(row) || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<doc::FlagListEntry*>(GetItemData(row));
}

// The same guard as GetEntry for a caller that already has the row's item data; the row is not
// checked against the item count here.
doc::FlagListEntry* CFlagListCtrl::EntryOf(int row, LPARAM itemData) const {
    return IsKeptRow(row) ? nullptr : reinterpret_cast<doc::FlagListEntry*>(itemData);
}

int CFlagListCtrl::FindEntry(const doc::FlagListEntry* entry) const {
    // Null is turned away first: GetEntry answers null for kept rows too, so a search for null
    // would match one of them.
    if (!entry)
        return -1;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        if (GetEntry(row) == entry)
            return row;
    return -1;
}

void CFlagListCtrl::InsertRow(int at, doc::FlagListEntry* entry, doc::FlagListEntry* focus) {
    // The selected state is a callback bit: only the focus is the list's own.
    const UINT state = entry == focus ? LVIS_FOCUSED : 0;
    InsertItem(LVIF_PARAM | LVIF_STATE, at, nullptr, state, LVIS_FOCUSED, 0, reinterpret_cast<LPARAM>(entry));
    // With three kept rows at 0 to 2, the first insertion moves them to 1 to 3 and m_firstKeptRow
    // to 1. Without this step GetEntry would hide new rows and hand out stale entries.
    if (m_keptRows > 0)
        ++m_firstKeptRow;  // a refill inserts in front of the rows it keeps
}

// Puts the members in from row at onwards, in the group's own order, and answers their number so
// that the caller can move its insertion point past them.
int CFlagListCtrl::InsertGroupMembers(doc::FlagGroup* group, int at, doc::FlagListEntry* focus) {
    int inserted = 0;
    for (doc::Flag* member : group->GetMembers())
        InsertRow(at + inserted++, member, focus);
    return inserted;
}

// A refill of the same flag list keeps the old rows behind the new ones
// until the new ones are in, so the list never shows empty. The old rows
// lose their entries first, which may have been deleted meanwhile: from then
// on nothing finds an entry in them (kept off by the list's own bookkeeping;
// changing each row's item data would cost two notifications per row).
void CFlagListCtrl::Refill(COrvalenDoc* document, doc::FlagListEntry* focus) {
    doc::FlagList* list = document ? &document->GetFlagList() : nullptr;
    // The focused entry has to be fetched before the rows are marked as kept, since GetEntry
    // answers null for them afterwards.
    const int focused = FocusedRow();
    if (!focus)
        focus = GetEntry(focused);  // compared by address only: it may be gone
    m_document = document;
    SetRedraw(FALSE);
    int kept = 0;
    if (list && list == m_flagList) {
        kept = GetItemCount();
        m_firstKeptRow = 0;
        m_keptRows = kept;
        // The old row gives up the focus only once it is marked as kept, so EntryOf finds no entry
        // for the notification this causes. The focus is then free for a new row.
        if (focused >= 0)
            SetItemState(focused, 0, LVIS_FOCUSED);
    } else {
        DeleteAllItems();
    }
    m_flagList = list;
    int next = 0;
    if (list) {
        // Only reserves room. The number is an estimate: filtered flags and collapsed groups need
        // fewer rows, group rows add some.
        SetItemCount(kept + static_cast<int>(list->size()));
        for (const doc::Flag* constFlag : *list) {
            auto* flag = const_cast<doc::Flag*>(constFlag);
            doc::FlagGroup* group = flag->GetGroup();
            // A group passes or not with its first member.
            const doc::Flag& decider = group ? *group->GetFirstMember() : *flag;
            const std::uint8_t bit = FilterBit(decider);
            if (bit && !(bit & m_filterBits)) {
                // What the filter hides must not stay selected, or it would be selected without a
                // row showing it.
                flag->SetSelected(false);
                if (group)
                    group->SetSelected(false);
                continue;
            }
            if (!group) {
                InsertRow(next++, flag, focus);
            } else if (flag->IsFirstInGroup()) {
                // The whole group goes in at its first member, and later members are passed over.
                // Flags A, G1, B, G2 with G1 and G2 in an expanded group G give the rows A, G, G1,
                // G2, B; with G collapsed, A, G, B.
                InsertRow(next++, group, focus);
                if (group->IsExpanded())
                    next += InsertGroupMembers(group, next, focus);
            }
        }
    }
    // The kept rows now stand right behind the new ones: with next 4 and kept 3, rows 6, 5 and 4
    // go. Deleting from the end leaves the remaining kept rows at their indexes, so m_firstKeptRow
    // stays right. m_keptRows is cleared only after the last deletion, so no stale entry is found
    // on the way, but before the sort.
    for (int row = next + kept - 1; row >= next; --row)
        DeleteItem(row);
    m_keptRows = 0;
    if (m_sortMode != kDefaultSortMode)
        SortRows(0, GetItemCount() - 1);
    // The wanted entry may have no row, being null, filtered out or inside a collapsed group. The
    // first selected row then takes the focus; with none selected, the list stays without one.
    if (FocusedRow() < 0) {
        const int selected = GetNextItem(-1, LVNI_SELECTED);
        if (selected >= 0)
            SetItemState(selected, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    SetRedraw(TRUE);
    Invalidate();
}

void CFlagListCtrl::RefillFocus(doc::FlagListEntry* focus) { Refill(m_document, focus); }

// Answers false and changes nothing when the row is no group or is already expanded. A caller that
// passes redraw as false has to see to the repainting itself.
bool CFlagListCtrl::ExpandGroup(int row, bool redraw) {
    doc::FlagListEntry* entry = GetEntry(row);
    doc::FlagGroup* group = entry ? entry->AsGroup() : nullptr;
    if (!group || group->IsExpanded())
        return false;
    if (redraw)
        SetRedraw(FALSE);
    group->Expand();
    const int inserted = InsertGroupMembers(group, row + 1, nullptr);
    // Sorts just the new rows, so the rest of the list keeps its order: three members below row 4
    // are sorted within rows 5 to 7.
    if (inserted > 0)
        SortRows(row + 1, row + inserted);
    if (redraw) {
        SetRedraw(TRUE);
        Invalidate();
    }
    return true;
}

bool CFlagListCtrl::CollapseGroup(int row) {
    doc::FlagListEntry* entry = GetEntry(row);
    doc::FlagGroup* group = entry ? entry->AsGroup() : nullptr;
    if (!group || !group->IsExpanded())
        return false;
    SetRedraw(FALSE);
    group->Collapse();
    // Each deletion moves the next row up to row + 1, so the index stays the same. The loop ends
    // at another group, at a flag outside this group, or at the end of the list, where GetEntry
    // answers null.
    for (doc::FlagListEntry* next = GetEntry(row + 1); next && !next->IsGroup() && next->GetGroup() == group;
         next = GetEntry(row + 1))
        DeleteItem(row + 1);
    SetRedraw(TRUE);
    Invalidate();
    return true;
}

// Does nothing for an entry without a row, such as a member of a collapsed group. With select
// false it only scrolls the row into view and leaves selection and focus alone.
void CFlagListCtrl::SelectEntry(doc::FlagListEntry* entry, bool select) {
    const int row = FindEntry(entry);
    if (row < 0)
        return;
    EnsureVisible(row, FALSE);
    if (!select)
        return;
    const int count = GetItemCount();
    // The entry's own row is left out, so it is not deselected in between if it was selected
    // already.
    for (int other = 0; other < count; ++other)
        if (other != row)
            SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// --- Sort mode ------------------------------------------------------------------------

void CFlagListCtrl::SetSortMode(int mode) {
    // The number is the column to sort by and its sign the direction: 4 sorts by column 4 with the
    // up arrow, -4 with the down arrow. Column 0 can't be sorted by, as 0 has no sign. Other
    // values leave the mode as it was.
    if (mode == 0 || mode < -7 || mode > 7)
        return;
    m_sortMode = mode;
    SortRows(0, GetItemCount() - 1);
    UpdateSortArrows();
}

void CFlagListCtrl::UpdateSortArrows() {
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!header)
        return;
    const int sorted = std::abs(m_sortMode);
    for (int column = 0; column < header->GetItemCount(); ++column) {
        // The present format is read first so that only the two arrow bits change; the alignment
        // and other bits are written back as they were.
        HDITEM item{};
        item.mask = HDI_FORMAT;
        header->GetItem(column, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sorted)
            item.fmt |= m_sortMode > 0 ? HDF_SORTUP : HDF_SORTDOWN;
        header->SetItem(column, &item);
    }
}

// --- Selection ------------------------------------------------------------------------

bool CFlagListCtrl::IsRowSelected(int row) const {
    const doc::FlagListEntry* entry = GetEntry(row);
    return entry && entry->IsSelected();
}

// Row -1 addresses all rows in one call.
void CFlagListCtrl::DeselectAll() { SetItemState(-1, 0, LVIS_SELECTED); }

void CFlagListCtrl::SelectRange(int from, int to) {
    // The ends may come in either order and lie outside the list: from 7 to 2 in a list of five
    // rows selects rows 2 to 4. In an empty list last is -1 and nothing happens. Rows outside the
    // range keep their selection.
    const int last = std::min(std::max(from, to), GetItemCount() - 1);
    for (int row = std::max(std::min(from, to), 0); row <= last; ++row)
        SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CFlagListCtrl::FocusRow(int row) { SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED); }

int CFlagListCtrl::FocusedRow() const { return GetNextItem(-1, LVNI_FOCUSED); }

// --- Description editor -----------------------------------------------------------------

void CFlagListCtrl::SetDescriptionEditor(IFlagDescriptionEditor* editor) {
    // The old editor lets go of its entry first, since this list will no longer tell it about
    // changes. The new one receives an entry with the next UpdateDescriptionEditor.
    if (m_descriptionEditor)
        m_descriptionEditor->SetFlag(nullptr);
    m_descriptionEditor = editor;
}

void CFlagListCtrl::UpdateDescriptionEditor() {
    // Without a focused row this passes null, which empties the editor.
    if (m_descriptionEditor)
        m_descriptionEditor->SetFlag(GetEntry(FocusedRow()));
}

// --- Queries and notifications ------------------------------------------------------------

bool CFlagListCtrl::CanGroup() const { return m_flagList && m_flagList->CanChainDimension(); }

// Answers -1 where an entry has no length. For a chain with flags at 100, 250 and 450 the group
// gives 350, the first member 150, the second 200, and the last -1, as no flag follows it.
std::int64_t CFlagListCtrl::GetEntryLength(const doc::FlagListEntry* entry) const {
    if (!entry)
        return -1;
    const doc::FlagKind kind = entry->GetKind();
    if (kind == doc::FlagKind::TimeMeasurement) {
        if (const doc::FlagGroup* group = entry->AsGroup()) {
            const doc::Flag* first = group->GetFirstMember();
            return first ? group->GetLastMember()->GetTime() - first->GetTime() : -1;
        }
        const doc::FlagGroup* group = entry->GetGroup();
        if (!group)
            return -1;
        const doc::FlagGroup::Members& members = group->GetMembers();
        // Several members can rank as equal, so the range is searched for this very flag. The step
        // to the next member is tested against the end of all members, because the follower may
        // lie beyond the equal range. The cast only fits the key type; the flag is not changed.
        auto [it, end] = members.equal_range(const_cast<doc::Flag*>(entry->AsFlag()));
        it = std::find(it, end, entry->AsFlag());
        if (it == end || ++it == members.end())
            return -1;
        return (*it)->GetTime() - entry->GetTime();
    }
    // Here the length is the flag's own difference; a group of these kinds has none.
    if ((kind == doc::FlagKind::BinaryMeasurement || kind == doc::FlagKind::Shading) && !entry->IsGroup())
        return entry->AsFlag()->GetDiff();
    return -1;
}

void CFlagListCtrl::Notify(UINT code) { NotifyParent(*this, code); }

std::int32_t CFlagListCtrl::ChainCount() const { return m_flagList ? m_flagList->GetChainCount() : 0; }

// The caller takes ChainCount before its change and passes it in afterwards. Exactly one of the
// two notifications is sent.
void CFlagListCtrl::NotifyByChainCount(std::int32_t chainsBefore) {
    Notify(ChainCount() != chainsBefore ? FLN_CHAINSCHANGED : FLN_FLAGSCHANGED);
}
