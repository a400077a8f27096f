// RepairTimeSharing gathers what a damaged trace file still shows of which
// signals share which time blocks: the users that a shared time block's
// reference list names, and the time blocks that a copy of a signal's
// directory, live or deleted, names. Signals share a time block only where
// their stamps are equal, so signals tied that way, directly or through one
// another, are sampled at the same instants, and the time blocks they use are
// theirs. A data block that no time block names any more may take a shared
// time block only from its own signal's ties; what nothing ties to a signal
// (a time block whose list is lost and that no directory names) belongs to no
// signal the repair can tell.
//
// Signals of two "Source" records in one group are damage (a time block is
// shared within one source only): such a group ties nothing.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace DM {

class RepairTimeSharing {
public:
    void Clear();
    // The signal with that directory uses, or once used, the time block.
    void NoteUse(std::uint32_t dirBlockId, std::uint32_t timeBlockId);
    // The "Source" record that names the signal.
    void NoteSource(std::uint32_t dirBlockId, std::uint32_t sourceRecordId);
    // Whether the file ties the time block to the signal.
    bool Ties(std::uint32_t dirBlockId, std::uint32_t timeBlockId);

private:
    struct Node {
        bool timeBlock;
        std::uint32_t id;
        auto operator<=>(const Node&) const = default;
    };
    Node Root(Node node);
    void Join(Node a, Node b);
    void FindConflicts();

    std::map<Node, Node> m_parent;  // a node missing here is its own root
    std::map<std::uint32_t, std::uint32_t> m_sourceOf;  // by directory
    std::set<Node> m_conflicting;  // roots of the groups two sources claim
    bool m_conflictsFound = false;
};

}  // namespace DM
