// The items of a tree view: a forest of items named by handles that are never
// reused, so that a handle kept past its item's deletion is refused instead of
// reaching freed memory.
#pragma once

#include "platform/controls/treeview.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::controls {

struct TreeItem {
    std::uintptr_t id = 0;
    TreeItem* parent = nullptr;
    std::vector<TreeItem*> children;
    std::wstring text;
    LPARAM param = 0;
    UINT state = 0;  // TVIS_*, TVIS_SELECTED aside (the caret is the model's)
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = -1;  // TVIF_CHILDREN's cChildren; -1: by the children present

    HTREEITEM handle() const { return reinterpret_cast<HTREEITEM>(id); }
    bool expanded() const { return (state & TVIS_EXPANDED) != 0; }
    bool hasChildren() const { return childrenFlag < 0 ? !children.empty() : childrenFlag > 0; }
};

class TreeModel {
public:
    // The item behind a handle, or null for null, TVI_* and deleted handles.
    TreeItem* Find(HTREEITEM handle) const;
    // The children a parent handle names: TVI_ROOT or null is the top level.
    // Null for a handle that names no item.
    std::vector<TreeItem*>* ChildrenOf(HTREEITEM parent);
    std::vector<TreeItem*>& Roots() { return roots_; }
    const std::vector<TreeItem*>& Roots() const { return roots_; }
    std::vector<TreeItem*>& Siblings(TreeItem* item) { return item->parent ? item->parent->children : roots_; }

    // Inserts under `parent` (null: top level) after `after` (a TVI_* or a
    // sibling; one that is not a sibling inserts last).
    TreeItem* Insert(TreeItem* parent, HTREEITEM after, std::wstring text);
    // Removes the item and its descendants.
    void Delete(TreeItem* item);
    void Clear();
    std::size_t Count() const { return items_.size(); }

    TreeItem* Next(TreeItem* item);
    TreeItem* Previous(TreeItem* item);
    int Level(const TreeItem* item) const;
    bool IsAncestor(const TreeItem* ancestor, const TreeItem* item) const;

    // The rows shown: top-level items and the children of expanded items, in order.
    std::vector<TreeItem*> VisibleRows() const;

    // Orders a parent's children by a comparison of their item data. The
    // comparison runs on a copy of the order and may change the tree: only
    // items still there take their sorted places, and children added
    // meanwhile follow them.
    void SortChildren(HTREEITEM parent, PFNTVCOMPARE compare, LPARAM context, bool recurse);

private:
    void DeleteFromMap(TreeItem* item);

    std::unordered_map<std::uintptr_t, std::unique_ptr<TreeItem>> items_;
    std::vector<TreeItem*> roots_;
    std::uintptr_t nextId_ = 1;
};

}  // namespace platform::controls
