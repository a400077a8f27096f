// How the data-type plug-ins make their properties: name and description come
// from the string table at the moment the property is made, so a loaded
// language module supplies them.
#pragma once

#include <memory>
#include <utility>

#include "controls/CPropertyGroup.h"
#include "controls/CPropertyTree.h"
#include "foundation/StringTable.h"
#include "platform/mfc/afx.h"

// A new property of kind P named by the two texts; the further arguments
// follow them in P's constructor (value, read-only flag and the like).
template <class P, class... Args>
std::unique_ptr<P> MakePluginProperty(UINT nameId, UINT descriptionId, Args&&... args) {
    return std::make_unique<P>(LoadText(nameId), LoadText(descriptionId), std::forward<Args>(args)...);
}

// Links the property into the group, which then owns it (auto-delete is set
// on every new property); returns it for the member that points at it.
template <class P>
P* AddOwnedProperty(CPropertyGroup& group, std::unique_ptr<P> property) {
    group.AddProperty(property.get());
    return property.release();
}

// Appends the group to the tree, which then owns it.
inline CPropertyGroup* AddOwnedGroup(CPropertyTree& tree, std::unique_ptr<CPropertyGroup> group) {
    tree.AddGroup(group.get());
    return group.release();
}
