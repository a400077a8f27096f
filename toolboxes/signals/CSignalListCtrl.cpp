// The signal list's rows: building them for a document with its remembered
// tree, expanding and collapsing, checks, renaming, sorting and sizing by
// the header, and the keys, clicks and context menus.
#include "toolboxes/signals/CSignalListCtrl.h"

#include <algorithm>
#include <vector>

#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/TextHelpers.h"
#include "foundation/gui/MenuHelpers.h"
#include "foundation/gui/TextWidths.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "toolboxes/ToolBoxLists.h"
#include "toolboxes/signals/SignalListCtrlContext.h"
#include "views/COrvalenVisWnd.h"

namespace {

// Measured from 2 pixels after the level's indent; HitZone uses it for groups alone.
constexpr int kExpanderHitWidth = 16;  // pixels
constexpr int kCheckHitWidth = 16;
// A group's text starts at 40 after the indent (see TextX), so the editor's edge lies 5 pixels to
// its left.
constexpr int kRenameLeft = 35;     // the editor's left edge after a level's indent
constexpr int kSymbolIndent = 6;    // the symbol text's distance from its column's left edge

// The Signal menu's commands that act on the graph's stacks and offsets.
constexpr UINT kGraphOnlyCommands[] = {ID_ARRANGE_IN_STACK,    ID_ARRANGE_IN_STACK_ALIGNED, ID_REMOVE_FROM_STACK,
                                       ID_SHIFT_B_TO_R,        ID_SHIFT_R_TO_B,             ID_RESET_TIME_OFFSET};

// GetKeyState sets the high bit of its 16-bit result for a pressed key, which makes it negative.
// It tells the state as of the message being handled, not the present moment.
bool Held(int key) { return ::GetKeyState(key) < 0; }

bool AnyModifier() { return Held(VK_MENU) || Held(VK_SHIFT) || Held(VK_CONTROL); }

// The grouping of the trees the documents remember: sources and groups, no
// automatic levels.
const SignalListCtrlSettings& MemorySettings() {
    // Built at the first call and shared by later ones.
    static const SignalListCtrlSettings settings = [] {
        SignalListCtrlSettings s(true, true);
        s.m_autoGroup = false;
        s.m_autoGroupColumn = 0;
        s.m_autoGroupSeparator = L"/";
        return s;
    }();
    return settings;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSignalListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, OnDeleteAllItems)
    ON_NOTIFY(OCN_VALUECHANGED, kEditorId, OnRenameCommitted)
END_MESSAGE_MAP()

// --- Layout ---------------------------------------------------------------------------

int CSignalListCtrl::TextX(int level, bool group, bool checkColumn) {
    // At level 0 with a check column, a group has its expander at 2 to 17, its check at 20 to 35
    // and its text at 60; a signal has its check at 6 to 21 and its text at 26. The numbers must
    // stay in step with HitZone.
    return kLevelIndent * level + (group ? 40 : 6) + (checkColumn ? 20 : 0);
}

// x counts from the row's own left edge, not from the window's, so the caller has to take out
// horizontal scrolling first. Signals have no expander, and their check lies further left than a
// group's.
CSignalListCtrl::Zone CSignalListCtrl::HitZone(int level, bool group, bool checkColumn, int x) {
    const int indent = kLevelIndent * level;
    if (group && x >= indent + 2 && x < indent + 2 + kExpanderHitWidth)
        return Zone::kExpander;
    const int check = indent + (group ? 20 : 6);
    if (checkColumn && x >= check && x < check + kCheckHitWidth)
        return Zone::kCheck;
    return Zone::kNone;
}

// Computed in the pointer's width: the products pass 2^31 beyond 46,340 rows.
UINT_PTR CSignalListCtrl::TooltipId(int row, int column) {
    // A pairing function gives each cell its own number: rows 0, 1 and 2 get 0, 2 and 5 in the
    // first column and 1, 4 and 8 in the second.
    const auto r = static_cast<UINT_PTR>(row);
    return column == 0 ? r + r * (r + 1) / 2 : r + (r + 1) * (r + 2) / 2;
}

// --- Creation -------------------------------------------------------------------------

CSignalListCtrl::~CSignalListCtrl() {
    // The tree is shared and may live on in the document. If it still named this list, SetDocument
    // in another list would refuse to show it, and the pointer would dangle.
    if (m_context)
        m_context->SetShownBy(nullptr);
}

int CSignalListCtrl::OnCreate(LPCREATESTRUCT createStruct) {
    if (CListCtrl::OnCreate(createStruct) == -1)
        return -1;
    ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_OWNERDRAWFIXED);
    SetUpColumns();
    EnableToolTips(TRUE);
    return 0;
}

