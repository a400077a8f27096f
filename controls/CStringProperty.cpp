/*
 * Holds a text behind two accessors, GetValue and StoreText, which take the lock if there is one;
 * drawing, editing and comparing go through them. StoreText changes the text alone, while SetValue
 * also marks it defined, so opening the editor by a click can empty a mixed value without deciding
 * it.
 */
#include "controls/CStringProperty.h"

#include "controls/PropertyEditing.h"
#include "platform/mfc/singlelock.h"

CStringProperty::CStringProperty(const CString& name, const CString& description, const CString& text, bool readOnly)
    : CProperty(name, description, readOnly), m_text(new CString(text)) {}

CStringProperty::~CStringProperty() {
    if (m_owned)
        delete m_text;
}

void CStringProperty::ShareText(CString* text, CCriticalSection* lock) {
    // Freed only if owned: a second call must leave the first shared text to its owner.
    if (m_owned)
        delete m_text;
    m_text = text;
    m_lock = lock;
    m_owned = false;
}

CString CStringProperty::GetValue() const {
    // The returned copy is made before hold is destroyed, so under the lock.
    CSingleLock hold(m_lock, m_lock != nullptr);  // no lock: nothing to hold
    return *m_text;
}

void CStringProperty::StoreText(const CString& text) {
    CSingleLock hold(m_lock, m_lock != nullptr);
    *m_text = text;
}

void CStringProperty::SetValue(const CString& text) {
    StoreText(text);
    SetValueDefined(true);
}

CString CStringProperty::GetText() {
    return IsValueDefined() ? GetValue() : CString();
}

void CStringProperty::Draw(CDC* dc, const CRect& valueCell) {
    if (IsValueDefined())
        DrawValueText(dc, valueCell, 4, GetValue(), IsReadOnly());
}

bool CStringProperty::IsInputChar(UINT) {
    return true;
}

bool CStringProperty::AcceptChar(UINT, UINT, UINT) {
    return true;
}

void CStringProperty::OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) {
    if (!IsValueDefined())
        SetValue(CString());
    OpenPropertyEditor(grid, font, valueCell, GetValue(), this, ch);
}

void CStringProperty::OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint) {
    // A mixed value left untouched cancels and stays mixed; typing makes the
    // editor modified, and leaving it then commits.
    if (!IsValueDefined())
        StoreText(CString());
    OpenPropertyEditor(grid, font, valueCell, GetValue(), this, 0, IsValueDefined());
}

void CStringProperty::ApplyText(CString text) {
    text.Trim();
    SetValue(text);
}

void CStringProperty::CopyValueFrom(const CProperty& source) {
    // GetValue releases the source's lock before SetValue takes this one's, so this call never
    // holds both together.
    SetValue(static_cast<const CStringProperty&>(source).GetValue());
}

bool CStringProperty::IsValueEqual(const CProperty& other) const {
    return GetValue() == static_cast<const CStringProperty&>(other).GetValue();
}

CProperty* CStringProperty::CreateCopy() const {
    // The copy owns its text and has no lock, even when this text is shared.
    return new CStringProperty(L"", L"", GetValue(), false);
}
