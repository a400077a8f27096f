// What the repair counts as a time block of a signal's: one that the file
// ties to it through the signals that use it, and never through a group that
// two sources claim.
#include <gtest/gtest.h>

#include "storage/repair/RepairTimeSharing.h"

namespace repair_time_sharing_test {
namespace {

// Signals 2, 3 and 4 of one source, 7 of another; time blocks from 100 on.
TEST(RepairTimeSharing, TiesATimeBlockToTheSignalsThatShareItAndNoOthers) {
    DM::RepairTimeSharing sharing;
    sharing.NoteUse(2, 100);  // a list names data blocks of 2 and 3
    sharing.NoteUse(3, 100);
    sharing.NoteUse(3, 101);  // a copy of 3's directory names 101
    sharing.NoteUse(7, 200);
    for (std::uint32_t signal : {2u, 3u}) {
        EXPECT_TRUE(sharing.Ties(signal, 100)) << signal;
        EXPECT_TRUE(sharing.Ties(signal, 101)) << signal;  // 2 through 3
        EXPECT_FALSE(sharing.Ties(signal, 200)) << signal;
    }
    // A signal of the source that nothing shows to share a time block is
    // sampled at instants the file does not tell; a time block nothing names
    // is no signal's.
    sharing.NoteSource(2, 50);
    sharing.NoteSource(3, 50);
    sharing.NoteSource(4, 50);
    EXPECT_FALSE(sharing.Ties(4, 100));
    EXPECT_FALSE(sharing.Ties(2, 102));
    EXPECT_TRUE(sharing.Ties(7, 200));
}

TEST(RepairTimeSharing, AGroupThatTwoSourcesClaimTiesNothing) {
    DM::RepairTimeSharing sharing;
    sharing.NoteUse(2, 100);
    sharing.NoteUse(7, 200);
    sharing.NoteSource(2, 50);
    sharing.NoteSource(7, 60);
    EXPECT_TRUE(sharing.Ties(2, 100));
    // A damaged copy of a directory names a block of the other source's.
    sharing.NoteUse(2, 200);
    EXPECT_FALSE(sharing.Ties(2, 100));
    EXPECT_FALSE(sharing.Ties(7, 200));
    EXPECT_FALSE(sharing.Ties(2, 200));

    sharing.Clear();
    sharing.NoteUse(2, 100);
    EXPECT_TRUE(sharing.Ties(2, 100));
}

}  // namespace
}  // namespace repair_time_sharing_test