// Runs for a list attached to an existing window as well, which gets no OnCreate; such a list has
// its columns set up by the first SetDocument.
void CSignalListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    EnableToolTips(TRUE);
}

void CSignalListCtrl::SetUpColumns() {
    // Called from OnCreate and from each SetDocument, so the flag keeps the two columns from being
    // inserted twice.
    if (m_columnsSetUp || !m_hWnd)
        return;
    m_columnsSetUp = true;
    CString headings;
    headings.LoadString(IDS_SIGNAL_LIST_COLUMNS);
    std::vector<CString> fields;
    for (int column = 0; column < 2; ++column)
        InsertColumn(column, SplitString(headings, column, &fields, L',', true), LVCFMT_LEFT, 100);
    AutoSizeColumns();
    // Without full dragging the header shows a line while a divider is dragged and sets the width
    // when it is released.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->ModifyStyle(HDS_FULLDRAG, 0);
    CBitmap images;
    if (m_images.Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, kImageCount, 0) &&
        images.LoadBitmap(IDB_SIGNAL_LIST_IMAGES))
        m_images.Add(&images, kImageKeyColor);
}

BOOL CSignalListCtrl::OnEraseBkgnd(CDC* dc) { return EraseOutsideRows(*this, dc); }

// --- Options and queries ------------------------------------------------------------------

void CSignalListCtrl::SetOptions(int flags) {
    // Eyes are drawn in the check column, so that option turns the column on by itself.
    m_checkColumn = (flags & (kOptionCheckColumn | kOptionEyes)) != 0;
    m_eyes = (flags & kOptionEyes) != 0;
    m_contextMenu = (flags & kOptionContextMenu) != 0;
    m_treeMemory = (flags & kOptionTreeMemory) != 0;
}

void CSignalListCtrl::SetMatchHighlight(bool on) {
    m_matchHighlight = on;
    Invalidate();
}

namespace {

// What AutoSizeColumns keeps of the list's width for its scroll bar: one and a half.
int ScrollBarRoom() { return 3 * ::GetSystemMetrics(SM_CXVSCROLL) / 2; }

}  // namespace

// With a window 325 wide and a scroll bar 17 wide, 3 * 17 / 2 = 25 is kept free and each column
// gets 150.
void CSignalListCtrl::AutoSizeColumns() {
    CRect window;
    GetWindowRect(&window);
    const int width = (window.Width() - ScrollBarRoom()) / 2;
    SetColumnWidth(0, width);
    SetColumnWidth(1, width);
}

// The reverse of AutoSizeColumns: a window of this width gives each column the widest heading plus
// its margins. Without a header the answer is 0.
int CSignalListCtrl::WidthShowingHeadings() const {
    CHeaderCtrl* header = GetHeaderCtrl();
    if (header == nullptr)
        return 0;
    const std::vector<CString> headings = HeadingTexts(*header);
    const auto font = reinterpret_cast<HFONT>(header->SendMessage(WM_GETFONT));
    CClientDC dc(header);
    const int heading =
        WidestTextWidth(dc, font != nullptr ? CFont::FromHandle(font) : GraphEx_GetUIFont(), headings);
    return 2 * (heading + kHeadingMargins) + ScrollBarRoom();
}

// The item data is a bare pointer into m_context's tree, so rows must never outlive the tree they
// were made from. A row out of range, such as the -1 of a failed hit test, gives null.
CSignalListCtrlItem* CSignalListCtrl::GetItemAt(int row) const {
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<CSignalListCtrlItem*>(GetItemData(row));
}

CSignalGroupItem* CSignalListCtrl::GroupAt(int row) const {
    CSignalListCtrlItem* item = GetItemAt(row);
    return item && !item->IsSignal() ? static_cast<CSignalGroupItem*>(item) : nullptr;
}

doc::Signal* CSignalListCtrl::GetSignalAt(int row) const {
    CSignalListCtrlItem* item = GetItemAt(row);
    return item && item->IsSignal() ? static_cast<CSignalItem*>(item)->GetSignal() : nullptr;
}

doc::Signal* CSignalListCtrl::GetFocusedSignal() const { return GetSignalAt(FocusedRow()); }

