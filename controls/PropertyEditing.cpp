/*
 * Gives the property kinds one shared way to open an editor over a value cell, report the end of
 * an edit to the grid and draw the value.
 */
#include "controls/PropertyEditing.h"

CInPlaceEditor* OpenPropertyEditor(CPropertyCtrl* grid, CFont* font, const CRect& valueCell, const CString& text,
                                   IInPlaceEditInputFilter* filter, UINT typed, bool modified) {
    auto* editor = new CInPlaceEditor(valueCell, grid, static_cast<UINT>(-1), text, true, false, modified, 0);
    if (!editor->IsActive()) {
        delete editor;  // a window that was never made does not delete its object
        AnswerGrid(grid, OCN_STATECHANGED);
        return nullptr;
    }
    editor->SetEditFont(font, false);
    editor->SetInputFilter(filter);
    // Enter only opens the editor. Other characters are posted after the filter is set, so they
    // are handled once the editor is fully set up.
    if (typed && typed != VK_RETURN)
        editor->PostMessage(WM_CHAR, typed, 1);
    return editor;
}

void AnswerGrid(CPropertyCtrl* grid, UINT code) {
    SendControlNotify(grid->m_hWnd, grid->m_hWnd, 0, code);
}

void DrawValueText(CDC* dc, const CRect& valueCell, int indent, const CString& text, bool readOnly) {
    // When not read-only, the current colour is fetched so that restoring it below changes
    // nothing.
    const COLORREF previous = readOnly ? dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW)) : dc->GetTextColor();
    dc->TextOut(valueCell.left + indent, valueCell.top + 1, text);
    dc->SetTextColor(previous);
}
