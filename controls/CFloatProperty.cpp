/*
 * Edits one double as text. A key or click opens the in-place editor on GetText's string with this
 * object as its filter, AcceptChar judges the characters, and ApplyText turns the text back into a
 * number. Once constructed, every write to the value saves the old one first and passes it to
 * NotifyChange.
 */
#include "controls/CFloatProperty.h"

#include <cwchar>

#include "controls/PropertyEditing.h"

CFloatProperty::CFloatProperty(const CString& name, const CString& description, double value, bool readOnly)
    : CProperty(name, description, readOnly), m_value(value) {}

void CFloatProperty::SetValue(double value) {
    const double old = m_value;
    m_value = value;
    SetValueDefined(true);
    NotifyChange(&old);
}

bool CFloatProperty::Clamp(double min, double max) {
    const double old = m_value;
    // With bounds 0 and 10, -3 becomes 0 and 12 becomes 10, while 5 returns false without
    // notifying.
    if (min > m_value)
        m_value = min;
    else if (max < m_value)
        m_value = max;
    else
        return false;
    NotifyChange(&old);
    return true;
}

CString CFloatProperty::GetText() {
    CString text;
    if (IsValueDefined())
        text.Format(L"%.16g", m_value);
    return text;
}

void CFloatProperty::Draw(CDC* dc, const CRect& valueCell) {
    if (IsValueDefined())
        DrawValueText(dc, valueCell, 4, GetText(), IsReadOnly());
}

bool CFloatProperty::IsInputChar(UINT ch) {
    // "," serves locales with a decimal comma; "+" is not taken.
    return IsEditControlChar(ch) || (ch >= L'0' && ch <= L'9') || ch == L',' || ch == L'-' || ch == L'.' ||
           ch == L'E' || ch == L'e';
}

bool CFloatProperty::AcceptChar(UINT ch, UINT, UINT) {
    // Checks single characters, not their order, so "1e-" can be typed; ApplyText reads it as 1.
    return IsInputChar(ch);
}

void CFloatProperty::OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) {
    OpenPropertyEditor(grid, font, valueCell, GetText(), this, ch);
}

void CFloatProperty::OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint) {
    OpenPropertyEditor(grid, font, valueCell, GetText(), this, 0);
}

void CFloatProperty::ApplyText(CString text) {
    text.Trim();
    // Blank text changes nothing and notifies nobody, so clearing the editor neither sets 0 nor
    // undefines the value.
    if (text.IsEmpty())
        return;
    const double old = m_value;
    m_value = std::wcstod(text.GetString(), nullptr);
    SetValueDefined(true);
    NotifyChange(&old);
}

void CFloatProperty::CopyValueFrom(const CProperty& source) {
    // The defined flag is not copied, but listeners are notified.
    const double old = m_value;
    m_value = static_cast<const CFloatProperty&>(source).m_value;
    NotifyChange(&old);
}

bool CFloatProperty::IsValueEqual(const CProperty& other) const {
    return m_value == static_cast<const CFloatProperty&>(other).m_value;
}

CProperty* CFloatProperty::CreateCopy() const {
    return new CFloatProperty(L"", L"", m_value, false);
}