// Selected groups add nothing, not even the signals below them. The set is ordered by address, not
// by row.
std::set<doc::Signal*> CSignalListCtrl::GetSelectedSignals() const {
    std::set<doc::Signal*> signals;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        if (doc::Signal* signal = GetSignalAt(row))
            signals.insert(signal);
    return signals;
}

// The image is also the row's state: none for a row with nothing to open, else collapsed or
// expanded. Expand and Collapse go by it and not by the item's flag, because a flag may say
// expanded before the rows have been inserted. A failed query gives -1.
int CSignalListCtrl::ImageOf(int row) const {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    return GetItem(&item) ? item.iImage : -1;
}

void CSignalListCtrl::SetImage(int row, int image) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    SetItem(&item);
}

void CSignalListCtrl::Notify(UINT code) { NotifyParent(*this, code); }

// --- Rows -----------------------------------------------------------------------------------

void CSignalListCtrl::SetDocument(COrvalenDoc* document, doc::Signal* selectSignal, int checkBits,
                                  const wchar_t* filter) {
    // The steps depend on their order: end the rename, note the focus, delete the rows, put the
    // old tree's expansion away, release the old tree, find or build the new one, filter it,
    // restore its flags and only then insert rows.
    SetUpColumns();
    // The editor's group belongs to the tree about to go.
    if (m_editor.IsActive())
        m_editor.EndEdit(false);
    m_renamed = nullptr;
    doc::Signal* focusSignal = selectSignal;
    CString focusPath;
    // With no signal asked for, the focus is to stay where it was. A signal is remembered by its
    // pointer but a group by its path, since a rebuilt tree has new group items.
    if (!selectSignal) {
        const int focused = FocusedRow();
        focusSignal = GetSignalAt(focused);
        if (CSignalGroupItem* group = GroupAt(focused))
            focusPath = group->GetPath();
    }
    SetRedraw(FALSE);
    // Rows point into the current tree, so they go before the tree can be released below.
    DeleteAllItems();
    // The tree that carries the expanded flags over into the new one, besides
    // the one the document remembers.
    std::shared_ptr<CSignalListCtrlContext> carried;
    // The shown tree, to be shown again for the same document while current.
    std::shared_ptr<CSignalListCtrlContext> shown = document == m_document ? m_context : nullptr;
    if (m_treeMemory && m_document && m_context) {
        const SignalListCtrlSettings& current = m_context->GetSettings();
        // A tree grouped by sources and groups can be remembered as it is. Other groupings need
        // the detour through a separate tree in the last branch.
        if (current.m_includeSources && current.m_includeGroups) {
            m_document->SetSignalListTree(m_context);
        } else if (document == m_document &&
                   CSignalListCtrlContext::SameGrouping(current, document->GetSignalListSettings())) {
            // Rebuilt for the same document and grouping (the search edit
            // does so at every keystroke): the new tree has the same groups
            // as the current one and takes its flags straight from it; the
            // document's tree is brought up to date when the list leaves it.
            carried = m_context;
        } else {
            std::shared_ptr<CSignalListCtrlContext> memory(CSignalListCtrlContext::BuildGroups(m_document, MemorySettings()));
            // The remembered flags are copied first and those of the tree just shown last, so that
            // the latest state is applied on top.
            memory->CopyExpansion(m_document->GetSignalListTree().get());
            memory->CopyExpansion(m_context.get());
            // Kept for coming back to the document unchanged.
            memory->KeepShownTree(m_context);
            m_document->SetSignalListTree(std::move(memory));
        }
    }
    // This has to happen before the candidates are tried: they are refused while any list is named
    // as showing them, and this list's own tree would be refused as well.
    if (m_context)
        m_context->SetShownBy(nullptr);
    m_context.reset();
    m_document = document;
    if (document) {
        const SignalListCtrlSettings& settings = document->GetSignalListSettings();
        const std::shared_ptr<CSignalListCtrlContext> memory =
            m_treeMemory ? document->GetSignalListTree() : nullptr;
        // A tree that is still what a build would make is shown again: the
        // one shown, else the one the document remembers or the one last
        // shown from it (a document switched to), unless another list shows it.
        for (const std::shared_ptr<CSignalListCtrlContext>& candidate :
             {shown, memory, memory ? memory->GetShownTree() : nullptr}) {
            if (candidate && !candidate->GetShownBy() && candidate->IsCurrent(document, settings)) {
                m_context = candidate;
                break;
            }
        }
        const bool again = m_context != nullptr;
        if (!again) {
            // Else the items of signals unchanged since the last tree of the
            // document are copied from it.
            const CSignalListCtrlContext* previous = shown ? shown.get()
                                                     : memory && memory->GetShownTree() ? memory->GetShownTree().get()
                                                                                         : memory.get();
            m_context.reset(CSignalListCtrlContext::Build(document, settings, previous));
        }
        m_context->SetShownBy(this);
        if (again)
            m_context->ResetSignalItems();
        if (m_checkColumn)
            m_context->RefreshChecks(checkBits);
        // A tree shown again still carries the visibility of its last filter, so it is filtered
        // even when the filter is null. A new tree needs this just for a real filter.
        if (filter || again)
            m_context->GetRoot()->ApplyFilter(filter);
        // The tree shown before keeps its own flags.
        if (m_treeMemory && m_context != shown) {
            if (memory != m_context)
                m_context->CopyExpansion(memory.get());
            // Applied after the remembered flags, because groups opened or closed since the
            // document's tree was last updated are known to this tree alone. The pointer is null
            // unless the list is being rebuilt for the same document and grouping.
            m_context->CopyExpansion(carried.get());
        }
        InsertChildren(*m_context->GetRoot(), 0, nullptr, nullptr);
        ApplyExpansion(*m_context->GetRoot(), 0, selectSignal, focusSignal, focusPath);
    }
    SetRedraw(TRUE);
    Invalidate();
}

