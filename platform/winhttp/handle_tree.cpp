/*
 * Maps handle numbers to shared nodes in one process-wide table, where each entry also records its
 * parent and children. One mutex covers every lookup and change. Lookups return a shared_ptr, so a
 * node found just before another thread closes its handle lives on until the finder lets go.
 */
#include "platform/winhttp/internal/handle_tree.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::winhttp {

namespace {

// The links are handle numbers, not pointers, so one whose entry is gone simply fails to be found.
struct Entry {
    std::shared_ptr<InternetNode> node;
    HINTERNET parent = nullptr;
    std::vector<HINTERNET> children;
};

// All open handles; guarded by TreeMutex(). Nodes leave the map under the
// lock and are destroyed after it, since ending a request may take a while.
std::mutex& TreeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<HINTERNET, Entry>& Tree() {
    static std::unordered_map<HINTERNET, Entry> tree;
    return tree;
}

// Handles count up from 1 and are never reused.
HINTERNET NextHandle() {
    // Has no lock of its own; AddHandle calls this with TreeMutex() held. Counting from 1 keeps
    // null free to mean "no handle".
    static std::uintptr_t last = 0;
    return reinterpret_cast<HINTERNET>(++last);
}

}  // namespace

HINTERNET AddHandle(std::shared_ptr<InternetNode> node, HINTERNET parent) {
    std::lock_guard lock(TreeMutex());
    auto& tree = Tree();
    auto parentEntry = tree.end();
    // Looked up under the same lock as the insertion, so no other thread can close the parent in
    // between and leave the new node outside any tree.
    if (parent != nullptr) {
        parentEntry = tree.find(parent);
        if (parentEntry == tree.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    HINTERNET handle = NextHandle();
    tree.emplace(handle, Entry{std::move(node), parent, {}});
    if (parentEntry != tree.end())
        parentEntry->second.children.push_back(handle);
    return handle;
}

std::shared_ptr<InternetNode> FindAnyHandle(HINTERNET handle) {
    std::lock_guard lock(TreeMutex());
    auto found = Tree().find(handle);
    if (found == Tree().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return found->second.node;
}

std::shared_ptr<InternetNode> FindHandle(HINTERNET handle, HandleKind kind) {
    auto node = FindAnyHandle(handle);
    // Needs no lock, since a node's kind is fixed when it is constructed.
    if (node && node->Kind() != kind) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return node;
}

bool CloseHandleTree(HINTERNET handle) {
    std::vector<std::shared_ptr<InternetNode>> closed;
    {
        std::lock_guard lock(TreeMutex());
        auto& tree = Tree();
        auto found = tree.find(handle);
        if (found == tree.end())
            return false;
        // A session's parent is null, which is never a key, so nothing is unlinked for it.
        if (auto parent = tree.find(found->second.parent); parent != tree.end())
            std::erase(parent->second.children, handle);
        // Each entry reaches closed before its children do. For session 1, connection 2 and
        // requests 3 and 4 the order is 1, 2, 4, 3, and dropping from the back releases 3, 4, 2,
        // 1.
        std::vector<HINTERNET> pending{handle};
        while (!pending.empty()) {
            auto entry = tree.extract(pending.back());
            pending.pop_back();
            if (entry.empty())
                continue;
            pending.insert(pending.end(), entry.mapped().children.begin(), entry.mapped().children.end());
            closed.push_back(std::move(entry.mapped().node));
        }
    }
    // Requests end here, children before their parents, outside the lock.
    while (!closed.empty())
        closed.pop_back();
    return true;
}

}  // namespace platform::winhttp
