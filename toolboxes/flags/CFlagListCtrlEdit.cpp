// The flag list's edits of one cell: names and positions in place, colours
// in the colour dialog, descriptions in the Flag Description box. An edit
// that ends after its entry left the list changes nothing.
#include <algorithm>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "services/app/Settings.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "toolboxes/flags/CFlagListCtrl.h"
#include "views/FlagNames.h"

namespace {

bool IsMeasurementOrCursor(const doc::FlagListEntry& entry) {
    const doc::FlagKind kind = entry.GetKind();
    const doc::Flag* flag = entry.AsFlag();
    return kind == doc::FlagKind::TimeMeasurement || kind == doc::FlagKind::BinaryMeasurement ||
           (flag && flag->IsCursor());
}

// Flags and time measurements have a position of their own to move.
bool HasMovablePosition(const doc::FlagListEntry& entry) {
    const doc::FlagKind kind = entry.GetKind();
    return !entry.IsGroup() && (kind == doc::FlagKind::Flag || kind == doc::FlagKind::TimeMeasurement);
}

}  // namespace

CRect CFlagListCtrl::EditCell(int column) const {
    CRect heading(0, 0, 0, 0);
    if (CHeaderCtrl* header = GetHeaderCtrl())
        header->GetItemRect(column, &heading);
    CRect row(0, 0, 0, 0);
    GetItemRect(m_clickedRow, &row, LVIR_BOUNDS);
    const int left = heading.left - GetScrollPos(SB_HORZ) + 1;
    return CRect(left, row.top - 2, left + heading.Width() - 1, row.bottom + 2);
}

void CFlagListCtrl::BeginEdit(int column) {
    doc::FlagListEntry* entry = GetEntry(m_clickedRow);
    if (!entry)
        return;
    m_editedEntry = entry;
    EnsureVisible(m_clickedRow, FALSE);
    CRect cell = EditCell(column);
    CRect client;
    GetClientRect(&client);
    // The cell is scrolled into view, so that the person sees what they
    // type: a cell cut at the right moves in as far as its left edge allows.
    if (cell.left < 0 || column == kDescriptionColumn)
        Scroll(CSize(cell.left, 0));
    else if (cell.right > client.right)
        Scroll(CSize(std::min(cell.left, cell.right - client.right), 0));
    cell = EditCell(column);
    switch (column) {
    case kNameColumn:
        if (const doc::Flag* flag = entry->AsFlag(); flag && flag->IsCursor()) {
            ::MessageBeep(MB_ICONWARNING);  // the cursors keep their names
            return;
        }
        OpenEditor(cell, kNameEditorId, CString(entry->GetName().c_str()), 0);
        return;
    case kColorColumn:
        ChangeColor(*entry);
        return;
    case kPositionColumn:
        if (!HasMovablePosition(*entry) || !m_document) {
            ::MessageBeep(MB_ICONWARNING);
            return;
        }
        OpenEditor(cell, kPositionEditorId,
                   CString(m_document->Format(entry->GetTime(), vis::Settings::kFinestPrecision, false).c_str()),
                   ES_RIGHT);
        return;
    case kDescriptionColumn:
        if (m_descriptionEditor) {
            CPoint mouse;
            ::GetCursorPos(&mouse);
            m_descriptionEditor->ShowNear(mouse.x, mouse.y);
        }
        return;
    default:
        return;
    }
}

void CFlagListCtrl::OpenEditor(const CRect& cell, UINT id, const CString& text, DWORD extraStyle) {
    if (m_editor.m_hWnd) {
        m_editor.EndEdit(false);
        m_editor.DestroyWindow();
    }
    // Enter commits, even the text as it was; Esc or losing the focus cancels.
    if (m_editor.Create(cell, this, id, text, true, true, true, extraStyle))
        m_editor.SetEditFont(CFont::FromHandle(ListFont()), false);
}

// A cancelled dialog changes nothing.
void CFlagListCtrl::ChangeColor(doc::FlagListEntry& edited) {
    for (const doc::FlagListEntry* entry : SelectedEntries())
        if (IsMeasurementOrCursor(*entry)) {
            ::MessageBeep(MB_ICONWARNING);
            return;
        }
    m_editedEntry = nullptr;  // no editor ends this edit
    COLORREF initial = 0;
    edited.GetColor(initial);
    if (m_colorChooser.Choose(initial) != IDOK)
        return;
    const COLORREF color = m_colorChooser.GetColor();
    // The rows as they are now: the dialog's modal loop may have refilled them.
    for (doc::FlagListEntry* entry : SelectedEntries())
        entry->SetColor(color);
    if (std::abs(m_sortMode) == kColorColumn)
        Refill(m_document, nullptr);
    else
        Invalidate();
    SetFocus();
    Notify(FLN_FLAGSCHANGED);
}

bool CFlagListCtrl::IsListed(const doc::FlagListEntry* entry) const {
    if (!entry || !m_flagList)
        return false;
    for (const doc::Flag* flag : *m_flagList)
        if (flag == entry || flag->GetGroup() == entry)
            return true;
    return false;
}

doc::FlagListEntry* CFlagListCtrl::TakeEditedEntry() {
    doc::FlagListEntry* entry = m_editedEntry;
    m_editedEntry = nullptr;
    return IsListed(entry) && FindEntry(entry) >= 0 ? entry : nullptr;
}

// The text is checked as the name setter will store it: "R " would become a
// second cursor "R".
void CFlagListCtrl::OnNameEdited(NMHDR*, LRESULT* result) {
    *result = 0;
    doc::FlagListEntry* entry = TakeEditedEntry();
    if (!entry)
        return;
    const std::wstring text = m_editor.GetText().GetString();
    if (vis::RefuseCursorName(text))
        return;
    entry->SetName(text);
    RefillFocus(entry);
    Notify(FLN_FLAGSCHANGED);
}

// An unreadable text leaves the flag where it was; a time outside the
// document goes to its nearer end.
void CFlagListCtrl::OnPositionEdited(NMHDR*, LRESULT* result) {
    *result = 0;
    doc::FlagListEntry* entry = TakeEditedEntry();
    doc::Flag* flag = entry ? entry->AsFlag() : nullptr;
    if (!flag || !m_document || !m_flagList)
        return;
    const std::int32_t chainsBefore = ChainCount();
    const std::int64_t start = m_document->GetStartTime();
    const std::int64_t end = std::max(start, m_document->GetEndTime());
    const std::int64_t time =
        std::clamp(m_document->ParseTime(m_editor.GetText().GetString(), flag->GetTime()), start, end);
    if (!m_flagList->Move(flag, time)) {
        Refill(m_document, nullptr);  // the list refused the flag again and deleted it
        NotifyByChainCount(chainsBefore);
        return;
    }
    RefillFocus(flag);
    SelectEntry(flag, true);
    NotifyByChainCount(chainsBefore);
}