// Inserts one level of rows, each group collapsed, and returns their number; ApplyExpansion opens
// the groups whose flag is set. Children that the filter leaves without visible items get no row.
int CSignalListCtrl::InsertChildren(const CSignalGroupItem& group, int first, doc::Signal* selectSignal,
                                    doc::Signal* focusSignal) {
    int inserted = 0, groups = 0;
    for (const auto& child : group.GetChildren()) {
        if (child->GetVisibleCount() <= 0)
            continue;
        const bool isGroup = !child->IsSignal();
        // Groups are put before signals whatever their order in the tree. For the children a
        // (signal), G (group), b (signal): a goes to first, G also to first and pushes a down, b
        // to first + 2, which gives G, a, b.
        const int row = first + (isGroup ? groups : inserted);
        const bool hasChildren = isGroup && !static_cast<CSignalGroupItem&>(*child).GetChildren().empty();
        // No text is stored, since the list is owner-drawn and the item is reached through the
        // parameter.
        InsertItem(LVIF_PARAM | LVIF_IMAGE, row, nullptr, 0, 0, hasChildren ? kImageCollapsed : kImageNone,
                   reinterpret_cast<LPARAM>(child.get()));
        ++inserted;
        groups += isGroup ? 1 : 0;
        if (!isGroup) {
            doc::Signal* signal = static_cast<CSignalItem&>(*child).GetSignal();
            if (signal && signal == selectSignal) {
                SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                EnsureVisible(row, FALSE);
            }
            if (signal && signal == focusSignal) {
                SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
                EnsureVisible(row, FALSE);
            }
        }
    }
    return inserted;
}

// Walks the items in row order rather than the rows, so that the rows of
// signals cost no message: a group's rows are its groups (each followed by
// the rows opened below it), then its signals.
void CSignalListCtrl::ApplyExpansion(const CSignalGroupItem& group, int first, doc::Signal* selectSignal,
                                     doc::Signal* focusSignal, const CString& focusPath) {
    struct Frame {
        const CSignalGroupItem* group;
        std::size_t next;  // index into its children: groups are visited, signals counted
    };
    std::vector<Frame> stack{{&group, 0}};
    int row = first;
    // For the top level G (open, signals x and y), H (closed) and signal z: G is row 0, x and y
    // are inserted at 1 and 2, and G's frame moves row from 1 to 3. H is then found at 3, and z is
    // counted at 4.
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& children = frame.group->GetChildren();
        if (frame.next == children.size()) {
            for (const auto& child : children)  // the signals' rows follow the groups'
                row += child->IsSignal() && child->GetVisibleCount() > 0 ? 1 : 0;
            stack.pop_back();
            continue;
        }
        // The index moves on before a child group is pushed. The push may reallocate the stack,
        // after which the reference to this frame must not be used.
        CSignalListCtrlItem* item = children[frame.next++].get();
        if (item->IsSignal() || item->GetVisibleCount() <= 0)
            continue;
        auto& child = static_cast<CSignalGroupItem&>(*item);
        const int childRow = row++;
        // Reached just for groups that have a row, so a focused group below a closed one does not
        // get the focus back.
        if (!focusPath.IsEmpty() && child.GetPath() == focusPath) {
            SetItemState(childRow, LVIS_FOCUSED, LVIS_FOCUSED);
            EnsureVisible(childRow, FALSE);
        }
        if (child.IsExpanded() && !child.GetChildren().empty()) {
            SetImage(childRow, kImageExpanded);
            InsertChildren(child, childRow + 1, selectSignal, focusSignal);
            stack.push_back(Frame{&child, 0});
        }
    }
}

