/*
 * Puts a filter field, a signal list and a row of buttons into a docking box and keeps them in
 * step with the active document. UpdateList binds the list to that document and stores it in
 * m_document; a null m_document means that the box is empty. The selection travels both ways while
 * IsSynchronized() holds: CopyDocumentSelection brings it from the document to the rows, and
 * SyncDocumentSelection takes it back. m_selectionBusy keeps the box's own row changes from being
 * handled as the user's and joins a burst of changes into one posted message.
 */
#include "toolboxes/signals/CSignalToolBox.h"

#include <algorithm>

#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/ButtonToolTips.h"
#include "toolboxes/DisabledButtonImages.h"
#include "toolboxes/signals/SignalListCtrlContext.h"
#include "views/COrvalenView.h"

// The range entries send each id between their two ends to one handler, so those ids must stay
// consecutive and an unrelated id must not land among them. The menu commands and the buttons for
// expanding and collapsing share OnExpandCollapse.
BEGIN_MESSAGE_MAP(CSignalToolBox, CToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(CSignalToolBox::kSelectionChanged, OnSelectionChanged)
    ON_COMMAND(ID_SELECT_ALL_SIGNALS, OnSelectAll)
    ON_COMMAND(ID_INVERT_SIGNAL_SELECTION, OnInvertSelection)
    ON_COMMAND_RANGE(ID_SELECT_SAME_DATA_TYPE, ID_SELECT_SAME_TIME_OFFSET, OnSelectSame)
    ON_COMMAND(ID_SHOW_SIGNALS, OnShowHideShow)
    ON_COMMAND(ID_HIDE_SIGNALS, OnShowHideHide)
    ON_COMMAND(ID_SIGNAL_PROPERTIES, OnProperties)
    ON_COMMAND_RANGE(ID_SIGNAL_EXPAND_ALL, ID_SIGNAL_COLLAPSE_ALL, OnExpandCollapse)
    ON_COMMAND_RANGE(CSignalToolBox::kExpandAllButtonId, CSignalToolBox::kCollapseAllButtonId, OnExpandCollapse)
    ON_COMMAND_RANGE(CSignalToolBox::kSourcesButtonId, CSignalToolBox::kGroupsButtonId, OnToggleSetting)
    ON_COMMAND(CSignalToolBox::kAutoGroupButtonId, OnToggleAutoGroup)
    ON_COMMAND(CSignalToolBox::kAutoSettingsButtonId, OnAutoSettingsMenu)
    ON_COMMAND(CSignalToolBox::kGroupButtonId, OnGroupSignals)
    ON_COMMAND(CSignalToolBox::kUngroupButtonId, OnUngroup)
    ON_COMMAND(CSignalToolBox::kSyncButtonId, OnToggleSync)
    ON_COMMAND_RANGE(ID_AUTO_GROUP_SEPARATOR_DOT, ID_AUTO_GROUP_BY_SYMBOL, OnAutoGroupSetting)
    ON_UPDATE_COMMAND_UI(ID_SELECT_ALL_SIGNALS, OnUpdateHasSignals)
    ON_UPDATE_COMMAND_UI(ID_INVERT_SIGNAL_SELECTION, OnUpdateHasSignals)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_SAME_DATA_TYPE, ID_SELECT_SAME_TIME_OFFSET, OnUpdateSelectSame)
    ON_UPDATE_COMMAND_UI(ID_SHOW_SIGNALS, OnUpdateShowHide)
    ON_UPDATE_COMMAND_UI(ID_HIDE_SIGNALS, OnUpdateShowHide)
    ON_UPDATE_COMMAND_UI(ID_SIGNAL_PROPERTIES, OnUpdateProperties)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SIGNAL_EXPAND_ALL, ID_SIGNAL_COLLAPSE_ALL, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI_RANGE(ID_AUTO_GROUP_SEPARATOR_DOT, ID_AUTO_GROUP_BY_SYMBOL, OnUpdateAutoGroupSetting)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_IN_STACK, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_IN_STACK_ALIGNED, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_REMOVE_FROM_STACK, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_SHIFT_R_TO_B, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(ID_SHIFT_B_TO_R, OnUpdateNever)
