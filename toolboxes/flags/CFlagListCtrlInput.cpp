// The flag list's mouse, keys and notifications: the list handles clicks
// itself (expander, visibility zone, selection with Ctrl and Shift, the slow
// second click that starts an edit), keeps the selection in the entries and
// answers its header.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/TimeText.h"
#include "foundation/gui/TextWidths.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "toolboxes/flags/CFlagListCtrl.h"
#include "toolboxes/flags/FlagListTexts.h"

namespace {

constexpr int kColorColumnWidth = 50;
constexpr int kMaxDescriptionWidth = 200;

// The high bit of GetKeyState's result marks a key that is down, so a negative value means held.
// The state belongs to the message being handled, not to the moment of the call.
bool Held(int key) { return ::GetKeyState(key) < 0; }

bool NoModifier() { return !Held(VK_CONTROL) && !Held(VK_SHIFT) && !Held(VK_MENU); }

}  // namespace

// --- Mouse ------------------------------------------------------------------------

int CFlagListCtrl::LastColumnRight() const {
    // Measured in content coordinates, so callers add the scroll position to a mouse x first.
    // Without a header or columns the result is 0, and OnLButtonDown then takes a click at any x
    // from 0 up as lying beyond the columns.
    CHeaderCtrl* header = GetHeaderCtrl();
    const int count = header ? header->GetItemCount() : 0;
    CRect r(0, 0, 0, 0);
    if (count > 0)
        header->GetItemRect(count - 1, &r);
    return r.right;
}

// Handles the press without the list view's own handler, so focus, selection and the selection
// mark are all set here. The press also cancels an edit that still waits for its timer: the timer
// fires, but OnTimer finds m_editCancelled set.
void CFlagListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    m_editCancelled = true;
    if (::GetFocus() != m_hWnd)
        SetFocus();
    const int x = point.x + GetScrollPos(SB_HORZ);  // content x
    if (x >= LastColumnRight())
        return;
    const int row = HitTest(point);
    doc::FlagListEntry* entry = GetEntry(row);
    m_iconClick = false;
    // Taken before the selection changes below, because OnLButtonUp starts an edit only if the row
    // was already the sole selected one when the button went down.
    m_wasSingleSelection = entry && entry->IsSelected() && GetSelectedCount() == 1;
    if (entry && entry->IsGroup() && x < kIconWidth) {
        m_iconClick = true;
        if (entry->AsGroup()->IsExpanded())
            CollapseGroup(row);
        else
            ExpandGroup(row, true);
        return;
    }
    // The visibility zone is the second icon width, x from kIconWidth to 2 * kIconWidth - 1. It
    // works for groups and for flags without a group; on a member's row the click goes on to the
    // selection.
    if (entry && (entry->IsGroup() || !entry->GetGroup()) && x >= kIconWidth && x < 2 * kIconWidth) {
        m_iconClick = true;
        VisibilityClick(row);
        return;
    }
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    // Ctrl keeps what is selected. Shift on empty space keeps it too, while a plain click there
    // clears it.
    if (!ctrl) {
        if (!entry && shift)
            return;
        DeselectAll();
    }
    if (!entry)
        return;
    FocusRow(row);
    if (!shift) {
        SetSelectionMark(row);
        // The toggle serves both cases: without Ctrl everything was just deselected, so the row
        // becomes selected; with Ctrl a selected row is taken out again.
        SetItemState(row, IsRowSelected(row) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // After a refill no row is the mark: the range starts at the clicked row
    // (row -1 would be every row to the list view).
    const int mark = GetSelectionMark();
    SelectRange(mark >= 0 ? mark : row, row);
}

// Arms the slow second click. The wait is the double-click time, so that a real double click can
// still cancel the edit before it opens.
void CFlagListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    if (flags == 0) {
        LVHITTESTINFO hit{};
        hit.pt = point;
        SubItemHitTest(&hit);
        m_clickedRow = hit.iItem;
        m_clickedColumn = hit.iSubItem;
        // Icon columns and the length column have nothing to edit. The test of m_renameTimer
        // matters after a double click: its second release must not clear the cancellation while
        // the first timer still runs.
        if (GetEntry(m_clickedRow) && m_clickedColumn >= kNameColumn && m_clickedColumn != kLengthColumn &&
            m_wasSingleSelection && !m_renameTimer) {
            m_editCancelled = false;
            m_renameTimer = SetTimer(kRenameTimer, ::GetDoubleClickTime(), nullptr);
        }
    }
    CListCtrl::OnLButtonUp(flags, point);
}

// Windows sends this message in place of the second press, so a fast click on an icon has to be
// passed to OnLButtonDown by hand or it would be lost.
void CFlagListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_iconClick) {
        // A fast second click on an expander or a visibility icon toggles again.
        m_iconClick = false;
        OnLButtonDown(flags, point);
        return;
    }
    m_editCancelled = true;
    if (GetEntry(HitTest(point)))
        Notify(FLN_GOTOFLAG);
}