// Does nothing for signals, for groups without children and for groups already open, as their
// image is not the collapsed one. Groups further down whose flag is still set are opened again
// with it. Callers that open many rows pass false for suspendRedraw.
void CSignalListCtrl::Expand(int row, doc::Signal* selectSignal, doc::Signal* focusSignal, bool suspendRedraw) {
    CSignalGroupItem* group = GroupAt(row);
    if (!group || ImageOf(row) != kImageCollapsed)
        return;
    group->SetExpanded(true);
    if (suspendRedraw)
        SetRedraw(FALSE);
    SetImage(row, kImageExpanded);
    InsertChildren(*group, row + 1, selectSignal, focusSignal);
    ApplyExpansion(*group, row + 1, selectSignal, focusSignal, CString());
    if (suspendRedraw) {
        SetRedraw(TRUE);
        Invalidate();
    }
}

void CSignalListCtrl::Collapse(int row) {
    CSignalGroupItem* group = GroupAt(row);
    if (!group || ImageOf(row) != kImageExpanded)
        return;
    group->SetExpanded(false);
    SetRedraw(FALSE);
    SetImage(row, kImageCollapsed);
    // Rows below the group are those that follow with a deeper level. Each deletion moves the next
    // one up to row + 1, so the index stays the same. The flags of groups among them are kept, and
    // a later Expand brings them back open.
    for (CSignalListCtrlItem* next = GetItemAt(row + 1); next && next->GetLevel() > group->GetLevel();
         next = GetItemAt(row + 1)) {
        // The in-place editor must not stay open over a row that is being deleted.
        if (m_renamed == next)
            m_editor.EndEdit(false);
        DeleteItem(row + 1);
    }
    SetRedraw(TRUE);
    Invalidate(FALSE);
}

// Unlike Collapse, this clears the flag of each group below as well, so opening the branch later
// shows one level. A negative row stands for a group without a row, for which the flags alone are
// changed.
void CSignalListCtrl::CollapseBranch(int row, CSignalGroupItem& group) {
    if (row >= 0)
        Collapse(row);
    group.SetExpanded(false);
    group.ForEachBelow([](CSignalListCtrlItem* item) {
        if (!item->IsSignal())
            static_cast<CSignalGroupItem*>(item)->SetExpanded(false);
    });
}

void CSignalListCtrl::ExpandCollapseAll(bool expand, bool selectedOnly) {
    int selectedLevel = -1;  // the level of the selected group being handled; -1 for none
    // The count is read anew each time round: expanding inserts rows right after this one, so the
    // groups that appear are visited and expanded in turn.
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignalGroupItem* group = GroupAt(row);
        if (!group)
            continue;
        const int level = group->GetLevel();
        // A selected group covers its whole branch. With one selected at level 0, an unselected
        // group at level 1 below it leaves the value at 0 and is handled; the next unselected
        // group at level 0 sets it to -1 and is skipped.
        if (selectedLevel < 0 || level <= selectedLevel)
            selectedLevel = IsSelected(row) ? level : -1;
        if (selectedOnly && selectedLevel < 0)
            continue;
        if (expand)
            Expand(row, nullptr, nullptr, false);
        else
            CollapseBranch(row, *group);
    }
}

// Finds a group just if it has a row, that is if the groups above it are open. Row -1 addresses
// all rows, so the old selection is gone even when the path is not found and -1 is returned.
int CSignalListCtrl::SelectGroupByPath(const CString& path) {
    SetItemState(-1, 0, LVIS_SELECTED);
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignalGroupItem* group = GroupAt(row);
        if (group && group->GetPath() == path) {
            SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnsureVisible(row, FALSE);
            return row;
        }
    }
    return -1;
}

// --- Checks ----------------------------------------------------------------------------------

