/*
 * Holds the behaviour that property kinds share: notifying listeners, cloning, comparing and
 * assigning values. Comparing and assigning check the flags and the kind here, then leave the
 * typed work to the virtual methods of the derived class.
 */
#include "controls/CProperty.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <typeinfo>

CProperty::CProperty(const CString& name, const CString& description, bool readOnly)
    : m_name(name), m_description(description), m_readOnly(readOnly) {}

CString CProperty::GetText() {
    return GetNoTextMarker();
}

void CProperty::AddChangeListener(IPropertyChangeListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CProperty::NotifyChange(const void* oldValue) {
    // A listener may register further listeners, which can move the vector:
    // walk by index, over the listeners registered before the change only.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        m_listeners[i]->OnPropertyChanged(this, oldValue);
}

CProperty* CProperty::Clone() const {
    // Held by a smart pointer so that an exception while the strings are copied does not leak it.
    std::unique_ptr<CProperty> copy(CreateCopy());
    if (!copy)
        return nullptr;
    copy->m_autoDelete = true;
    copy->m_readOnly = m_readOnly;
    copy->m_valueDefined = m_valueDefined;
    copy->m_name = m_name;
    copy->m_description = m_description;
    return copy.release();
}

bool CProperty::IsSameKind(const CProperty& other) const {
    // Compares exact classes, so a base and its derived class differ, and CopyValueFrom and
    // IsValueEqual get an object of their own class from here.
    return typeid(*this) == typeid(other);
}

bool CProperty::HasSameValue(const CProperty& other) const {
    return m_valueDefined && other.m_valueDefined && IsSameKind(other) && IsValueEqual(other);
}

void CProperty::AssignValue(const CProperty& source) {
    if (m_readOnly || !source.m_valueDefined || !IsSameKind(source))
        return;
    CopyValueFrom(source);
    m_valueDefined = true;
}

bool IsEditControlChar(UINT ch) {
    // Backspace (8) and Ctrl+C (3) pass; Ctrl+Z (26) does not.
    return ch <= 17 || ch == 22 || ch == 24;
}

LPCWSTR GetNoTextMarker() {
    return L"\t\r\r\n";
}