// A right click on a selected row keeps a multiple selection whole; on any other row it selects
// that row alone.
void CFlagListCtrl::OnRButtonDown(UINT, CPoint point) {
    if (::GetFocus() != m_hWnd)
        SetFocus();
    const int row = HitTest(point);
    if (!GetEntry(row))
        return;
    if (!IsRowSelected(row))
        DeselectAll();
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CFlagListCtrl::OnTimer(UINT_PTR id) {
    if (id != kRenameTimer || !m_renameTimer) {
        CListCtrl::OnTimer(id);
        return;
    }
    // The timer is stopped and cleared before BeginEdit, which may run the colour dialog's modal
    // loop: a timer still alive would fire again inside it.
    KillTimer(m_renameTimer);
    m_renameTimer = 0;
    if (!m_editCancelled)
        BeginEdit(m_clickedColumn);
}

// --- Visibility -----------------------------------------------------------------------

void CFlagListCtrl::ToggleVisibility(doc::FlagListEntry* entry) {
    const std::int32_t chainsBefore = ChainCount();
    // Every state other than kVisible turns to visible; only kVisible turns to hidden.
    entry->SetVisible(entry->GetVisibility() != doc::FlagListEntry::kVisible);
    // Time measurements are renumbered before NotifyByChainCount, which is given the count from
    // before the change to compare with.
    if (entry->GetKind() == doc::FlagKind::TimeMeasurement && m_flagList)
        m_flagList->NumberChains();
    Invalidate();
    NotifyByChainCount(chainsBefore);
}

// An unselected row changes alone. A selected one sends the command for the selection, and the
// clicked row's state decides between show and hide, so that mixed rows end up alike.
void CFlagListCtrl::VisibilityClick(int row) {
    doc::FlagListEntry* entry = GetEntry(row);
    if (!entry)
        return;
    if (!IsRowSelected(row)) {
        ToggleVisibility(entry);
        return;
    }
    const UINT command = entry->GetVisibility() != doc::FlagListEntry::kVisible ? ID_FLAG_SHOW : ID_FLAG_HIDE;
    SendMessage(WM_COMMAND, command);
}

// --- Keys -------------------------------------------------------------------------------

void CFlagListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The list takes Escape, Delete, Enter and the arrows only without modifiers; other
    // combinations go to the list view.
    const bool plain = NoModifier();
    switch (key) {
    case VK_ESCAPE:
        if (plain) {
            // Sent with lParam 0, which is how CFlagToolBox::OnCommand knows it and gives the
            // focus back to the document.
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
        break;
    case VK_DELETE:
        if (plain) {
            SendMessage(WM_COMMAND, ID_FLAG_DELETE);
            return;
        }
        break;
    case VK_RETURN:
        if (plain) {
            Notify(FLN_GOTOFLAG);
            return;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (plain) {
            const int row = FocusedRow();
            // If no group was collapsed or expanded, the key is left to the list view.
            if (row >= 0 && (key == VK_LEFT ? CollapseGroup(row) : ExpandGroup(row, true)))
                return;
        }
        break;
    case 'A':
        if (Held(VK_CONTROL) && !Held(VK_SHIFT)) {
            // Row -1 addresses every row at once.
            SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
            return;
        }
        break;
    default:
        break;
    }
    CListCtrl::OnKeyDown(key, repeat, flags);
}

void CFlagListCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
    const int row = FocusedRow();
    if (ch == L' ' && NoModifier() && GetEntry(row)) {
        VisibilityClick(row);
        return;
    }
    CListCtrl::OnChar(ch, repeat, flags);
}

// Every key but Tab, which moves on to the next control.
UINT CFlagListCtrl::OnGetDlgCode() {
    // While a message is being queried, lParam points to it, or is null for a general query.
    // Asking for all keys is what lets Enter and Escape reach OnKeyDown instead of a dialog's
    // default handling.
    const MSG* current = GetCurrentMessage();
    const auto* key = current ? reinterpret_cast<const MSG*>(current->lParam) : nullptr;
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CFlagListCtrl::OnSetFocus(CWnd* oldWnd) {
    CListCtrl::OnSetFocus(oldWnd);
    UpdateDescriptionEditor();
}

// --- The list's own notifications ----------------------------------------------------------

void CFlagListCtrl::OnGetDispInfo(NMHDR* header, LRESULT* result) {
    // The entries hold the selection, and the list view asks for it here. Only the selected bit is
    // answered; other state bits stay as they came.
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    *result = 0;
    if (!(info->item.mask & LVIF_STATE) || !(info->item.stateMask & LVIS_SELECTED))
        return;
    const doc::FlagListEntry* entry = EntryOf(info->item.iItem, info->item.lParam);
    if (entry && entry->IsSelected())
        info->item.state |= LVIS_SELECTED;
    else
        info->item.state &= ~LVIS_SELECTED;
}

void CFlagListCtrl::OnItemChanging(NMHDR* header, LRESULT* result) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    *result = 0;
    doc::FlagListEntry* entry = EntryOf(change->iItem, change->lParam);
    // The exclusive or finds a flip of the selected bit: old state 1 (focused) and new state 3
    // (focused and selected) differ in 2, so the entry becomes selected. A mere move of the focus
    // leaves the entry alone.
    if (entry && (change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
        entry->SetSelected((change->uNewState & LVIS_SELECTED) != 0);
}

// The parent hears of it too (the Flags box updates its buttons).
BOOL CFlagListCtrl::OnItemChanged(NMHDR* header, LRESULT* result) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    *result = 0;
    // A change of selection or focus during the wait, by keyboard for instance, cancels the
    // pending edit.
    if (change->uChanged == LVIF_STATE)
        m_editCancelled = true;
    // Only the row that gains the focus counts; the one losing it sends its own notification and
    // is skipped.
    if (m_descriptionEditor && (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_FOCUSED) &&
        !(change->uOldState & LVIS_FOCUSED))
        m_descriptionEditor->SetFlag(GetEntry(change->iItem));
    return FALSE;
}

// --- Header -------------------------------------------------------------------------------

BOOL CFlagListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The header is a child of the list view, so its notifications arrive here and not at the tool
    // box.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    CHeaderCtrl* own = GetHeaderCtrl();
    if (header && own && header->hwndFrom == own->m_hWnd &&
        OnHeaderNotify(*reinterpret_cast<const NMHEADERW*>(lParam), result))
        return TRUE;
    return CListCtrl::OnNotify(wParam, lParam, result);
}

// Handled (TRUE) or left to the list view.
BOOL CFlagListCtrl::OnHeaderNotify(const NMHEADERW& header, LRESULT* result) {
    switch (header.hdr.code) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
        if (header.iItem <= kKindColumn) {
            *result = TRUE;  // the icon columns keep their width
            return TRUE;
        }
        // The editor was placed by the column's old edges, so it is closed without committing
        // before they move.
        if (m_editor.IsActive())
            m_editor.EndEdit(false);
        return FALSE;
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
        // Never the list view's own fitting, which would size the icon columns too.
        if (header.iButton == 0 && header.iItem >= kNameColumn && m_flagList && !m_flagList->empty())
            FitColumnWidth(header.iItem);
        *result = 0;
        return TRUE;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
        if (header.iItem >= kVisibilityColumn && header.iItem < kColumnCount) {
            // The size of m_sortMode is the column and its sign the direction. A second click on
            // kNameColumn gives -kNameColumn; a click on kPositionColumn then gives
            // -kPositionColumn, so the direction carries over.
            if (std::abs(m_sortMode) == header.iItem)
                SetSortMode(-m_sortMode);
            else
                SetSortMode(m_sortMode < 0 ? -header.iItem : header.iItem);
        }
        *result = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

void CFlagListCtrl::FitColumnWidth(int column) {
    int width = 0;
    switch (column) {
    case kColorColumn:
        width = GraphEx_ScaleByDpi(kColorColumnWidth);
        break;
    case kDescriptionColumn:
        // Long descriptions are capped, as one of them could otherwise push the column far beyond
        // the window.
        width = std::min(GraphEx_ScaleByDpi(kMaxDescriptionWidth), WidestText(column) + kTextRoom);
        break;
    default:
        width = WidestText(column) + kTextRoom;
        break;
    }
    SetColumnWidth(column, width);
}

int CFlagListCtrl::DefaultPositionWidth() const {
    // The built-in width suits another font: nanosecond times lost their dates.
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    // Time 0 is written in every absolute format and the widest one counts, so the column suits
    // whichever format is chosen.
    std::vector<CString> times;
    for (int format = 0; format < vis::Settings::kTimeFormatCount; ++format)
        times.emplace_back(FormatTimeNs(0, settings.GetAbsoluteTimePattern(format).c_str(), 0, false, false).c_str());
    CClientDC dc(nullptr);  // the list's font measures alike on every window
    return WidestTextWidth(dc, CFont::FromHandle(ListFont()), times, true) + kTextRoom;
}

// The widest text of a column's rows in the control's font (rows without a
// length do not count for the length column).
int CFlagListCtrl::WidestText(int column) {
    CClientDC dc(this);
    // A fresh device context has the system font, which would measure wrongly. The old font goes
    // back in before the context is released.
    CFont* old = dc.SelectObject(CFont::FromHandle(ListFont()));
    int widest = 0;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        const doc::FlagListEntry* entry = GetEntry(row);
        if (!entry)
            continue;
        CString text;
        switch (column) {
        case kNameColumn:
            text = entry->GetName().c_str();
            break;
        case kPositionColumn:
            text = PositionText(*entry);
            break;
        case kLengthColumn:
            text = LengthText(*entry);
            break;
        case kDescriptionColumn:
            text = DescriptionLine(entry->m_description);
            break;
        default:
            break;
        }
        if (!text.IsEmpty())
            widest = std::max<int>(widest, dc.GetTextExtent(text).cx);
    }
    dc.SelectObject(old);
    return widest;
}