END_MESSAGE_MAP()

namespace {

constexpr int kImageSize = 16;

// The buttons in creation order: image, tooltip, shown.
struct ButtonSpec {
    UINT id;
    int image;
    UINT tip;
    bool shown;
};
// The buttons not shown are still created and get images, tooltips and states, but Layout gives
// them no place.
constexpr ButtonSpec kButtonSpecs[] = {
    {CSignalToolBox::kSourcesButtonId, 0, IDS_SIGNALS_BOX_SOURCES, true},
    {CSignalToolBox::kGroupsButtonId, 1, IDS_SIGNALS_BOX_GROUPS, true},
    {CSignalToolBox::kExpandAllButtonId, 4, IDS_SIGNALS_BOX_EXPAND_ALL, true},
    {CSignalToolBox::kCollapseAllButtonId, 5, IDS_SIGNALS_BOX_COLLAPSE_ALL, true},
    {CSignalToolBox::kSyncButtonId, 8, IDS_VIDEO_SYNC_TIP, true},  // shared with the Video box
    {CSignalToolBox::kAutoGroupButtonId, 2, IDS_SIGNALS_BOX_AUTO_GROUP, false},
    {CSignalToolBox::kAutoSettingsButtonId, 3, IDS_SIGNALS_BOX_AUTO_SETTINGS, false},
    {CSignalToolBox::kGroupButtonId, 6, IDS_SIGNALS_BOX_GROUP, false},
    {CSignalToolBox::kUngroupButtonId, 7, IDS_SIGNALS_BOX_UNGROUP, false},
};
constexpr int kImageCount = 9;

// Null when there is no such box or it doesn't offer the interface; callers test for that.
IPropertyToolBox* PropertiesBox() { return dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox)); }

}  // namespace

CSignalToolBox::CSignalToolBox() {
    m_minHorzSize = CSize(120, 160);
    m_minVertSize = CSize(120, 140);
    m_minFloatSize = CSize(120, 140);
}

CSignalToolBox::~CSignalToolBox() = default;

COrvalenDoc* CSignalToolBox::GetActiveDocument() const { return GetActiveOrvalenDoc(); }

bool CSignalToolBox::HasActiveChildFrame() const { return GetActiveDocumentWindow() != nullptr; }

// --- Creation and layout ---------------------------------------------------------

bool CSignalToolBox::MakeImageLists() {
    if (!m_images.Create(IDB_SIGNALS_BOX_BUTTONS, kImageSize, 0, kImageKeyColor))
        return false;
    return MakeDisabledButtonImages(m_disabledImages, IDB_SIGNALS_BOX_BUTTONS, kImageSize, kImageCount, ILC_COLOR32,
                                    kImageKeyColor);
}

bool CSignalToolBox::MakeButtons() {
    for (const ButtonSpec& spec : kButtonSpecs) {
        CImageButton& button = GetButton(spec.id);
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_FLAT | (spec.shown ? WS_VISIBLE : 0);
        if (!button.Create(L"", style, CRect(0, 0, 0, 0), this, spec.id))
            return false;
        button.SetImage(&m_images, spec.image, &m_disabledImages);
    }
    GetButton(kSyncButtonId).SetChecked(true);
    return true;
}

