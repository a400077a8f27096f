/*
 * Holds the items of a tree and their order, apart from the window that shows them. The map items_
 * owns the items by id, and a handle is that id cast to a pointer; roots_ and the children lists
 * hold plain pointers into the map, so both sides must change together. Callers turn a handle into
 * a pointer with Find, which answers null for a deleted item. VisibleRows works out the rows anew
 * on each call. SortChildren keeps ids instead of pointers while the caller's comparison runs.
 */
#include "platform/controls/internal/treemodel.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

namespace platform::controls {

namespace {

// These handles are position codes, not ids, so Find must not look them up.
bool IsSpecial(HTREEITEM handle) {
    return handle == TVI_ROOT || handle == TVI_FIRST || handle == TVI_LAST || handle == TVI_SORT;
}

// Folds case one character at a time; after a common prefix the shorter text comes first, so "ab"
// sorts before "ABC".
int CompareText(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = static_cast<wchar_t>(std::towlower(a[i])), y = static_cast<wchar_t>(std::towlower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct SortEntry {
    std::uintptr_t id;
    LPARAM param;
};

// A merge sort that stays within its ranges whatever the comparison answers,
// and keeps equal items in their order.
void MergeSort(std::vector<SortEntry>& entries, PFNTVCOMPARE compare, LPARAM context) {
    std::vector<SortEntry> buffer(entries.size());
    // With 5 entries the passes merge runs of 1, 2 and 4. In the last pass [0,4) meets [4,5): min
    // cuts ranges that would run past the end.
    for (std::size_t width = 1; width < entries.size(); width *= 2) {
        for (std::size_t left = 0; left < entries.size(); left += 2 * width) {
            const std::size_t mid = std::min(left + width, entries.size());
            const std::size_t right = std::min(left + 2 * width, entries.size());
            std::size_t i = left, j = mid, out = left;
            while (i < mid && j < right)
                buffer[out++] = compare(entries[j].param, entries[i].param, context) < 0 ? entries[j++] : entries[i++];
            while (i < mid)
                buffer[out++] = entries[i++];
            while (j < right)
                buffer[out++] = entries[j++];
        }
        entries.swap(buffer);
    }
}

}  // namespace

TreeItem* TreeModel::Find(HTREEITEM handle) const {
    if (!handle || IsSpecial(handle))
        return nullptr;
    auto it = items_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == items_.end() ? nullptr : it->second.get();
}

std::vector<TreeItem*>* TreeModel::ChildrenOf(HTREEITEM parent) {
    if (!parent || parent == TVI_ROOT)
        return &roots_;
    TreeItem* item = Find(parent);
    return item ? &item->children : nullptr;
}

TreeItem* TreeModel::Insert(TreeItem* parent, HTREEITEM after, std::wstring text) {
    auto owned = std::make_unique<TreeItem>();
    TreeItem* item = owned.get();
    // The counter runs on after Clear, so a handle kept from a deleted item finds nothing instead
    // of a newer item.
    item->id = nextId_++;
    item->parent = parent;
    item->text = std::move(text);
    std::vector<TreeItem*>& siblings = parent ? parent->children : roots_;
    // The end serves TVI_LAST, and also an unknown handle or a sibling under another parent.
    auto at = siblings.end();
    if (after == TVI_FIRST) {
        at = siblings.begin();
    } else if (after == TVI_SORT) {
        // The first greater sibling marks the place: a new "b" among a, b, c goes in after the old
        // b. This relies on the siblings being in order already.
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](const TreeItem* s) { return CompareText(item->text, s->text) < 0; });
    } else if (TreeItem* sibling = Find(after); sibling && sibling->parent == parent) {
        at = std::find(siblings.begin(), siblings.end(), sibling) + 1;
    }
    siblings.insert(at, item);
    items_.emplace(item->id, std::move(owned));
    return item;
}

void TreeModel::DeleteFromMap(TreeItem* item) {
    // Children go first: erasing the item frees it together with the list this loop reads.
    for (TreeItem* child : item->children)
        DeleteFromMap(child);
    items_.erase(item->id);
}

void TreeModel::Delete(TreeItem* item) {
    std::vector<TreeItem*>& siblings = Siblings(item);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    DeleteFromMap(item);
}

void TreeModel::Clear() {
    roots_.clear();
    items_.clear();
}

TreeItem* TreeModel::Next(TreeItem* item) {
    std::vector<TreeItem*>& siblings = Siblings(item);
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
}

TreeItem* TreeModel::Previous(TreeItem* item) {
    std::vector<TreeItem*>& siblings = Siblings(item);
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
}

int TreeModel::Level(const TreeItem* item) const {
    int level = 0;
    for (const TreeItem* p = item->parent; p; p = p->parent)
        ++level;
    return level;
}

// The walk starts at the parent, so an item is not its own ancestor, and a null item has none.
bool TreeModel::IsAncestor(const TreeItem* ancestor, const TreeItem* item) const {
    for (const TreeItem* p = item ? item->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

std::vector<TreeItem*> TreeModel::VisibleRows() const {
    std::vector<TreeItem*> rows;
    // Siblings go onto the stack in reverse so that they come off in order: with roots A, B and A
    // open over a1, a2 the rows are A, a1, a2, B.
    std::vector<TreeItem*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        TreeItem* item = stack.back();
        stack.pop_back();
        rows.push_back(item);
        if (item->expanded())
            stack.insert(stack.end(), item->children.rbegin(), item->children.rend());
    }
    return rows;
}

void TreeModel::SortChildren(HTREEITEM parent, PFNTVCOMPARE compare, LPARAM context, bool recurse) {
    std::vector<TreeItem*>* children = ChildrenOf(parent);
    if (!children || !compare)
        return;
    // Only ids and params are kept here, so the comparison can delete items without leaving
    // dangling pointers in the list.
    std::vector<SortEntry> order;
    order.reserve(children->size());
    for (const TreeItem* child : *children)
        order.push_back(SortEntry{child->id, child->param});
    MergeSort(order, compare, context);

    // The comparison may have changed the tree: look everything up again.
    children = ChildrenOf(parent);
    if (!children)
        return;
    TreeItem* owner = (!parent || parent == TVI_ROOT) ? nullptr : Find(parent);
    std::vector<TreeItem*> sorted;
    std::unordered_set<const TreeItem*> placed;
    // Items that were deleted or now have another parent drop out. Items the comparison added were
    // not sorted; the loop below appends them.
    for (const SortEntry& entry : order)
        if (TreeItem* item = Find(reinterpret_cast<HTREEITEM>(entry.id)); item && item->parent == owner)
            if (placed.insert(item).second)
                sorted.push_back(item);
    for (TreeItem* item : *children)
        if (!placed.count(item))
            sorted.push_back(item);
    *children = std::move(sorted);

    if (!recurse)
        return;
    // Looked up once more, because sorting one branch runs the comparison again and may delete
    // items of the next.
    for (const SortEntry& entry : order)
        if (TreeItem* item = Find(reinterpret_cast<HTREEITEM>(entry.id)))
            SortChildren(item->handle(), compare, context, true);
}

}  // namespace platform::controls
