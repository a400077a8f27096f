// CPropertyGroup is a named, collapsible list of properties in display order,
// shown as one section of the property grid.
#pragma once

#include "controls/CProperty.h"
#include "controls/OwnedPointerList.h"
#include "platform/mfc/afx.h"

class CPropertyGroup {
public:
    // Expanded, no separator, auto-delete set, no properties.
    explicit CPropertyGroup(const CString& name);
    // Deletes the properties it owns: those whose auto-delete flag was set when
    // they were added and still is (see OwnedPointerList).
    virtual ~CPropertyGroup();
    CPropertyGroup(const CPropertyGroup&) = delete;
    CPropertyGroup& operator=(const CPropertyGroup&) = delete;

    void AddProperty(CProperty* property);
    // Unlinks this very object (its first entry) without deleting it; false
    // when it is not in the group.
    bool RemoveProperty(CProperty* property);
    // The first property of that name (exact, case-sensitive), else null.
    CProperty* FindProperty(const CString& name) const;

    // Display order: the property at pos, and pos moves on (null after the last).
    POSITION GetHeadPosition() const { return m_properties.GetHeadPosition(); }
    CProperty* GetNextProperty(POSITION& pos) const { return m_properties.GetNext(pos); }
    INT_PTR GetPropertyCount() const { return m_properties.GetCount(); }

    // A new group of this name with a clone of each property of this group
    // whose first namesake in other is of the same kind; a clone is undefined
    // unless both values are defined and equal. The caller owns the result.
    CPropertyGroup* Intersect(const CPropertyGroup& other) const;

    void Collapse() { m_collapsed = true; }
    void Expand() { m_collapsed = false; }
    bool IsCollapsed() const { return m_collapsed; }
    // When set, the grid leaves a line below the group; nothing sets it yet.
    bool HasSeparator() const { return m_separator; }
    // A tree that the group is added to while the flag is set owns it.
    void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool IsAutoDelete() const { return m_autoDelete; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetName() const { return m_name; }

private:
    CString m_name;  // the heading and lookup key
    bool m_collapsed = false;
    bool m_separator = false;
    bool m_autoDelete = true;
    OwnedPointerList<CProperty> m_properties;
};
