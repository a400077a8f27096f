/*
 * Keeps a union-find forest whose nodes are signal directories and time blocks. NoteUse merges
 * groups, and Ties compares roots, then rejects groups with conflicting sources. Conflicts are
 * recomputed only when a query follows a change.
 */
#include "storage/repair/RepairTimeSharing.h"

namespace DM {

void RepairTimeSharing::Clear() {
    m_parent.clear();
    m_sourceOf.clear();
    m_conflicting.clear();
    m_conflictsFound = false;
}

void RepairTimeSharing::NoteUse(std::uint32_t dirBlockId, std::uint32_t timeBlockId) {
    // As a node, id 0 would merge all signals noted with it into one group.
    if (dirBlockId != 0 && timeBlockId != 0)
        Join({false, dirBlockId}, {true, timeBlockId});
}

void RepairTimeSharing::NoteSource(std::uint32_t dirBlockId, std::uint32_t sourceRecordId) {
    // The first record noted for a directory stays; later ones are ignored.
    m_sourceOf.try_emplace(dirBlockId, sourceRecordId);
    m_conflictsFound = false;
}

bool RepairTimeSharing::Ties(std::uint32_t dirBlockId, std::uint32_t timeBlockId) {
    Node root = Root({false, dirBlockId});
    if (root != Root({true, timeBlockId}))
        return false;
    FindConflicts();
    return !m_conflicting.contains(root);
}

RepairTimeSharing::Node RepairTimeSharing::Root(Node node) {
    Node root = node;
    for (auto up = m_parent.find(root); up != m_parent.end(); up = m_parent.find(root))
        root = up->second;
    // Every node on the way points at the root from now on.
    while (node != root) {
        // The step up is taken before the old link is overwritten: a chain a, b, c with root c
        // ends with a and b both pointing at c.
        Node& parent = m_parent[node];
        node = parent;
        parent = root;
    }
    return root;
}

void RepairTimeSharing::Join(Node a, Node b) {
    Node rootA = Root(a);
    Node rootB = Root(b);
    // A root made its own parent would keep Root climbing forever.
    if (rootA != rootB) {
        m_parent[rootA] = rootB;
        m_conflictsFound = false;
    }
}

void RepairTimeSharing::FindConflicts() {
    if (m_conflictsFound)
        return;
    m_conflicting.clear();
    std::map<Node, std::uint32_t> sourceOfGroup;
    for (const auto& [dirBlockId, source] : m_sourceOf) {
        Node root = Root({false, dirBlockId});
        // The group's first source is the yardstick: if directories 4 and 9 share a group but name
        // sources 2 and 3, its root is marked.
        auto [known, added] = sourceOfGroup.try_emplace(root, source);
        if (!added && known->second != source)
            m_conflicting.insert(root);
    }
    m_conflictsFound = true;
}

}  // namespace DM