void CSignalListCtrl::SetCheck(int row, int state) {
    // Sets one row's check and, if that row is part of the selection, gives the selected signals
    // the same state. Selected groups are not set themselves.
    CSignalListCtrlItem* item = GetItemAt(row);
    if (!item)
        return;
    // Mixed is never set as asked but serves as a request to toggle: checked becomes unchecked,
    // while unchecked and mixed become checked.
    if (state == CSignalListCtrlItem::kMixed)
        state = item->GetCheckState() == CSignalListCtrlItem::kChecked ? CSignalListCtrlItem::kUnchecked
                                                                         : CSignalListCtrlItem::kChecked;
    item->SetCheckState(state);
    if (IsSelected(row)) {
        // The state is read back from the item rather than taken from the argument, and anything
        // other than checked is passed to the signals as unchecked.
        const int now = item->GetCheckState();
        for (int other = GetNextItem(-1, LVNI_SELECTED); other >= 0; other = GetNextItem(other, LVNI_SELECTED)) {
            CSignalListCtrlItem* selected = GetItemAt(other);
            if (selected && selected->IsSignal())
                selected->SetCheckState(now == CSignalListCtrlItem::kChecked ? CSignalListCtrlItem::kChecked
                                                                             : CSignalListCtrlItem::kUnchecked);
        }
    }
    // Sent once after all the items have changed, so the parent does not see a half-updated
    // selection.
    Notify(SLN_CHECKSCHANGED);
    Invalidate(FALSE);
}

void CSignalListCtrl::ApplyChecks(int bits) {
    if (m_context)
        m_context->ApplyChecks(bits);
}

// --- Keys and mouse ------------------------------------------------------------------------------

void CSignalListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const int row = FocusedRow();
    if (row >= 0) {
        const bool plain = !AnyModifier();
        // Right opens a closed group and otherwise goes on to the list control, which scrolls with
        // it.
        if (key == VK_RIGHT && plain && ImageOf(row) == kImageCollapsed) {
            Expand(row, nullptr, nullptr, false);
            return;
        }
        // Left closes the group just when the list is scrolled fully to the left; before that the
        // key keeps scrolling.
        if (key == VK_LEFT && plain && ImageOf(row) == kImageExpanded && GetScrollPos(SB_HORZ) == 0) {
            Collapse(row);
            return;
        }
        // Alt is ruled out because AltGr is reported as Ctrl and Alt together. The parent decides
        // what is selected; the list just notifies it.
        if (key == 'A' && Held(VK_CONTROL) && !Held(VK_MENU)) {
            Notify(SLN_SELECTALL);
            return;
        }
        if (key == VK_F2 && plain && (GetStyle() & LVS_EDITLABELS)) {
            BeginRename(row);
            return;
        }
    }
    CListCtrl::OnKeyDown(key, repeat, flags);
}

void CSignalListCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    const int row = FocusedRow();
    // Handled without calling the base class, so the space does not feed the list's search by
    // typed text.
    if (ch == L' ' && !AnyModifier() && m_checkColumn && row >= 0) {
        SetCheck(row, CSignalListCtrlItem::kMixed);
        return;
    }
    CListCtrl::OnChar(ch, repeat, flags);
}

CSignalListCtrl::Zone CSignalListCtrl::ZoneAt(int row, int x) const {
    const CSignalListCtrlItem* item = GetItemAt(row);
    if (!item)
        return Zone::kNone;
    // The row's left edge becomes negative when the list is scrolled: scrolled by 30, a click at x
    // 5 is 35 pixels into the row.
    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    const Zone zone = HitZone(item->GetLevel(), !item->IsSignal(), m_checkColumn, x - bounds.left);
    // A group without children has no expander to hit, so its click selects the row as usual.
    return zone == Zone::kExpander && ImageOf(row) == kImageNone ? Zone::kNone : zone;
}

void CSignalListCtrl::ClickZone(int row, Zone zone) {
    if (zone == Zone::kCheck)
        SetCheck(row, CSignalListCtrlItem::kMixed);
    else if (ImageOf(row) == kImageCollapsed)
        Expand(row, nullptr, nullptr, false);
    else
        Collapse(row);
}

void CSignalListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    const int row = HitTest(point);
    // A click on a check or expander never reaches the base class, so it leaves the selection and
    // the focus as they are. That is what lets one check click apply to a whole selection.
    if (const Zone zone = ZoneAt(row, point.x); zone != Zone::kNone) {
        ClickZone(row, zone);
        return;
    }
    CListCtrl::OnLButtonDown(flags, point);
}

void CSignalListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    const int row = HitTest(point);
    const Zone zone = ZoneAt(row, point.x);
    // The second of two quick clicks arrives as a double click, so it has to toggle the check as
    // well or it would be lost.
    if (zone == Zone::kCheck) {
        SetCheck(row, CSignalListCtrlItem::kMixed);
        return;
    }
    // A double click anywhere else on a group opens or closes it. For a group without children
    // ClickZone ends in Collapse, which does nothing.
    if (GroupAt(row))
        ClickZone(row, Zone::kExpander);
    CListCtrl::OnLButtonDblClk(flags, point);
}

void CSignalListCtrl::OnRButtonDown(UINT flags, CPoint point) {
    const int row = HitTest(point);
    if (row < 0)
        return;
    // A right click inside a multiple selection keeps it, so the menu's command applies to all of
    // it; a click outside it starts a new one.
    if (!IsSelected(row))
        SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CListCtrl::OnRButtonDown(flags, point);
}

void CSignalListCtrl::OnContextMenu(CWnd*, CPoint screen) {
    if (!m_contextMenu)
        return;
    if (const std::optional<CPoint> client = ContextMenuPoint(*this, screen, FocusedRow()))
        ShowContextMenu(*client);
}

void CSignalListCtrl::ShowContextMenu(CPoint client) {
    const int row = HitTest(client);
    CSignalListCtrlItem* item = GetItemAt(row);
    CWnd* mainWindow = AfxGetMainWnd();
    if (!item || !mainWindow)
        return;
    CPoint screen = client;
    ClientToScreen(&screen);
    if (item->IsSignal()) {
        mainWindow->UpdateDialogControls(mainWindow, TRUE);
        std::unique_ptr<CMenu> menu = COrvalenVisWnd::CopySignalMenu();
        if (!menu)
            return;
        // The commands are deleted from this popup's own copy, which is destroyed after use, so
        // other users of the signal menu keep them.
        for (UINT command : kGraphOnlyCommands)
            menu->DeleteMenu(command, MF_BYCOMMAND);
        // Deleting commands can leave separators side by side or at an end of the menu.
        RemoveRedundantSeparators(menu->GetSafeHmenu());
        // The main window owns the popup, so the chosen command is sent there and not to this
        // list.
        menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, mainWindow);
        menu->DestroyMenu();
        return;
    }
    CMenu menu;
    if (menu.LoadMenu(IDR_SIGNAL_GROUP_POPUP))
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, mainWindow);
}

// --- Renaming -----------------------------------------------------------------------------------------

void CSignalListCtrl::BeginRename(int row) {
    CSignalGroupItem* group = GroupAt(row);
    // Automatic groups and source groups have no name of their own to edit.
    if (!group || group->IsAutomatic() || group->GetSource())
        return;
    m_renamed = group;
    // Scrolled into view before its rectangle is read, because scrolling moves the row.
    EnsureVisible(row, FALSE);
    CRect rect;
    GetItemRect(row, &rect, LVIR_BOUNDS);
    rect.top -= 1;
    // The check column shifts the editor by the same 20 pixels as the text in TextX: at level 0
    // the editor starts at 55 and the text at 60.
    rect.left += kLevelIndent * group->GetLevel() + kRenameLeft + (m_checkColumn ? 20 : 0);
    if (m_editor.IsActive())
        m_editor.EndEdit(false);
    m_editor.Create(rect, this, kEditorId, group->GetName(), true, true, true, 0);
    m_editor.SetEditFont(ListFont(), true);
}

// The rows' items belong to the context, so no row needs a word of its own
// when all go: one notification instead of one per row (tens of thousands at
// every keystroke in the search edit).
void CSignalListCtrl::OnDeleteAllItems(NMHDR*, LRESULT* result) { *result = TRUE; }

void CSignalListCtrl::OnBeginLabelEdit(NMHDR* header, LRESULT* result) {
    BeginRename(reinterpret_cast<NMLVDISPINFOW*>(header)->item.iItem);
    *result = TRUE;  // no editor of the list's own
}

