/*
 * Leaves storage and ownership to m_properties, and builds the common part of two groups from
 * clones, leaving both sources unchanged.
 */
#include "controls/CPropertyGroup.h"

#include <memory>
#include <typeinfo>

CPropertyGroup::CPropertyGroup(const CString& name) : m_name(name) {}

CPropertyGroup::~CPropertyGroup() = default;

void CPropertyGroup::AddProperty(CProperty* property) {
    m_properties.AddTail(property);
}

bool CPropertyGroup::RemoveProperty(CProperty* property) {
    return m_properties.Remove(property);
}

CProperty* CPropertyGroup::FindProperty(const CString& name) const {
    return m_properties.FindFirstNamed(name);
}

CPropertyGroup* CPropertyGroup::Intersect(const CPropertyGroup& other) const {
    auto result = std::make_unique<CPropertyGroup>(m_name);
    for (POSITION pos = m_properties.GetHeadPosition(); pos;) {
        const CProperty* mine = m_properties.GetNext(pos);
        // Only the first namesake counts: later ones are not looked at.
        const CProperty* theirs = other.FindProperty(mine->GetName());
        // Compares the dynamic types, so a namesake of a derived class does not match.
        if (!theirs || typeid(*theirs) != typeid(*mine))
            continue;
        std::unique_ptr<CProperty> clone(mine->Clone());
        if (!clone)
            continue;
        // Values 5 and 7 give an undefined clone, but the property still appears in the result.
        if (!mine->HasSameValue(*theirs))
            clone->SetValueDefined(false);
        // Released only once it is added, so a throwing AddProperty does not leak the clone.
        result->AddProperty(clone.get());
        clone.release();
    }
    return result.release();
}
