/*
 * Checks that one thread can take the section twice without blocking itself, and that ownership is
 * answered for the asking thread: before, during and after the locks' scope.
 */
#include <gtest/gtest.h>

#include <thread>

#include "storage/common/CriticalSection.h"

namespace critical_section_test {

namespace {

TEST(CriticalSection, IsRecursiveAndKnowsItsOwner) {
    DM::CriticalSection section;
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
    {
        DM::CriticalSectionLock outer(section);
        DM::CriticalSectionLock inner(section);
        EXPECT_TRUE(section.IsOwnedByCurrentThread());
        bool ownedElsewhere = true;
        // Starts from true, so the other thread must really answer no; the join makes the flag
        // ready to read.
        std::thread([&] { ownedElsewhere = section.IsOwnedByCurrentThread(); }).join();
        EXPECT_FALSE(ownedElsewhere);
    }
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
    bool entered = false;
    std::thread([&] {
        DM::CriticalSectionLock lock(section);
        entered = section.IsOwnedByCurrentThread();
    }).join();
    EXPECT_TRUE(entered);
}

}  // namespace

}  // namespace critical_section_test
