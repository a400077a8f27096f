// The table pane's flags: the cursors "R" and "B" and new flags placed at the
// hit row's time, "Set Flags" mode, and renaming a flag in place in the flag
// column.
#include "app/services/ToolBoxAccess.h"
#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "views/CVisTable.h"
#include "views/FlagNames.h"

namespace {

// Goes by the name alone, so it also works for list entries that are not of type doc::Flag.
bool IsCursor(const doc::FlagListEntry& flag) { return doc::IsCursorName(flag.GetName()); }

}  // namespace

// The caller must have made sure of a document. A full list is reported with its limit and gives
// false; in that case neither the views nor the flag tool box is told anything.
bool CVisTable::AddFlag(doc::Flag* flag) {
    COrvalenDoc* document = GetDocument();
    if (!document->GetFlagList().Add(flag)) {
        CString format;
        format.LoadString(IDS_FLAG_LIMIT);
        CString text;
        text.Format(format, static_cast<int>(doc::FlagList::kMaxFlags));
        AfxMessageBox(text, MB_ICONWARNING);
        return false;
    }
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
    return true;
}

// m_hitTime is what the last HitTestCell left. It is empty after a miss, and then no cursor moves.
void CVisTable::PlaceCursor(doc::Cursor cursor) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || !m_hitTime)
        return;
    document->GetFlagList().PlaceCursor(cursor, *m_hitTime);
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}

// Serves both cursor commands: every id other than kCmdPlaceCursorR places the blue one.
void CVisTable::OnPlaceCursor(UINT id) {
    PlaceCursor(id == kCmdPlaceCursorR ? doc::Cursor::Red : doc::Cursor::Blue);
}

void CVisTable::OnPlaceNewFlag() {
    if (GetDocument() == nullptr || !m_hitTime)
        return;
    CString name;
    name.LoadString(IDS_FLAG_NEW_FLAG);
    AddFlag(new doc::Flag(name.GetString(), *m_hitTime, ::GetSysColor(COLOR_HIGHLIGHT), doc::FlagKind::Flag, true,
                          std::wstring()));
}

void CVisTable::OnSetFlags() { m_setFlagsMode = !m_setFlagsMode; }

void CVisTable::OnUpdateSetFlags(CCmdUI* ui) {
    COrvalenDoc* document = GetDocument();
    ui->Enable(document != nullptr && !document->IsTimeRangeEmpty());
    ui->SetCheck(m_setFlagsMode ? 1 : 0);
}

// The editor lies over the hit row's cell in the flag column.
void CVisTable::OnRename() {
    // Cursors keep their names, and an editor already open is not replaced by a second one.
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr || IsCursor(*flag) || m_editor.IsActive() || m_hitRow < 0)
        return;
    // The inverse of the row formula in HitTestCell. With a header of 20 px and rows of 16 px, row
    // 2 gives y = 20 + 7 + 32 = 59, and (59 - 27) / 16 is row 2 again.
    const CPoint at(m_signalAreaWidth + m_timeColumnShown + 7, m_headerHeight + 7 + m_rowHeight * m_hitRow);
    if (m_editor.CreateAtPoint(at, this, kIdRenameEditor, flag->GetName().c_str(), true, false, false, 0))
        m_editor.SetEditFont(GraphEx_GetUIFont(), true);
}

void CVisTable::OnUpdateRename(CCmdUI* ui) {
    doc::FlagListEntry* flag = GetContextFlag();
    ui->Enable(flag != nullptr && !IsCursor(*flag));
}

void CVisTable::OnRenameEnded(UINT code) {
    if (code != OCN_VALUECHANGED)
        return;
    // A refused name leaves the flag as it was.
    const CString text = m_editor.GetText();
    if (vis::RefuseCursorName(text.GetString()))
        return;
    // Looked up only now, since the flag may have left the list while the editor was open.
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr)
        return;
    flag->SetName(text.GetString());
    GetDocument()->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}