// Returning -1 makes Windows destroy the box. The order counts: the buttons use the image lists,
// UpdateButtons does nothing before the list exists, and the tooltips are attached to windows
// already created.
int CSignalToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    if (!MakeImageLists())
        return -1;
    if (!m_search.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | ES_AUTOHSCROLL, CRect(0, 0, 0, 0),
                           this, kSearchEditId))
        return -1;
    m_search.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle()), FALSE);
    if (!m_list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_EDITLABELS,
                         CRect(0, 0, 0, 0), this, kListId))
        return -1;
    m_list.SetOptions(CSignalListCtrl::kOptionCheckColumn);
    if (!MakeButtons())
        return -1;
    UpdateButtons();
    if (!m_toolTips.Create(this))
        return -1;
    for (const ButtonSpec& spec : kButtonSpecs)
        if (!m_toolTips.AddTool(&GetButton(spec.id), LoadText(spec.tip)))
            return -1;
    if (!m_toolTips.AddTool(&m_search, LoadText(IDS_SIGNALS_BOX_FILTER)))
        return -1;
    m_toolTips.Activate(TRUE);
    return 0;
}

void CSignalToolBox::OnSize(UINT nType, int cx, int cy) {
    CToolBox::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the window is still being created, before the list exists.
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
}

namespace {

// The buttons' size and the filter's height: the interface font's height + 4, at least 22.
int ButtonSize() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return std::max(22, static_cast<int>(metrics.tmHeight) + 4);
}

// The synchronisation button's least left edge for buttons h pixels wide:
// apart from the four at the left by the room of one more.
int SyncButtonLeastLeft(int h) { return 5 * h + 16; }

}  // namespace

CSize CSignalToolBox::ContentSize(UINT dockBarId) const {
    const CSize least = CToolBox::ContentSize(dockBarId);
    if (m_list.GetSafeHwnd() == nullptr)
        return least;
    // The four buttons at the left and the synchronisation button apart from them (Layout).
    const int h = ButtonSize();
    // Wide enough for the button row and for the column headings; 22-pixel buttons need 126 + 22 =
    // 148. The height stays the base class's.
    const int width = std::max(SyncButtonLeastLeft(h) + h, m_list.WidthShowingHeadings());
    const CSize content = WindowSizeFor(CSize(width, 0), dockBarId);
    return CSize(std::max(least.cx, content.cx), least.cy);
}

// Example with 22-pixel buttons in a client area of 200 by 300: the left buttons stand at 0, 26,
// 52 and 74, the synchronisation button at 178, the filter at y 26, and the list at y 52 with a
// height of 248.
void CSignalToolBox::Layout(int width, int height) {
    const int h = ButtonSize();
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    GetButton(kSourcesButtonId).SetWindowPos(nullptr, 0, 2, h, h, kFlags);
    GetButton(kGroupsButtonId).SetWindowPos(nullptr, h + 4, 2, h, h, kFlags);
    GetButton(kExpandAllButtonId).SetWindowPos(nullptr, 2 * h + 8, 2, h, h, kFlags);
    GetButton(kCollapseAllButtonId).SetWindowPos(nullptr, 3 * h + 8, 2, h, h, kFlags);
    GetButton(kSyncButtonId).SetWindowPos(nullptr, std::max(SyncButtonLeastLeft(h), width - h), 2, h, h, kFlags);
    m_search.SetWindowPos(nullptr, 0, h + 4, width, h, kFlags);
    m_list.SetWindowPos(nullptr, 0, 2 * h + 8, width, std::max(0, height - 2 * h - 8), kFlags);
    // At such widths the windows are placed, but the options and the column widths wait for a
    // usable layout.
    if (width < 1 || width > 29999 || IsMinimized())
        return;
    if (m_firstLayout) {
        m_list.SetOptions(CSignalListCtrl::kOptionEyes | CSignalListCtrl::kOptionContextMenu |
                          CSignalListCtrl::kOptionTreeMemory);
        m_firstLayout = false;
    }
    // The two columns share the list's width, so the symbols show beside the
    // names, until the user sizes a column. Not only at the first layout:
    // the box is laid out at passing widths (the frame's whole width before
    // it is docked) before it gets its own.
    if (!m_list.ColumnsSizedByUser())
        m_list.AutoSizeColumns();
}

