// CPropertyTree is the ordered list of property groups that one owner (a
// data-type plug-in, a signal) exposes to the property grid.
#pragma once

#include "controls/CPropertyGroup.h"
#include "controls/OwnedPointerList.h"
#include "platform/mfc/afx.h"

class CPropertyTree {
public:
    CPropertyTree() = default;
    // Deletes the groups it owns: those whose auto-delete flag was set when
    // they were added and still is (see OwnedPointerList). Groups added
    // without the flag are not touched and may be gone by then.
    virtual ~CPropertyTree();
    CPropertyTree(const CPropertyTree&) = delete;
    CPropertyTree& operator=(const CPropertyTree&) = delete;

    void AddGroup(CPropertyGroup* group);
    // Before all others: how a signal puts its own group first.
    void AddGroupFirst(CPropertyGroup* group);
    // The first group of that name (exact, case-sensitive), else null.
    CPropertyGroup* FindGroup(const CString& name) const;
    // Null when the tree is empty.
    CPropertyGroup* GetFirstGroup() const;

    // Display order: the group at pos, and pos moves on (null after the last).
    POSITION GetHeadPosition() const { return m_groups.GetHeadPosition(); }
    CPropertyGroup* GetNextGroup(POSITION& pos) const { return m_groups.GetNext(pos); }

    // A new tree of the intersections of this tree's groups with their first
    // namesakes in other; groups left without properties are dropped, and a
    // group is collapsed when both sides are. The caller owns the result,
    // which owns all its groups and properties.
    CPropertyTree* Intersect(const CPropertyTree& other) const;

private:
    OwnedPointerList<CPropertyGroup> m_groups;
};
