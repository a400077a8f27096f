/*
 * Holds a choice as an index into one flat list that joins the definitions of several providers,
 * with a null in slot 0 for none. SetEnumTypes builds the list, and the text shown, searched and
 * compared comes from GetEntryText. Setting, searching and refilling end in SetSelection, which
 * clamps the index and notifies.
 */
#include "controls/CEnumTypeProperty.h"

#include <algorithm>

#include "controls/ChoiceDrawing.h"
#include "resources/resource.h"

CEnumTypeProperty::CEnumTypeProperty(const CString& name, const CString& description, bool readOnly)
    : CProperty(name, description, readOnly) {}

void CEnumTypeProperty::SetEnumTypes(const std::vector<IEnumTypeDefinitionProvider*>& providers) {
    m_providers = providers;
    // Drops the old entries and leaves just the null, so definitions count from 1. Providers with
    // two and three definitions fill indices 1 to 2 and 3 to 5.
    m_entries.assign(1, nullptr);
    for (IEnumTypeDefinitionProvider* provider : m_providers)
        for (const EnumTypeDefinition& definition : provider->GetEnumTypeDefinitions())
            m_entries.push_back(&definition);
    // The index is kept, not the definition: selection 5 becomes 2 when the new list has three
    // entries.
    SetSelection(m_selection);
    SetReadOnly(m_entries.size() == 1);
}

const EnumTypeDefinition* CEnumTypeProperty::GetSelectedEntry() const {
    return m_selection > 0 && m_selection < static_cast<int>(m_entries.size()) ? m_entries[m_selection] : nullptr;
}

void CEnumTypeProperty::SetSelection(int index) {
    const int old = m_selection;
    // The inner max keeps the upper bound at 0 while the list is still empty; std::clamp must not
    // get an upper bound below the lower one.
    m_selection = std::clamp(index, 0, std::max(0, static_cast<int>(m_entries.size()) - 1));
    SetValueDefined(true);
    NotifyChange(&old);
}

void CEnumTypeProperty::SelectByText(const CString& text) {
    int found = 0;
    for (int i = 0; i < GetCount() && !found; ++i)
        if (GetEntryText(i) == text)
            found = i;
    // Runs only if the exact pass left 0. With entries "ABC" and "abc" at 1 and 2, "abc" picks 2
    // although 1 matches without case.
    for (int i = 0; i < GetCount() && !found; ++i)
        if (GetEntryText(i).CompareNoCase(text) == 0)
            found = i;
    SetSelection(found);
}

CString CEnumTypeProperty::GetEntryText(int index) {
    if (index > 0 && index < static_cast<int>(m_entries.size()))
        return CString(m_entries[index]->Name.c_str());
    CString none;
    none.LoadString(IDS_NO_ENUMERATION);
    return none;
}

CString CEnumTypeProperty::GetText() {
    return GetEntryText(m_selection);
}

void CEnumTypeProperty::Draw(CDC* dc, const CRect& valueCell) {
    const CRect rest = DrawChoiceButton(dc, valueCell, IsReadOnly());
    if (IsValueDefined())
        DrawChoiceText(dc, rest, GetText(), false, IsReadOnly());
}

bool CEnumTypeProperty::IsInputChar(UINT) {
    return true;
}

void CEnumTypeProperty::OnInputChar(CPropertyCtrl* grid, CFont*, CRect valueCell, UINT) {
    OpenTextChoiceList(grid, valueCell, this, this, -1, IsValueDefined() ? m_selection : -1);
}

void CEnumTypeProperty::OnClick(CPropertyCtrl* grid, CFont*, CRect valueCell, CPoint) {
    OpenTextChoiceList(grid, valueCell, this, this, -1, -1);
}

void CEnumTypeProperty::CopyValueFrom(const CProperty& source) {
    const int old = m_selection;
    // Takes the bare index, which names the same type only when both properties hold the same
    // entries in the same order.
    m_selection = static_cast<const CEnumTypeProperty&>(source).m_selection;
    NotifyChange(&old);
}

bool CEnumTypeProperty::IsValueEqual(const CProperty& other) const {
    return m_selection == static_cast<const CEnumTypeProperty&>(other).m_selection;
}

CProperty* CEnumTypeProperty::CreateCopy() const {
    auto* copy = new CEnumTypeProperty(L"", L"", false);
    // Fields are set directly, since SetEnumTypes would notify. The copy points at the same
    // definitions and so depends on the same providers.
    copy->m_selection = m_selection;
    copy->m_providers = m_providers;
    copy->m_entries = m_entries;
    return copy;
}
