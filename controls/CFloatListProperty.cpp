/*
 * Keeps a list of doubles and moves it to and from XML, display text and a modal dialog. A key and
 * a click take the same path: OnInputChar runs CFloatListDlg on a copy and takes the list back
 * only on OK. Drawing uses the rounded text of GetText, while copying and comparing work on the
 * doubles themselves.
 */
#include "controls/CFloatListProperty.h"

#include "controls/CFloatListDlg.h"
#include "controls/PropertyEditing.h"
#include "platform/win32/localeinfo.h"

namespace {

// The user's list separator, at most three characters; "," when it cannot be read.
CString ListSeparator() {
    // Room for three characters and the terminating null; a longer separator makes the call fail
    // and gives the fallback.
    wchar_t separator[4] = {};
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, separator, 4) == 0)
        return L",";
    return separator;
}

}  // namespace

CFloatListProperty::CFloatListProperty(const CString& name, const CString& description, bool readOnly)
    : CProperty(name, description, readOnly) {}

bool CFloatListProperty::GetAt(int index, double& value) const {
    if (index < 0 || index >= GetCount())
        return false;
    value = m_values[index];
    return true;
}

void CFloatListProperty::Save(DM::XmlString& xml) {
    xml.OpenElement("FloatListProperty", true);
    for (INT_PTR i = 0; i < m_values.GetSize(); ++i)
        xml.WriteDoubleElement("value", m_values[i]);
    xml.CloseElement(true);
}

void CFloatListProperty::Load(DM::XmlString& xml) {
    // Cleared before the search, so both early returns leave an empty list instead of the previous
    // values.
    m_values.RemoveAll();
    if (!xml.FindElement("FloatListProperty", false, true))
        return;
    DM::XmlString element(false);
    if (!xml.EnterElement(element, true))
        return;
    while (element.FindElement("value", true, false)) {
        // Starts at 0 for each element, so no number carries over from the one before.
        double value = 0;
        element.ReadDouble(value);
        m_values.Add(value);
    }
}

CString CFloatListProperty::GetText() {
    CString text = L"{";
    if (IsValueDefined()) {
        // The locale's separator keeps entries apart from decimal commas: 1.5 and 2 read "{1,5;
        // 2}" where the list separator is a semicolon.
        const CString separator = ListSeparator() + L" ";
        for (INT_PTR i = 0; i < m_values.GetSize(); ++i) {
            CString value;
            value.Format(L"%g", m_values[i]);
            if (i > 0)
                text += separator;
            text += value;
        }
    }
    return text + L"}";
}

void CFloatListProperty::Draw(CDC* dc, const CRect& valueCell) {
    if (IsValueDefined())
        DrawValueText(dc, valueCell, 4, GetText(), IsReadOnly());
}

bool CFloatListProperty::IsInputChar(UINT) {
    return true;
}

void CFloatListProperty::OnInputChar(CPropertyCtrl* grid, CFont*, CRect, UINT) {
    {
        // The inner block ends the dialog object's life before the grid is answered. The key that
        // opened it is not passed on.
        CFloatListDlg dialog(*this, nullptr);
        if (dialog.DoModal() == IDOK) {
            AssignValue(dialog.GetWorkingCopy());
            // OK defines a previously undefined value even if the list was left as it was.
            SetValueDefined(true);
        }
    }
    AnswerGrid(grid, OCN_VALUECHANGED);
}

void CFloatListProperty::OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint) {
    OnInputChar(grid, font, valueCell, 0);
}

void CFloatListProperty::CopyValueFrom(const CProperty& source) {
    const auto& other = static_cast<const CFloatListProperty&>(source);
    // Sizing first also drops surplus entries: two values copied over five leave two.
    m_values.SetSize(other.m_values.GetSize());
    for (INT_PTR i = 0; i < other.m_values.GetSize(); ++i)
        m_values[i] = other.m_values[i];
}

bool CFloatListProperty::IsValueEqual(const CProperty& other) const {
    const auto& list = static_cast<const CFloatListProperty&>(other);
    if (list.m_values.GetSize() != m_values.GetSize())
        return false;
    // A list holding a value that is not a number is unequal even to itself.
    for (INT_PTR i = 0; i < m_values.GetSize(); ++i)
        if (!(m_values[i] == list.m_values[i]))
            return false;
    return true;
}

CProperty* CFloatListProperty::CreateCopy() const {
    auto* copy = new CFloatListProperty(L"", L"", false);
    // Carries over the list alone, not the name, description, read-only state or defined flag.
    copy->CopyValueFrom(*this);
    return copy;
}
