// The recent-file list: normalised paths, compared exactly, the newest first.
#include <gtest/gtest.h>

#include "tests/support/PrintStrings.h"

#include <vector>

#include "app/COrvalenApp.h"

namespace recent_files_test {

namespace {

// An application with a recent-file list of four entries.
class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.SetRegistryKey(L"Vantreol");
        m_app.LoadStdProfileSettings(4);
        // Fill dereferences this pointer; a fatal failure in SetUp keeps the test body from
        // running on a null list.
        ASSERT_NE(m_app.m_pRecentFileList, nullptr);
    }
    // Writes the slots directly, bypassing AddToRecentFileList, so entries land exactly as spelled
    // and in the given order. All four slots are overwritten: missing entries become empty
    // strings, and entries past the fourth are ignored.
    void Fill(const std::vector<CString>& entries) {
        for (int i = 0; i < 4; ++i)
            (*m_app.m_pRecentFileList)[i] = i < static_cast<int>(entries.size()) ? entries[i] : CString();
    }
    std::vector<CString> Entries() {
        std::vector<CString> entries;
        for (int i = 0; i < 4; ++i)
            entries.push_back(GetRecentFileName(i));
        return entries;
    }
    COrvalenApp m_app;
};

TEST_F(RecentFiles, AnEntryMovesToTheTopAndANewOneDropsTheLast) {
    struct Case {
        const wchar_t* added;
        std::vector<CString> expected;
    };
    const Case cases[] = {
        {L"/t/c", {L"/t/c", L"/t/a", L"/t/b", L"/t/d"}},
        {L"/t/e", {L"/t/e", L"/t/a", L"/t/b", L"/t/c"}},
        {L"/t/a", {L"/t/a", L"/t/b", L"/t/c", L"/t/d"}},
        // The same file by another spelling of its path.
        {L"/t/x/../c", {L"/t/c", L"/t/a", L"/t/b", L"/t/d"}},
        {L"/t//./b", {L"/t/b", L"/t/a", L"/t/c", L"/t/d"}},
        // Names are case-sensitive: another file.
        {L"/t/C", {L"/t/C", L"/t/a", L"/t/b", L"/t/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        // Each case needs a fresh list because adding reorders it. For "/t/c", index 2 moves to 0,
        // "/t/a" and "/t/b" shift down one, and "/t/d" stays at 3.
        Fill({L"/t/a", L"/t/b", L"/t/c", L"/t/d"});
        m_app.AddToRecentFileList(c.added);
        EXPECT_EQ(Entries(), c.expected);
    }
}

TEST_F(RecentFiles, AddingTheSameFileTwiceKeepsOneEntry) {
    Fill({});
    m_app.AddToRecentFileList(L"/t/a");
    m_app.AddToRecentFileList(L"/t/./a");
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Entries(), (std::vector<CString>{L"/t/a", L"", L"", L""}));
}

TEST_F(RecentFiles, RemovingTakesOutTheNormalisedPathAndOutOfRangeIndexesAreEmpty) {
    Fill({L"/t/a", L"/t/b", L"/t/c"});
    m_app.RemoveFromRecentFileList(L"/t/x/../b");
    EXPECT_EQ(GetRecentFileName(0), CString(L"/t/a"));
    // Removing index 1 closes the gap: "/t/c" moves up from index 2.
    EXPECT_EQ(GetRecentFileName(1), CString(L"/t/c"));
    // With four slots, valid indexes are 0 to 3; -1 and 4 are the nearest outside.
    EXPECT_EQ(GetRecentFileName(-1), CString());
    EXPECT_EQ(GetRecentFileName(4), CString());
}

}  // namespace

}  // namespace recent_files_test
