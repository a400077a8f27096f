/*
 * Passes insertion and lookup on to m_groups, and intersects two trees group by group, in this
 * tree's order.
 */
#include "controls/CPropertyTree.h"

#include <memory>

CPropertyTree::~CPropertyTree() = default;

void CPropertyTree::AddGroup(CPropertyGroup* group) {
    m_groups.AddTail(group);
}

void CPropertyTree::AddGroupFirst(CPropertyGroup* group) {
    m_groups.AddHead(group);
}

CPropertyGroup* CPropertyTree::FindGroup(const CString& name) const {
    return m_groups.FindFirstNamed(name);
}

CPropertyGroup* CPropertyTree::GetFirstGroup() const {
    return m_groups.GetHead();
}

CPropertyTree* CPropertyTree::Intersect(const CPropertyTree& other) const {
    auto result = std::make_unique<CPropertyTree>();
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        const CPropertyGroup* mine = m_groups.GetNext(pos);
        const CPropertyGroup* theirs = other.FindGroup(mine->GetName());
        if (!theirs)
            continue;
        std::unique_ptr<CPropertyGroup> common(mine->Intersect(*theirs));
        // A group is made even when no property matched; the continue deletes it through the
        // unique_ptr.
        if (common->GetPropertyCount() == 0)
            continue;
        // The new group starts expanded, so one collapsed on a single side is shown open.
        if (mine->IsCollapsed() && theirs->IsCollapsed())
            common->Collapse();
        // Its auto-delete flag is still set here, so the result owns it.
        result->AddGroup(common.get());
        common.release();
    }
    return result.release();
}