// --- Rows and signals ------------------------------------------------------------

int CSignalToolBox::RowOfSignal(const doc::Signal* signal) const {
    // A null signal must stop here, because the search would otherwise match the first row that
    // has no signal, such as a group's.
    if (signal == nullptr || m_list.GetSafeHwnd() == nullptr)
        return -1;
    const int rows = m_list.GetItemCount();
    for (int row = 0; row < rows; ++row)
        if (m_list.GetSignalAt(row) == signal)
            return row;
    return -1;
}

// Row numbers and document indexes differ, as groups take rows and a signal may have no row, so
// the signal is looked up by its pointer. The result is -1 for a row without a signal or a signal
// that isn't in the document.
int CSignalToolBox::DocumentIndexOfRow(int row) const {
    doc::Signal* signal = m_list.GetSignalAt(row);
    if (signal == nullptr || m_document == nullptr)
        return -1;
    const auto& signals = m_document->GetSignals();
    const auto it = std::find(signals.begin(), signals.end(), signal);
    return it != signals.end() ? static_cast<int>(it - signals.begin()) : -1;
}

// Gives the one group that holds the whole selection, or null for an empty selection or differing
// groups. UpdateButtons enables the Group button by it.
CSignalGroupItem* CSignalToolBox::GetCommonParentGroup() const {
    CSignalGroupItem* common = nullptr;
    bool any = false;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        CSignalListCtrlItem* item = m_list.GetItemAt(row);
        if (item == nullptr)
            continue;
        CSignalGroupItem* group = item->GetParent();
        // Automatic groups are passed over: the walk goes up to the nearest other group or stops
        // at the root. Two signals in different automatic groups directly below one source's group
        // thus share that group.
        while (group != nullptr && group->IsAutomatic() && group->GetParent() != nullptr)
            group = group->GetParent();
        if (any && group != common)
            return nullptr;
        common = group;
        any = true;
    }
    return common;
}

// --- Rebuilding and following the document ----------------------------------------

void CSignalToolBox::UpdateOnShow() { UpdateList(false, true, false); }

// clear empties the box; so do a hidden box and the lack of an active document. setFilterText
// writes the document's filter into the field, and is off when the call comes from the field
// itself. keepSelection restores the rows' own selection after the rebuild; without it the
// document's selection is copied if synchronised.
void CSignalToolBox::UpdateList(bool clear, bool setFilterText, bool keepSelection) {
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    COrvalenDoc* document = GetActiveDocument();
    if (!IsWindowVisible() || !HasActiveChildFrame() || clear || document == nullptr) {
        // Must come before the field is emptied: SetWindowText makes the edit send EN_CHANGE, and
        // OnSearchChanged would otherwise store the empty text as the document's filter.
        m_document = nullptr;
        m_list.SetDocument(nullptr, nullptr, 0, nullptr);
        m_search.SetWindowText(L"");
        m_search.EnableWindow(FALSE);
        ClearPropertiesIfOurs();
        UpdateButtons();
        return;
    }
    // What keepSelection restores, by signal: rows change with the rebuild.
    doc::Signal* keptCurrent = nullptr;
    std::set<doc::Signal*> keptSelection;
    doc::Signal* keptMarkSignal = nullptr;
    const bool keep = keepSelection && m_document != nullptr;
    if (keep) {
        keptCurrent = m_document->GetCurrentSignal();
        keptSelection = m_list.GetSelectedSignals();
        keptMarkSignal = m_list.GetSignalAt(m_list.GetSelectionMark());
    }
    m_document = document;
    const std::wstring filter = document->GetSignalFilterText();
    m_list.SetDocument(document, nullptr, 2, filter.c_str());
    if (setFilterText) {
        m_search.EnableWindow(TRUE);
        // EN_CHANGE re-enters UpdateList through OnSearchChanged, with setFilterText off, so it
        // goes no deeper. m_document is already the new document by then, and the kept selection
        // is restored afterwards.
        m_search.SetWindowText(filter.c_str());
    }
    // Matches are marked while the filter field has the focus; OnCommand switches the marking off
    // when the focus leaves.
    m_list.SetMatchHighlight(::GetFocus() == m_search.GetSafeHwnd());
    if (keep) {
        // The list sends LVN_ITEMCHANGED during SetItemState itself, so raising the flag around
        // the loop is enough to keep OnNotify from posting kSelectionChanged.
        m_selectionBusy = true;
        const int rows = m_list.GetItemCount();
        for (int row = 0; row < rows; ++row) {
            doc::Signal* signal = m_list.GetSignalAt(row);
            UINT state = 0;
            if (signal != nullptr && keptSelection.count(signal) != 0)
                state |= LVIS_SELECTED;
            if (signal != nullptr && signal == keptCurrent)
                state |= LVIS_FOCUSED;
            m_list.SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
        }
        m_list.SetSelectionMark(RowOfSignal(keptMarkSignal));
        m_selectionBusy = false;
    } else if (IsSynchronized()) {
        CopyDocumentSelection(document);
    }
    UpdateButtons();
}