// A name holding TAB or BEL is refused like an empty one: it would add
// levels or make the group automatic, and rewrite the signals' group texts
// with it.
void CSignalListCtrl::OnRenameCommitted(NMHDR*, LRESULT* result) {
    *result = 0;
    // Cleared on every way out, refused names included, and before the message box below can run
    // its own message loop.
    CSignalGroupItem* group = std::exchange(m_renamed, nullptr);
    const CString& text = CInPlaceEditor::GetLastEditText();
    if (!group || !m_context || text.IsEmpty() || text.FindOneOf(L"\t\a") >= 0)
        return;
    const CString oldPath = group->GetPath();
    // Replaces the last level of the path. With "Engine", TAB, "Cylinder" and the new text
    // "Piston", the TAB is at 6, so the first 7 characters are kept and "Engine", TAB, "Piston"
    // results. For a path without a TAB, ReverseFind gives -1, nothing is kept and the text is the
    // whole path.
    const CString newPath = oldPath.Left(oldPath.ReverseFind(L'\t') + 1) + text;
    if (!m_context->RenameGroup(oldPath, newPath)) {
        CString message;
        message.LoadString(IDS_SIGNAL_GROUP_EXISTS);
        MessageBox(message, nullptr, MB_OK | MB_ICONWARNING);
    }
    Invalidate();
}

// --- Header ----------------------------------------------------------------------------------------------

BOOL CSignalListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
    CHeaderCtrl* own = GetHeaderCtrl();
    // The sender is compared before iItem is read, as that field exists just in the header's own
    // notifications.
    if (header && own && header->hdr.hwndFrom == own->m_hWnd && header->iItem >= 0 && header->iItem < 2) {
        switch (header->hdr.code) {
        case HDN_ITEMCLICKA:
        case HDN_ITEMCLICKW:
            SortByColumn(header->iItem);
            *result = 0;
            return TRUE;
        case HDN_DIVIDERDBLCLICKA:
        case HDN_DIVIDERDBLCLICKW:
            m_columnsSizedByUser = true;
            FitColumn(header->iItem);
            *result = 0;
            return TRUE;
        // Noted and then passed on to the base class, unlike the cases above, which end here.
        case HDN_ENDTRACKA:
        case HDN_ENDTRACKW:
            m_columnsSizedByUser = true;
            break;
        default:
            break;
        }
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

// Sorts the children of each open group; closed ones keep their order. Closing and opening a group
// again rebuilds its rows from the sorted children, and open groups inside it come up later in the
// loop to be sorted in turn.
void CSignalListCtrl::SortByColumn(int column) {
    // Closing a group deletes its rows, so the focused signal and whether it was selected are
    // noted first and handed to Expand.
    const int focused = FocusedRow();
    doc::Signal* focusSignal = GetSignalAt(focused);
    doc::Signal* selectSignal = focused >= 0 && IsSelected(focused) ? focusSignal : nullptr;
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignalGroupItem* group = GroupAt(row);
        if (!group || ImageOf(row) != kImageExpanded)
            continue;
        group->SortChildren(column == 1);
        // A build would give the document's order again.
        m_context->ForgetSignals();
        Collapse(row);
        Expand(row, selectSignal, focusSignal, false);
    }
}

// Source groups are not measured, and groups count just for the first column.
void CSignalListCtrl::FitColumn(int column) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(ListFont());
    const int firstWidth = GetColumnWidth(0);
    int widest = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        const CSignalListCtrlItem* item = GetItemAt(row);
        if (!item)
            continue;
        const int textX = TextX(item->GetLevel(), !item->IsSignal(), m_checkColumn);
        int width = 0;
        if (item->IsSignal()) {
            const doc::Signal* signal = static_cast<const CSignalItem*>(item)->GetSignal();
            // A symbol starts 6 pixels into the second column, or after a deep indent if that
            // reaches further. With a first column of 100, text at 26 and a symbol 50 wide, the
            // width is 106 + 50 - 100 = 56. With a first column of 40 and text at 90 it is 90 + 50
            // - 40 = 100.
            width = column == 0 ? textX + dc.GetTextExtent(CString(signal->GetName().c_str())).cx
                                : std::max(textX, firstWidth + kSymbolIndent) +
                                      dc.GetTextExtent(CString(signal->GetSymbol().c_str())).cx - firstWidth;
        } else if (const auto* group = static_cast<const CSignalGroupItem*>(item); column == 0 && !group->GetSource()) {
            width = textX + dc.GetTextExtent(group->GetDisplayName()).cx;
        }
        widest = std::max(widest, width);
    }
    dc.SelectObject(old);
    SetColumnWidth(column, widest);
}
