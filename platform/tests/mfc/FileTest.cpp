/*
 * Runs CFile on real files in a scratch folder that each file test creates for itself, and checks
 * the two lock classes by asking whether the current thread owns the section. Errors arrive in two
 * ways: Open returns false and fills the exception object it was given, while the other operations
 * throw, and FileErrorOf copies the fields before deleting the exception. Many checks rely on
 * scope, because a CFile closes its file and a CSingleLock releases its section when destroyed.
 */
#include "platform/mfc/afx.h"
#include "platform/mfc/singlelock.h"
#include "platform/tests/mfc/CaughtException.h"
#include "platform/tests/win32/ScratchFolder.h"

#include <gtest/gtest.h>

namespace mfc_platform_file_test {

TEST(CFile, ShareFlagsDecideWhetherASecondOpenSucceeds) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("log.txt", "x");
    struct Case {
        UINT first;
        UINT second;
        bool opens;
    };
    // Each open states the access it wants and the access it denies to others. The second open
    // succeeds only if neither side wants what the other denies: two readers that deny writing
    // coexist, but a writer fails against a reader that denies writing.
    const Case cases[] = {
        {CFile::modeReadWrite | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {CFile::modeWrite | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeWrite | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyWrite, false},
        {CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
    };
    for (const Case& c : cases) {
        // Both objects live for one round, so the file is closed again before the next pair of
        // flags is tried.
        CFile first;
        ASSERT_TRUE(first.Open(path.c_str(), c.first));
        CFile second;
        CFileException error;
        // BOOL may be any nonzero number, so it is reduced to true or false before the comparison.
        EXPECT_EQ(second.Open(path.c_str(), c.second, &error) != FALSE, c.opens) << c.first << " then " << c.second;
        if (!c.opens) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
            EXPECT_EQ(error.m_strFileName, CString(path.c_str()));
        }
    }
}

TEST(CFile, CreateTruncatesUnlessAskedToKeepTheFile) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("f.bin", "old text");
    {
        // With modeNoTruncate an existing file keeps its 8 bytes; the same flags without it,
        // below, cut the file to zero.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(file.GetLength(), 8u);
    }
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(file.GetLength(), 0u);
    }
    CFile missing;
    CFileException error;
    std::wstring missingPath = folder / "missing.bin";
    EXPECT_FALSE(missing.Open(missingPath.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, CString(missingPath.c_str()));
    // After a failed Open the object holds no handle.
    EXPECT_EQ(missing.m_hFile, CFile::hFileNull);
}

TEST(CFile, ReadsWritesAndPositionsAndRaisesFileExceptions) {
    ScratchFolder folder;
    std::wstring path = folder / "data.bin";
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    EXPECT_EQ(file.GetFilePath(), CString(path.c_str()));
    EXPECT_EQ(file.GetFileName(), CString(L"data.bin"));
    file.Write("abcdef", 6);
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
    char buffer[8] = {};
    // From position 2 only four of the requested eight bytes are left. A short read is reported by
    // the count and does not throw.
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    FileErrorRecord seek = FileErrorOf([&] { file.Seek(-1, CFile::begin); });
    EXPECT_EQ(seek.cause, CFileException::badSeek);
    EXPECT_EQ(seek.osError, static_cast<LONG>(ERROR_NEGATIVE_SEEK));
    file.Flush();
    // Close resets the handle and lets the file be opened again by the reader below.
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);

    CFile reader(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    // The handle was opened for reading only, so the failure comes from the write itself, and the
    // exception still carries the path.
    FileErrorRecord write = FileErrorOf([&] { reader.Write("x", 1); });
    EXPECT_EQ(write.cause, CFileException::accessDenied);
    EXPECT_EQ(write.fileName, CString(path.c_str()));
}

TEST(CFile, RemoveAndRenameRaiseWithTheCauseAndName) {
    ScratchFolder folder;
    std::wstring from = folder.MakeFile("a.txt");
    std::wstring to = folder / "b.txt";
    CFile::Rename(from.c_str(), to.c_str());
    CFile::Remove(to.c_str());
    // The file is already gone after the Remove above, so this one must fail and name the path it
    // was given.
    FileErrorRecord remove = FileErrorOf([&] { CFile::Remove(to.c_str()); });
    EXPECT_EQ(remove.cause, CFileException::fileNotFound);
    EXPECT_EQ(remove.fileName, CString(to.c_str()));
    // The source vanished with the first rename, so this one finds no file.
    EXPECT_EQ(FileErrorOf([&] { CFile::Rename(from.c_str(), to.c_str()); }).cause, CFileException::fileNotFound);
}

TEST(CFile, DestroyingAnOpenFileReleasesIt) {
    ScratchFolder folder;
    std::wstring path = folder.MakeFile("f.bin");
    { CFile exclusive(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive); }
    CFile again;
    // An exclusive open would meet a sharing violation if the destroyed object still held its
    // handle.
    EXPECT_TRUE(again.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

TEST(CCriticalSection, LocksRecursivelyAndReportsTheOwner) {
    CCriticalSection lock;
    EXPECT_TRUE(lock.Lock());
    // The thread already owns the section, so this nests and does not block; it takes two Unlock
    // calls to give the section up, which the checks between them show.
    EXPECT_TRUE(lock.Lock(INFINITE));
    EXPECT_TRUE(platform::IsCriticalSectionOwnedByCurrentThread(&lock.m_sect));
    lock.Unlock();
    EXPECT_TRUE(platform::IsCriticalSectionOwnedByCurrentThread(lock));
    lock.Unlock();
    EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(lock));
}

TEST(CSingleLock, HoldsTheSectionUntilUnlockedOrDestroyed) {
    CCriticalSection section;
    {
        CSingleLock held(&section, TRUE);
        EXPECT_TRUE(held.IsLocked());
        EXPECT_TRUE(platform::IsCriticalSectionOwnedByCurrentThread(section));
        held.Lock();  // a second Lock of the same object takes nothing more
        // One Unlock is enough although Lock was called twice, because the object counts itself
        // only as locked or not.
        held.Unlock();
        EXPECT_FALSE(held.IsLocked());
        EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(section));
        // Locked again on purpose, so that leaving the block tests the release in the destructor.
        held.Lock();
    }
    EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(section));
    // Without the second argument the object starts unlocked, and the section stays free.
    CSingleLock later(&section);
    EXPECT_FALSE(later.IsLocked());
    EXPECT_FALSE(platform::IsCriticalSectionOwnedByCurrentThread(section));
}

}  // namespace mfc_platform_file_test