// Sets both states on each row, so rows without a signal end up neither selected nor focused.
void CSignalToolBox::CopyDocumentSelection(COrvalenDoc* document) {
    m_selectionBusy = true;
    doc::Signal* current = document->GetCurrentSignal();
    const int rows = m_list.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        doc::Signal* signal = m_list.GetSignalAt(row);
        UINT state = 0;
        if (signal != nullptr && signal->IsSelected())
            state |= LVIS_SELECTED;
        if (signal != nullptr && signal == current)
            state |= LVIS_FOCUSED;
        m_list.SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The anchor is a document index: the row of the signal there, -1 when
    // that signal has no row.
    const int anchor = document->GetAnchorIndex();
    const auto& signals = document->GetSignals();
    const doc::Signal* anchorSignal =
        anchor >= 0 && anchor < static_cast<int>(signals.size()) ? signals[static_cast<size_t>(anchor)] : nullptr;
    m_list.SetSelectionMark(RowOfSignal(anchorSignal));
    m_selectionBusy = false;
}

void CSignalToolBox::UpdateSelection(COrvalenDoc* document) {
    if (document == nullptr || document != m_document || !IsSynchronized() || m_list.GetSafeHwnd() == nullptr)
        return;
    CopyDocumentSelection(document);
    UpdateButtons();
}

