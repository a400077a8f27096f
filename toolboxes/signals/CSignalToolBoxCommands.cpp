// The Signals box's commands: the Signal menu's selection and visibility
// commands while the list has the focus, the buttons, the automatic grouping
// menu, and grouping and ungrouping.
#include <memory>
#include <vector>

#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "toolboxes/signals/SignalListCtrlContext.h"

namespace {

// The attribute of one signal that the "Only select signals" commands compare.
std::int64_t AttributeOf(doc::Signal* signal, int attribute) {
    // A set of one signal makes the common attribute simply that signal's own value, so single
    // rows and whole selections are compared by the same function.
    std::set<doc::Signal*> one{signal};
    return doc::Document::GetCommonAttribute(one, attribute);
}

// The attribute number is the command's distance from ID_SELECT_SAME_DATA_TYPE: that command gives
// 0, the next id gives 1. The command ids must therefore stay consecutive and in the order of the
// attribute numbers that GetCommonAttribute takes.
int AttributeOfCommand(UINT id) { return static_cast<int>(id - ID_SELECT_SAME_DATA_TYPE); }

}  // namespace

// Every command that changes row selection in a loop sets m_selectionBusy first and must end here,
// as this is where the flag is cleared again. A return between the two would leave the box
// ignoring the list's changes.
void CSignalToolBox::SelectionCommandDone() {
    m_selectionBusy = false;
    UpdateButtons();
    SyncDocumentSelection();
    if (auto* properties = dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox))) {
        IPropertyToolBox::Selection selection = m_list.GetSelectedSignals();
        properties->SetSelection(this, selection);
        SyncDocumentSelection();
    }
}

void CSignalToolBox::OnSelectAll() {
    m_selectionBusy = true;
    // Only rows are counted, so signals that are filtered out or below a collapsed group stay
    // unselected.
    const int rows = m_list.GetItemCount();
    for (int row = 0; row < rows; ++row)
        m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    SelectionCommandDone();
}

