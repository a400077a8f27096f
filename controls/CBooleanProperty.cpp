/*
 * Keeps a yes/no value beside the base class's defined flag and changes it in place. Keys and
 * clicks that set a value go through Store, which defines it and answers the grid; SetValue and
 * CopyValueFrom serve calls from code and only notify. Listeners get the previous value as a
 * pointer to a local, so it is valid only during the call.
 */
#include "controls/CBooleanProperty.h"

#include "controls/PropertyEditing.h"
#include "resources/resource.h"

CBooleanProperty::CBooleanProperty(const CString& name, const CString& description, bool value, bool readOnly)
    : CProperty(name, description, readOnly), m_value(value) {}

void CBooleanProperty::SetValue(bool value) {
    const bool old = m_value;
    m_value = value;
    SetValueDefined(true);
    NotifyChange(&old);
}

CString CBooleanProperty::GetText() {
    CString text;
    if (IsValueDefined())
        text.LoadString(m_value ? IDS_YES : IDS_NO);
    return text;
}

void CBooleanProperty::Draw(CDC* dc, const CRect& valueCell) {
    const int height = valueCell.Height();
    // Marlett glyphs of height - 2 pixels: the box and the check mark.
    CFont marlett;
    // The size is in tenths of a point: a cell 18 pixels high at 96 dpi gives MulDiv(160, 72, 96)
    // = 120, which is 12 points or 16 pixels.
    marlett.CreatePointFont(MulDiv((height - 2) * 10, 72, dc->GetDeviceCaps(LOGPIXELSY)), L"Marlett", dc);
    CFont* gridFont = dc->SelectObject(&marlett);
    const COLORREF textColor = dc->GetTextColor();
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (IsReadOnly())
        dc->SetTextColor(shadow);
    dc->TextOut(valueCell.left + 3, valueCell.top + 1, CString(L"e"));
    dc->TextOut(valueCell.left + 3, valueCell.top + 1, CString(L"f"));
    if (!IsValueDefined())
        dc->SetTextColor(shadow);  // a mixed value: a grey check mark
    if (m_value || !IsValueDefined())
        dc->TextOut(valueCell.left + 3, valueCell.top + 2, CString(L"b"));
    // The grid's font must be back before the text is drawn, and before marlett is destroyed.
    dc->SelectObject(gridFont);
    if (IsValueDefined())
        dc->TextOut(valueCell.left + height + 5, valueCell.top + 1, GetText());
    dc->SetTextColor(textColor);
}

bool CBooleanProperty::IsInputChar(UINT ch) {
    switch (ch) {
        case VK_RETURN:
        case L' ':
        case L'J': case L'j':
        case L'N': case L'n':
        case L'Y': case L'y':
            return true;
        default:
            return IsEditControlChar(ch);
    }
}

void CBooleanProperty::OnInputChar(CPropertyCtrl* grid, CFont*, CRect, UINT ch) {
    switch (ch) {
        case L'J': case L'j':
        case L'Y': case L'y':
            // An undefined value counts as changed even if m_value already holds true.
            Store(grid, true, !IsValueDefined() || !m_value);
            return;
        case L'N': case L'n':
            Store(grid, false, !IsValueDefined() || m_value);
            return;
        case L' ':
        case VK_RETURN:
            Store(grid, !m_value, true);
            return;
        default:
            AnswerGrid(grid, OCN_STATECHANGED);
    }
}

void CBooleanProperty::OnClick(CPropertyCtrl* grid, CFont*, CRect valueCell, CPoint pointInCell) {
    // The box reacts in a square slightly wider than the cell is high: in an 18-pixel cell, x up
    // to 19 toggles.
    if (pointInCell.x < valueCell.Height() + 2)
        Store(grid, IsValueDefined() ? !m_value : true, true);
    else
        AnswerGrid(grid, OCN_STATECHANGED);
}

void CBooleanProperty::Store(CPropertyCtrl* grid, bool value, bool changed) {
    const bool old = m_value;
    m_value = value;
    SetValueDefined(true);
    if (!changed) {
        AnswerGrid(grid, OCN_STATECHANGED);
        return;
    }
    NotifyChange(&old);
    AnswerGrid(grid, OCN_VALUECHANGED);
}

void CBooleanProperty::CopyValueFrom(const CProperty& source) {
    const bool old = m_value;
    // The cast is unchecked: source must be a CBooleanProperty.
    m_value = static_cast<const CBooleanProperty&>(source).m_value;
    NotifyChange(&old);
}

bool CBooleanProperty::IsValueEqual(const CProperty& other) const {
    return m_value == static_cast<const CBooleanProperty&>(other).m_value;
}

CProperty* CBooleanProperty::CreateCopy() const {
    // Only the value is carried over; the copy has no name and is writable even when this property
    // is read-only.
    return new CBooleanProperty(L"", L"", m_value, false);
}
