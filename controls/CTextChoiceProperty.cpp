/*
 * Keeps an index and looks its text up in the shared list only when needed, so a lookup must pass
 * HoldsIndex first. The property is both the choice and the text source of its drop-down list and
 * therefore passes itself twice when it opens one.
 */
#include "controls/CTextChoiceProperty.h"

#include <algorithm>

#include "controls/ChoiceDrawing.h"

CTextChoiceProperty::CTextChoiceProperty(const CString& name, const CString& description, int selection,
                                         bool readOnly)
    : CProperty(name, description, readOnly), m_selection(selection) {}

void CTextChoiceProperty::SetSelection(int index) {
    const int old = m_selection;
    // With 3 texts, 7 becomes 2 and -1 becomes 0. An empty list gives 0, which HoldsIndex still
    // rejects; the max keeps the upper bound from falling to -1, below the lower one.
    if (m_texts)
        index = std::clamp(index, 0, std::max(0, static_cast<int>(m_texts->size()) - 1));
    m_selection = index;
    SetValueDefined(true);
    // old is a local, so its address holds only during the call.
    NotifyChange(&old);
}

int CTextChoiceProperty::GetCount() {
    return m_texts ? static_cast<int>(m_texts->size()) : 0;
}

CString CTextChoiceProperty::GetEntryText(int index) {
    return HoldsIndex(index) ? (*m_texts)[index] : CString();
}

CString CTextChoiceProperty::GetText() {
    return IsValueDefined() ? GetEntryText(m_selection) : CString();
}

void CTextChoiceProperty::Draw(CDC* dc, const CRect& valueCell) {
    const CRect rest = DrawChoiceButton(dc, valueCell, IsReadOnly());
    if (!IsValueDefined() || !HoldsIndex(m_selection))
        return;
    DrawChoiceText(dc, rest, (*m_texts)[m_selection], m_selection == m_defaultIndex, IsReadOnly());
}

bool CTextChoiceProperty::IsInputChar(UINT) {
    return true;
}

void CTextChoiceProperty::OnInputChar(CPropertyCtrl* grid, CFont*, CRect valueCell, UINT) {
    // The key only opens the list; it is not passed on.
    OpenTextChoiceList(grid, valueCell, this, this, m_defaultIndex, IsValueDefined() ? m_selection : -1);
}

void CTextChoiceProperty::OnClick(CPropertyCtrl* grid, CFont*, CRect valueCell, CPoint) {
    OpenTextChoiceList(grid, valueCell, this, this, m_defaultIndex, -1);
}

void CTextChoiceProperty::CopyValueFrom(const CProperty& source) {
    const int old = m_selection;
    m_selection = static_cast<const CTextChoiceProperty&>(source).m_selection;
    NotifyChange(&old);
}

bool CTextChoiceProperty::IsValueEqual(const CProperty& other) const {
    return m_selection == static_cast<const CTextChoiceProperty&>(other).m_selection;
}

CProperty* CTextChoiceProperty::CreateCopy() const {
    auto* copy = new CTextChoiceProperty(L"", L"", m_selection, false);
    // Shares the vector itself, so a change to the texts shows in the copy too.
    copy->m_texts = m_texts;
    copy->m_defaultIndex = m_defaultIndex;
    return copy;
}