void CSignalToolBox::OnInvertSelection() {
    m_selectionBusy = true;
    const int rows = m_list.GetItemCount();
    // The state is masked to the selected bit before the exclusive or, so a selected row gives 0
    // and an unselected one gives LVIS_SELECTED. The same mask on the write leaves the focus and
    // other state bits alone.
    for (int row = 0; row < rows; ++row)
        m_list.SetItemState(row, (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ^ LVIS_SELECTED,
                            LVIS_SELECTED);
    SelectionCommandDone();
}

// Rows are only added to the selection, never taken out. Group rows have no signal and are passed
// over.
void CSignalToolBox::SelectRowsWithAttribute(int attribute, std::int64_t value) {
    m_selectionBusy = true;
    const int rows = m_list.GetItemCount();
    for (int row = 0; row < rows; ++row)
        if (doc::Signal* signal = m_list.GetSignalAt(row); signal != nullptr && AttributeOf(signal, attribute) == value)
            m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    SelectionCommandDone();
}

void CSignalToolBox::OnSelectSame(UINT id) {
    const int attribute = AttributeOfCommand(id);
    const std::int64_t value = doc::Document::GetCommonAttribute(m_list.GetSelectedSignals(), attribute);
    // -1 means that the selection has no common value to look for. The test comes before
    // SelectRowsWithAttribute, so nothing is marked busy when the command does nothing.
    if (value == -1)
        return;
    SelectRowsWithAttribute(attribute, value);
}

// Group rows are passed over and the loop ends at the first signal row, so SetCheck is called at
// most once per command. With only groups selected nothing happens.
void CSignalToolBox::OnShowHideShow() {
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (m_list.GetSignalAt(row) != nullptr) {
            m_list.SetCheck(row, CSignalListCtrlItem::kChecked);
            return;
        }
}

void CSignalToolBox::OnShowHideHide() {
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (m_list.GetSignalAt(row) != nullptr) {
            m_list.SetCheck(row, CSignalListCtrlItem::kUnchecked);
            return;
        }
}

void CSignalToolBox::OnProperties() { ShowToolBox(dynamic_cast<CFrameWnd*>(AfxGetMainWnd()), kPropertiesToolBox, true); }

void CSignalToolBox::OnExpandCollapse(UINT id) {
    // The menu commands and the buttons share this handler. The two menu ids work on the selected
    // rows, the two buttons on the whole list: kCollapseAllButtonId, for example, gives expand
    // false and selectedOnly false.
    const bool expand = id == ID_SIGNAL_EXPAND_ALL || id == kExpandAllButtonId;
    const bool selectedOnly = id == ID_SIGNAL_EXPAND_ALL || id == ID_SIGNAL_COLLAPSE_ALL;
    m_list.ExpandCollapseAll(expand, selectedOnly);
    UpdateButtons();
}

void CSignalToolBox::OnToggleSetting(UINT id) {
    if (m_document == nullptr)
        return;
    // The reference is to the document's own settings, so the flip is kept there and the list
    // update that follows works from it.
    SignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    if (id == kSourcesButtonId)
        settings.m_includeSources = !settings.m_includeSources;
    else
        settings.m_includeGroups = !settings.m_includeGroups;
    UpdateList(false, false, false);
}

void CSignalToolBox::OnToggleAutoGroup() {
    if (m_document == nullptr)
        return;
    SignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    settings.m_autoGroup = !settings.m_autoGroup;
    // Automatic levels are groups too and would not show with groups switched off. Switching
    // automatic grouping off again leaves the groups on.
    if (settings.m_autoGroup)
        settings.m_includeGroups = true;
    UpdateList(false, false, false);
}

void CSignalToolBox::OnAutoGroupSetting(UINT id) {
    if (m_document == nullptr)
        return;
    SignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    switch (id) {
    case ID_AUTO_GROUP_BY_NAME: settings.m_autoGroupColumn = 0; break;
    case ID_AUTO_GROUP_BY_SYMBOL: settings.m_autoGroupColumn = 1; break;
    case ID_AUTO_GROUP_SEPARATOR_DOT: settings.m_autoGroupSeparator = L"."; break;
    default: settings.m_autoGroupSeparator = L"/"; break;
    }
    // While automatic grouping is off the choice is only stored; the list would look the same.
    if (settings.m_autoGroup)
        UpdateList(false, false, false);
}

void CSignalToolBox::OnAutoSettingsMenu() {
    CMenu menu;
    if (!menu.LoadMenu(IDR_SIGNAL_GROUPING_POPUP))
        return;
    CRect rect;
    GetButton(kAutoSettingsButtonId).GetWindowRect(&rect);
    // The main window owns the popup, so the chosen command is sent there and comes back to the
    // box through HandlesCommand. The submenu belongs to menu, which must live until tracking
    // ends.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, AfxGetMainWnd());
}

void CSignalToolBox::OnToggleSync() {
    CImageButton& button = GetButton(kSyncButtonId);
    button.SetChecked(!button.IsChecked());
    // Must follow SetChecked, because the synchronisation looks at the button's state: switching
    // it on hands the present selection to the document at once.
    SyncDocumentSelection();
    m_list.SetFocus();
}

// Example, with | for the TAB: moving a signal of group A|B into A|New finds k = 1, sees the same
// head A, keeps B and writes A|New|B. A signal directly in A keeps nothing and gets A|New. For a
// top-level New, k is -1, so the whole old text is kept: A|B becomes New|A|B.
void CSignalToolBox::MoveIntoGroup(doc::Signal* signal, const CString& groupText) {
    auto* gui = dynamic_cast<CGuiSignal*>(signal);
    if (gui == nullptr)
        return;
    const int k = groupText.ReverseFind(SignalListCtrlSettings::kLevelSeparator);
    const CString old = gui->GetGroup();
    const int head = k > 0 ? k : 0;
    const CString kept = old.Left(head) == groupText.Left(head) ? old.Mid(k + 1) : old;
    gui->SetGroup(kept.IsEmpty() ? groupText : groupText + SignalListCtrlSettings::kLevelSeparator + kept);
}

// Makes a new group under the common parent of the selected rows, moves all selected signals and
// those below selected groups into it, and starts renaming it. Without a common parent nothing is
// changed.
void CSignalToolBox::OnGroupSignals() {
    CSignalGroupItem* parent = GetCommonParentGroup();
    CSignalListCtrlContext* context = m_list.GetContext();
    if (parent == nullptr || m_document == nullptr || context == nullptr)
        return;
    // A name no group under the parent has yet, in a tree of the explicit groups.
    SignalListCtrlSettings settings(GetButton(kSourcesButtonId).IsChecked(), true);
    // The caller owns the tree that BuildGroups returns. It is built with the same source setting
    // as the list, so that paths taken from the list can be looked up in it, and it also holds
    // groups that the list does not show at present.
    std::unique_ptr<CSignalListCtrlContext> groups(CSignalListCtrlContext::BuildGroups(m_document, settings));
    const CString parentPath = parent->GetPath();
    const CString prefix = parentPath.IsEmpty() ? CString() : parentPath + SignalListCtrlSettings::kLevelSeparator;
    CString newText;
    newText.LoadString(IDS_SIGNAL_NEW_GROUP);
    CString name = prefix + newText;
    // With T as the resource text, the names tried are T, T (2), T (3) and so on, each below the
    // parent's path, until one is free.
    for (int number = 2; groups->FindGroup(name) != nullptr; ++number)
        name.Format(L"%s%s (%i)", prefix.GetString(), newText.GetString(), number);
    groups.reset();
    const CString groupText = context->StripSource(name);

    // The signals are collected before any group text is changed, so the walk over rows and items
    // sees the tree as it was built.
    std::vector<doc::Signal*> moved;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        CSignalListCtrlItem* item = m_list.GetItemAt(row);
        if (item == nullptr)
            continue;
        if (item->IsSignal()) {
            moved.push_back(static_cast<CSignalItem*>(item)->GetSignal());
            continue;
        }
        static_cast<CSignalGroupItem*>(item)->ForEachBelow([&](CSignalListCtrlItem* below) {
            if (below->IsSignal())
                moved.push_back(static_cast<CSignalItem*>(below)->GetSignal());
        });
    }
    for (doc::Signal* signal : moved)
        MoveIntoGroup(signal, groupText);
    // Without this the new group would not be in the list, and there would be no row to select and
    // rename.
    if (!GetButton(kGroupsButtonId).IsChecked())
        m_document->GetSignalListSettings().m_includeGroups = true;
    UpdateList(false, false, false);
    // After the update only the path is used to find the group. The parent and context pointers
    // belong to the tree from before and must not be used from here on.
    const int row = m_list.SelectGroupByPath(name);
    if (row >= 0) {
        m_list.Expand(row, nullptr, nullptr, false);
        m_list.BeginRename(row);
    }
}

