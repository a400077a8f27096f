// The table pane's right button: the caption's signal menu with its copy
// pop-up, the time column's pop-ups, the cell pop-up and a flag's pop-up,
// and the copies that act on the cell under the last right click.
//
// The copies take the time found at the click, never the page table again
// by row number: a document hint may discard or rebuild that table while a
// pop-up is open.
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "foundation/gui/ClipboardText.h"
#include "foundation/gui/MenuHelpers.h"
#include "resources/resource.h"
#include "views/CVisTable.h"

namespace {

// The pop-ups of the table's menu resource, by position.
constexpr int kCellPopup = 0;
constexpr int kTimeColumnPopup = 1;
constexpr int kTimeCaptionPopup = 2;

}  // namespace

void CVisTable::OnRButtonDown(UINT flags, CPoint point) {
    UpdateHitZone();
    if (IsDragging())
        CancelDrag();
    m_menuZone = m_hitZone;
    if (m_hitZone == kZoneHeader) {
        m_hitColumn = ColumnFromX(point.x);
        ShowContextMenu(flags, point, true);
    } else if (m_hitZone == kZoneTime || m_hitZone == kZoneCells || m_hitZone == kZoneFlags) {
        ShowCellMenu(flags, point);
    }
    COrvalenVisWnd::OnRButtonDown(flags, point);
}

void CVisTable::ShowCellMenu(UINT flags, CPoint point) {
    if (m_setFlagsMode) {
        m_setFlagsMode = false;  // the click only ends the mode
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_SIGNAL_COLUMN))
        return;
    const CRect timeCaption(5, 5, m_timeColumnShown + 5, m_headerHeight + 5);
    if (timeCaption.PtInRect(point)) {
        if (CMenu* popup = menu.GetSubMenu(kTimeCaptionPopup))
            TrackTableMenu(*popup, point);
        return;
    }
    if (!HitTestCell(point))
        return;
    if (flags & MK_SHIFT) {
        SendMessage(WM_COMMAND, kCmdPlaceCursorB);
        return;
    }
    // The clicked row becomes current before the pop-up opens.
    SelectHitRow();
    UpdateWindow();
    if (m_hitZone == kZoneFlags && m_hitFlag != nullptr) {
        ShowFlagMenu(point);
        return;
    }
    CMenu* popup = menu.GetSubMenu(m_hitZone == kZoneTime ? kTimeColumnPopup : kCellPopup);
    if (popup == nullptr)
        return;
    if (m_hitZone == kZoneFlags)
        for (UINT id : {kCmdCopyHitCell, kCmdCopyHitRow, UINT{kCmdCopySelectedColumns}, UINT{kCmdCopyCursorRange}})
            popup->DeleteMenu(id, MF_BYCOMMAND);
    m_hitColumn = ColumnFromX(point.x);
    COrvalenDoc* document = GetDocument();
    const doc::Signal* signal =
        document != nullptr && m_hitColumn >= 0 ? document->GetSignals()[static_cast<std::size_t>(m_hitColumn)] : nullptr;
    if (signal != nullptr)
        SelectHitSignal(m_hitColumn);
    if (signal == nullptr || !signal->IsUrlType())
        popup->DeleteMenu(kCmdOpenUrl, MF_BYCOMMAND);
    RemoveEmptySubmenus(popup->GetSafeHmenu(), true);
    RemoveRedundantSeparators(popup->GetSafeHmenu());
    // The flag column without a flag leaves nothing to offer.
    if (popup->GetMenuItemCount() > 0)
        TrackTableMenu(*popup, point);
}

void CVisTable::SelectHitSignal(int index) {
    COrvalenDoc* document = GetDocument();
    document->Select(doc::Document::kSelectNone, -1);
    document->GetSignals()[static_cast<std::size_t>(index)]->SetSelected(true);
    document->SetCurrentIndex(index);
    document->SetAnchorIndex(index);
    RefreshHeader(true, true);
    OnSignalsChanged(m_view);
}

void CVisTable::ShowFlagMenu(CPoint point) {
    SetContextFlag(m_hitFlag);
    CMenu menu;
    CMenu* popup = menu.LoadMenu(IDR_FLAG_POPUP) ? menu.GetSubMenu(0) : nullptr;
    if (popup == nullptr)
        return;
    if (!m_hitFlag->IsCursor())
        popup->SetDefaultItem(kCmdRename);
    TrackTableMenu(*popup, point);
}

// Owned by the main window, which routes the commands and their update
// handlers through the active view to this pane and on to the document
// (the time column's pop-up is the document's); this pane itself without one.
void CVisTable::TrackTableMenu(CMenu& popup, CPoint point) {
    CWnd* owner = AfxGetMainWnd();
    if (owner == nullptr || owner->GetSafeHwnd() == nullptr)
        owner = this;
    ClientToScreen(&point);
    popup.TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, owner);
}

// --- Commands of the pop-ups

void CVisTable::OnCopyHitCell() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || !m_hitTime)
        return;
    if (m_menuZone == kZoneTime) {
        CopyToClipboard(CString(document->Format(*m_hitTime, doc::Document::kRound, false).c_str()));
    } else if (m_hitColumn != -1) {
        CopyCell(*m_hitTime, m_hitColumn);
    }
}

void CVisTable::OnUpdateCopyHitCell(CCmdUI* ui) { ui->Enable(m_menuZone == kZoneTime || m_hitColumn != -1); }

void CVisTable::OnCopyHitRow() {
    if (m_hitTime)
        CopyRow(*m_hitTime);
}

void CVisTable::OnUpdateCopySelectedColumns(CCmdUI* ui) { ui->Enable(m_hitColumn != -1); }

// --- The flag pop-up: measuring with cursors is for a cursor only (the pane
// base handles it)

void CVisTable::OnUpdateFlagMeasure(CCmdUI* ui) {
    const doc::FlagListEntry* flag = GetContextFlag();
    const doc::Flag* point = flag != nullptr ? flag->AsFlag() : nullptr;
    ui->Enable(point != nullptr && point->IsCursor());
}