// Selects the signal alone among the signal rows, opening the groups that hide it. It works in two
// passes: the item tree gives the path of groups, as the contents of a closed group have no rows;
// then the rows are walked and the groups opened on the way. With the busy flag up, the change
// isn't passed on to the document.
void CSignalToolBox::SelectSignal(doc::Signal* signal) {
    if (signal == nullptr || m_list.GetSafeHwnd() == nullptr || m_list.GetContext() == nullptr)
        return;
    // The signal's groups from the top down (the root left out).
    std::vector<const CSignalGroupItem*> ancestors;
    m_list.GetContext()->GetRoot()->ForEachBelow([&](CSignalListCtrlItem* item) {
        // The callback has no way to end the walk, so a filled path marks the signal as found.
        // That is why a signal at the top level, with no groups to list, gets a null entry, which
        // is removed after the walk.
        if (!ancestors.empty() || !item->IsSignal() || static_cast<CSignalItem*>(item)->GetSignal() != signal)
            return;
        for (const CSignalGroupItem* group = item->GetParent(); group != nullptr && group->GetParent() != nullptr;
             group = group->GetParent())
            ancestors.insert(ancestors.begin(), group);
        if (ancestors.empty())
            ancestors.push_back(nullptr);  // found at the top level
    });
    if (!ancestors.empty() && ancestors.front() == nullptr)
        ancestors.clear();
    m_selectionBusy = true;
    size_t next = 0;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {  // rows appear as groups open
        CSignalListCtrlItem* item = m_list.GetItemAt(row);
        if (item == nullptr)
            continue;
        if (!item->IsSignal()) {
            // A group's row comes before the rows inside it, so comparing with the next group on
            // the path is enough.
            if (next < ancestors.size() && item == ancestors[next]) {
                m_list.Expand(row, signal, nullptr, false);
                ++next;
            }
            continue;
        }
        if (static_cast<CSignalItem*>(item)->GetSignal() == signal) {
            m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_list.EnsureVisible(row, FALSE);
        } else {
            m_list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    m_selectionBusy = false;
    UpdateButtons();
}

void CSignalToolBox::SyncDocumentSelection() {
    if (m_document == nullptr || !IsSynchronized())
        return;
    COrvalenDoc* document = m_document;
    // Read before Select drops the current signal, for the comparison below.
    const doc::Signal* currentBefore = document->GetCurrentSignal();
    document->Select(doc::Document::kSelectNoneAndNoCurrent, -1);
    // Signals that aren't visible can be selected in the list but stay unselected in the document.
    for (doc::Signal* signal : m_list.GetSelectedSignals())
        if (signal->IsVisible())
            signal->SetSelected(true);
    const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
    // A focused group row has no signal, so the current signal and the anchor aren't set.
    if (m_list.GetSignalAt(focused) != nullptr) {
        document->SetCurrentIndex(DocumentIndexOfRow(focused));
        document->SetAnchorIndex(DocumentIndexOfRow(m_list.GetSelectionMark()));
    }
    document->UpdateAllViews(nullptr, kHintCurrentSignal);
    // The Measure box measures the current signal: it follows a new one at
    // once, as it does for a pick in the graph.
    if (document->GetCurrentSignal() != currentBefore)
        NotifyToolBoxes(kMeasureToolBox, this, false);
    if (auto* video = dynamic_cast<IVideoToolBox*>(GetToolBox(kVideoToolBox)))
        video->SelectCurrentSignal(document);
}

// always hands the selection over whoever owns the properties box; without it the selection goes
// there just when this box is already the owner.
void CSignalToolBox::PassSelectionToProperties(bool always) {
    IPropertyToolBox* properties = PropertiesBox();
    if (properties == nullptr || (!always && properties->GetSelectionOwner() != this))
        return;
    IPropertyToolBox::Selection selection = m_list.GetSelectedSignals();
    properties->SetSelection(this, selection);
}

void CSignalToolBox::ClearPropertiesIfOurs() {
    IPropertyToolBox* properties = PropertiesBox();
    if (properties == nullptr || properties->GetSelectionOwner() != this)
        return;
    IPropertyToolBox::Selection none;
    properties->SetSelection(nullptr, none);
}

// Runs from the posted message, after the list has finished its changes, so a click that changes
// many rows is handled once. The properties box, if it shows this box's selection, gets the new
// one before the document's views update.
LRESULT CSignalToolBox::OnSelectionChanged(WPARAM, LPARAM) {
    UpdateButtons();
    IPropertyToolBox* properties = PropertiesBox();
    if (properties != nullptr && properties->GetSelectionOwner() == this) {
        PassSelectionToProperties(false);
        SyncDocumentSelection();
    } else {
        SyncDocumentSelection();
    }
    // Lowered last, so row changes made during the handling don't post the message again.
    m_selectionBusy = false;
    return 0;
}

// Gaining the focus claims the properties box for this list's selection, whoever owned it before;
// the list then takes the keyboard.
void CSignalToolBox::OnSetFocus(CWnd* pOldWnd) {
    CToolBox::OnSetFocus(pOldWnd);
    if (IsMinimized() || m_list.GetSafeHwnd() == nullptr)
        return;
    if (PropertiesBox() != nullptr) {
        PassSelectionToProperties(true);
        SyncDocumentSelection();
    }
    m_list.SetFocus();
}

// --- Buttons ---------------------------------------------------------------------

void CSignalToolBox::UpdateButtons() {
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    const bool document = m_document != nullptr;
    const SignalListCtrlSettings* settings = document ? &m_document->GetSignalListSettings() : nullptr;
    bool hasRowsAndLevels = false, explicitGroupSelected = false;
    if (document) {
        hasRowsAndLevels = m_list.GetItemCount() > 0 && (settings->m_includeSources || settings->m_includeGroups);
        for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_list.GetNextItem(row, LVNI_SELECTED)) {
            CSignalListCtrlItem* item = m_list.GetItemAt(row);
            if (item != nullptr && !item->IsSignal()) {
                auto* group = static_cast<CSignalGroupItem*>(item);
                // One selected group that is neither automatic nor a source's is enough to enable
                // the Ungroup button.
                if (!group->IsAutomatic() && group->GetSource() == nullptr)
                    explicitGroupSelected = true;
            }
        }
    }
    struct State {
        UINT id;
        bool enabled;
        bool pushed;
    };
    // settings is null without a document, so each use tests document first. The synchronisation
    // button isn't listed and keeps its state.
    const State states[] = {
        {kSourcesButtonId, document, document && settings->m_includeSources},
        {kGroupsButtonId, document, document && settings->m_includeGroups},
        {kAutoGroupButtonId, document, document && settings->m_autoGroup},
        {kAutoSettingsButtonId, document, false},
        {kExpandAllButtonId, hasRowsAndLevels, false},
        {kCollapseAllButtonId, hasRowsAndLevels, false},
        {kGroupButtonId, document && GetCommonParentGroup() != nullptr, false},
        {kUngroupButtonId, explicitGroupSelected, false},
    };
    for (const State& state : states) {
        CImageButton& button = GetButton(state.id);
        button.EnableWindow(state.enabled ? TRUE : FALSE);
        if (state.id == kSourcesButtonId || state.id == kGroupsButtonId || state.id == kAutoGroupButtonId)
            button.SetChecked(state.pushed);
        button.Invalidate();
    }
}

// --- Notifications and commands ----------------------------------------------------

BOOL CSignalToolBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->idFrom != kListId)
        return CToolBox::OnNotify(wParam, lParam, pResult);
    // A single click can change several rows, each with its own notification. The first raises the
    // flag and posts the message; the rest find the flag raised. The notification still goes on to
    // the base class.
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((change->uChanged & LVIF_STATE) != 0 && !m_selectionBusy) {
            m_selectionBusy = true;
            PostMessage(kSelectionChanged);
        }
        return CToolBox::OnNotify(wParam, lParam, pResult);
    }
    if (!HasActiveChildFrame() || GetActiveDocument() == nullptr || m_document == nullptr)
        return CToolBox::OnNotify(wParam, lParam, pResult);
    switch (header->code) {
    case SLN_CHECKSCHANGED: {
        COrvalenDoc* document = m_document;
        // ApplyChecks goes first, since SyncDocumentSelection tests each signal's visibility.
        m_list.ApplyChecks(2);
        SyncDocumentSelection();
        document->ClearLastBackgroundFlag();
        document->UpdateAllViews(nullptr, kHintVisibility);
        NotifyToolBoxes(kMeasureToolBox, nullptr, false);
        NotifyToolBoxes(kVideoToolBox, nullptr, false);
        *pResult = 0;
        return TRUE;
    }
    case SLN_SELECTALL:
        // The high bit is set while a key is down. With A held, Shift turns selecting all signals
        // into selecting those of the same data type; without A the notification counts as handled
        // and nothing is selected.
        if ((::GetKeyState('A') & 0x8000) != 0) {
            const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
            SendMessage(WM_COMMAND, shift ? ID_SELECT_SAME_DATA_TYPE : ID_SELECT_ALL_SIGNALS);
        }
        *pResult = 0;
        return TRUE;
    case NM_DBLCLK: {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        if (doc::Signal* signal = m_list.GetSignalAt(activate->iItem))
            m_document->SetCurrentSignal(signal, this);
        *pResult = 0;
        return TRUE;
    }
    default:
        return CToolBox::OnNotify(wParam, lParam, pResult);
    }
}