// Dissolves the selected explicit groups: their signals and subgroups move up one level, into the
// group's parent. Selected signal rows are ignored.
void CSignalToolBox::OnUngroup() {
    CSignalListCtrlContext* context = m_list.GetContext();
    if (context == nullptr || m_document == nullptr)
        return;
    struct Change {
        CGuiSignal* signal;
        CString text;
    };
    std::vector<Change> changes;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        CSignalListCtrlItem* item = m_list.GetItemAt(row);
        if (item == nullptr || item->IsSignal())
            continue;
        auto* group = static_cast<CSignalGroupItem*>(item);
        // Source levels and automatic levels are not part of the group text stored with a signal,
        // so there is nothing to take out for them.
        if (group->IsAutomatic() || group->GetSource() != nullptr)
            continue;
        const CString g = context->GetGroupText(group);
        const CString q = group->GetParent() != nullptr ? context->GetGroupText(group->GetParent()) : CString();
        group->ForEachBelow([&](CSignalListCtrlItem* below) {
            if (!below->IsSignal())
                return;
            auto* gui = dynamic_cast<CGuiSignal*>(static_cast<CSignalItem*>(below)->GetSignal());
            if (gui == nullptr)
                return;
            // Example, with | for the TAB: ungrouping A|B has g = A|B and q = A. A signal in A|B|C
            // keeps the rest C, from position 4, and gets A|C. A signal directly in A|B has an
            // empty rest and gets A, without a separator at the end.
            const CString rest = gui->GetGroup().Mid(g.GetLength() + 1);
            CString text = q;
            if (!q.IsEmpty() && !rest.IsEmpty())
                text += SignalListCtrlSettings::kLevelSeparator;
            text += rest;
            changes.push_back({gui, text});
        });
    }
    // Written after the walk: the tree reads the texts it was built from.
    for (const Change& change : changes)
        change.signal->SetGroup(change.text);
    UpdateList(false, false, false);
}

// --- Enabling ---------------------------------------------------------------------

void CSignalToolBox::OnUpdateHasSignals(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_document != nullptr && !m_document->GetSignals().empty());
}

void CSignalToolBox::OnUpdateSelectSame(CCmdUI* pCmdUI) {
    const int attribute = AttributeOfCommand(pCmdUI->m_nID);
    // The same test as in OnSelectSame, so the command is enabled exactly when it would find a
    // value to compare.
    pCmdUI->Enable(doc::Document::GetCommonAttribute(m_list.GetSelectedSignals(), attribute) != -1);
}

void CSignalToolBox::OnUpdateShowHide(CCmdUI* pCmdUI) {
    // Show is enabled when at least one selected signal is hidden, Hide when at least one is
    // visible. With a mixed selection both are enabled, with an empty one neither.
    const bool wantHidden = pCmdUI->m_nID == ID_SHOW_SIGNALS;
    bool enable = false;
    for (doc::Signal* signal : m_list.GetSelectedSignals())
        if (signal->IsVisible() != wantHidden)
            enable = true;
    pCmdUI->Enable(enable);
}

void CSignalToolBox::OnUpdateProperties(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_list.GetSelectedSignals().empty()); }

void CSignalToolBox::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CSignalToolBox::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CSignalToolBox::OnUpdateAutoGroupSetting(CCmdUI* pCmdUI) {
    if (m_document == nullptr) {
        pCmdUI->SetRadio(FALSE);
        return;
    }
    const SignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    bool on = false;
    // The cases mirror OnAutoGroupSetting, including the slash as the default, so the mark sits on
    // the item that would set the present value.
    switch (pCmdUI->m_nID) {
    case ID_AUTO_GROUP_BY_NAME: on = settings.m_autoGroupColumn == 0; break;
    case ID_AUTO_GROUP_BY_SYMBOL: on = settings.m_autoGroupColumn == 1; break;
    case ID_AUTO_GROUP_SEPARATOR_DOT: on = settings.m_autoGroupSeparator == L"."; break;
    default: on = settings.m_autoGroupSeparator == L"/"; break;
    }
    pCmdUI->SetRadio(on ? TRUE : FALSE);
}
