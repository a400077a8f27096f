// The table pane's flags: the cursors "R" and "B" and new flags placed at the
// hit row's time, "Set Flags" mode, and renaming a flag in place in the flag
// column.
#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"
#include "views/CVisTable.h"
#include "views/FlagNames.h"

namespace {

constexpr COLORREF kRedCursor = RGB(255, 0, 0);
constexpr COLORREF kBlueCursor = RGB(0, 0, 255);

bool IsCursor(const doc::FlagListEntry& flag) { return flag.GetName() == L"R" || flag.GetName() == L"B"; }

}  // namespace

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

void CVisTable::PlaceCursor(const wchar_t* name, UINT descriptionId, COLORREF colour) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || !m_hitTime)
        return;
    doc::FlagList& flags = document->GetFlagList();
    doc::Flag* cursor = flags.FindByName(name);
    if (cursor != nullptr) {
        // The one cursor of that name moves: taken out, moved, shown, put back.
        flags.Remove(cursor);
        cursor->SetTime(*m_hitTime);
        cursor->SetVisible(true);
    } else {
        CString description;
        description.LoadString(descriptionId);
        cursor = new doc::Flag(name, *m_hitTime, colour, doc::FlagKind::Flag, true, description.GetString());
    }
    AddFlag(cursor);
}

void CVisTable::OnPlaceCursor(UINT id) {
    if (id == kCmdPlaceCursorR)
        PlaceCursor(L"R", IDS_FLAG_RED_CURSOR, kRedCursor);
    else
        PlaceCursor(L"B", IDS_FLAG_BLUE_CURSOR, kBlueCursor);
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
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr || IsCursor(*flag) || m_editor.IsActive() || m_hitRow < 0)
        return;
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
    const CString text = m_editor.GetText();
    if (vis::RefuseCursorName(text.GetString()))
        return;
    doc::FlagListEntry* flag = GetContextFlag();
    if (flag == nullptr)
        return;
    flag->SetName(text.GetString());
    GetDocument()->UpdateAllViews(nullptr, kHintAll, nullptr);
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
}