// While the list has the focus, the box claims any command. Otherwise it claims just the automatic
// grouping settings, tested as one range of consecutive ids, and the two commands for expanding
// and collapsing.
bool CSignalToolBox::HandlesCommand(UINT id) const {
    if (m_list.GetSafeHwnd() != nullptr && ::GetFocus() == m_list.GetSafeHwnd())
        return true;
    return (id >= ID_AUTO_GROUP_SEPARATOR_DOT && id <= ID_AUTO_GROUP_BY_SYMBOL) || id == ID_SIGNAL_EXPAND_ALL ||
           id == ID_SIGNAL_COLLAPSE_ALL;
}

// Also runs when the field gains the focus, so that the rebuild turns on the match highlighting.
// The filter is stored first because UpdateList reads it back from the document.
void CSignalToolBox::OnSearchChanged() {
    if (m_document == nullptr)
        return;
    CString text;
    m_search.GetWindowText(text);
    m_document->SetSignalFilterText(text);
    UpdateList(false, false, false);
}

void CSignalToolBox::OnCancel() {
    // With a view, the focus goes there and the properties box is left as it is; without one, the
    // main window gets the focus and this box's selection is taken out of the properties box.
    if (CView* view = GetActiveOrvalenView()) {
        view->SetFocus();
        return;
    }
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    ClearPropertiesIfOurs();
}

