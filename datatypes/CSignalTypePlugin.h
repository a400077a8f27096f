// CSignalTypePlugin is the base of every data-type plug-in: it shows one
// signal's samples of one data type, and owns that signal's display
// properties as a property tree.
//
// The tree is a member that GetPropertyTree hands out, not a base class. A
// plug-in is not a kind of tree: the signal links its own groups into the tree
// of whichever plug-in it shows, and the Properties tool box intersects trees;
// both need only the tree. Derived plug-ins fill it through GetPropertyTree
// in their constructors. It is destroyed after every derived plug-in's members,
// and groups that others linked into it without auto-delete are left alone.
#pragma once

#include "controls/CPropertyTree.h"

class CSignalTypePlugin {
public:
    // An empty tree.
    CSignalTypePlugin() = default;
    // Destroys the tree, and with it the groups and properties it owns.
    virtual ~CSignalTypePlugin() = default;
    CSignalTypePlugin(const CSignalTypePlugin&) = delete;
    CSignalTypePlugin& operator=(const CSignalTypePlugin&) = delete;

    // The plug-in's own tree, never null; owned by the plug-in.
    virtual CPropertyTree* GetPropertyTree() { return &m_propertyTree; }

private:
    CPropertyTree m_propertyTree;
};