BOOL CSignalToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // lParam holds the control's window for a control's notification and is 0 for menu and
    // accelerator commands, which tells the filter's messages from a plain command with the same
    // id.
    if (id == kSearchEditId && lParam != 0) {
        if (code == EN_CHANGE || code == EN_SETFOCUS) {
            OnSearchChanged();
            return TRUE;
        }
        if (code == EN_KILLFOCUS) {
            m_list.SetMatchHighlight(false);
            return TRUE;
        }
    }
    if (id == IDCANCEL && lParam == 0) {
        OnCancel();
        return TRUE;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

BOOL CSignalToolBox::PreTranslateMessage(MSG* pMsg) {
    // The span runs from the first button id to the last, hence the + 1; it relies on consecutive
    // ids and on m_buttons keeping their order.
    RelayButtonToolTip(m_toolTips, *this, *pMsg, std::span(m_buttons, kUngroupButtonId - kSourcesButtonId + 1));
    return CToolBox::PreTranslateMessage(pMsg);
}

// --- State ----------------------------------------------------------------------

void CSignalToolBox::LoadState(LPCTSTR prefix) {
    CToolBox::LoadState(prefix);
    CString section;
    section.Format(L"%s-Toolbox%d", prefix, GetDlgCtrlID());
    // The current state is the default, so a missing entry changes nothing. The section and the
    // value name must match those in SaveState. The prefix Bars and the control id 7 give the
    // section Bars-Toolbox7.
    const int value = static_cast<int>(AfxGetApp()->GetProfileInt(section, L"SyncSelection", IsSynchronized() ? 1 : 0));
    GetButton(kSyncButtonId).SetChecked(value != 0);
}

void CSignalToolBox::SaveState(LPCTSTR prefix) {
    CToolBox::SaveState(prefix);
    CString section;
    section.Format(L"%s-Toolbox%d", prefix, GetDlgCtrlID());
    AfxGetApp()->WriteProfileInt(section, L"SyncSelection", IsSynchronized() ? 1 : 0);
}
