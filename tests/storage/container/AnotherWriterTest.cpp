// A block file's file written by a program that takes no part in the sharing
// (a copy coming in, a file written over or cut in place): from then on the
// block file writes nothing into it and cuts nothing off it, whatever it is
// asked, so the file stays byte for byte as that program left it. The bytes
// decide: what only changes the file's names, permissions or times, or
// writes its own bytes back (touch, a backup or sync tool), is no such write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows.h"
#include "storage/container/BlockFile.h"
#include "storage/container/File.h"
#include "tests/storage/TraceFileImage.h"
#include "tests/storage/TraceFileSupport.h"

namespace another_writer_test {
namespace {

namespace fs = std::filesystem;
using DM::StorageResult;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Append(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Past the file system's clock tick, so that a write shows in the file's times.
void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Writes bytes at offset in place, the rest of the file as it was (dd with
// conv=notrunc).
void WriteInPlace(const fs::path& path, std::uint64_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file << bytes;
}

// Where the header puts the last commit's directory.
std::uint64_t DirectoryOffsetOf(const fs::path& path) {
    const std::string bytes = ReadAll(path);
    std::uint64_t offset = 0;
    for (int i = 7; i >= 0; --i)
        offset = offset << 8 | static_cast<std::uint8_t>(bytes.at(8 + i));
    return offset;
}

// Sets the file's access and write times to these, or back by a day.
void SetTimes(const fs::path& path, const std::optional<std::pair<timespec, timespec>>& times = std::nullopt) {
    struct stat found;
    ASSERT_EQ(::stat(path.c_str(), &found), 0);
    timespec set[2] = {found.st_atim, found.st_mtim};
    if (times) {
        set[0] = times->first;
        set[1] = times->second;
    } else {
        set[0].tv_sec -= 86400;
        set[1].tv_sec -= 86400;
    }
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), set, 0), 0);
}

std::pair<timespec, timespec> TimesOf(const fs::path& path) {
    struct stat found {};
    EXPECT_EQ(::stat(path.c_str(), &found), 0);
    return {found.st_atim, found.st_mtim};
}

// A file that calls a hook after each flush: another program writes while a
// commit runs.
class FileWrittenAtFlush : public io::File {
public:
    void Flush() override {
        io::File::Flush();
        if (atFlush)
            std::exchange(atFlush, nullptr)();
    }
    std::function<void()> atFlush;
};

class AnotherWriter : public test::TraceFolder {
protected:
    // A committed file of two blocks, block 1 rewritten since the commit.
    std::unique_ptr<DM::BlockFile> OpenWithChanges(std::unique_ptr<io::IFile> on = std::make_unique<io::File>()) {
        auto file = std::make_unique<DM::BlockFile>(DM::kTraceFileMagics, DM::kTraceFileVersion, std::move(on));
        EXPECT_EQ(file->Open(Path().c_str(), true, false), StorageResult::Ok);
        for (std::uint8_t seed : {1, 2}) {
            DM::BlockData block = test::MakeBlock(test::Filler(3000, seed));
            EXPECT_EQ(file->WriteBlock(block), StorageResult::Ok);
        }
        EXPECT_EQ(file->Commit(), StorageResult::Ok);
        DM::BlockData rewritten = test::MakeBlock(test::Filler(500, 3));
        rewritten.SetId(1);
        EXPECT_EQ(file->WriteBlock(rewritten), StorageResult::Ok);
        return file;
    }
    std::wstring Path() const { return PathOf("run.ovtrace"); }
    // A new, empty file in the folder, open for reading and writing.
    HANDLE MakeNew(const std::string& name) const {
        return CreateFileW(PathOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    fs::path File() const { return m_folder / "run.ovtrace"; }
};

// Every call that would write refuses, the first one that finds the change
// and every one after it, and the other program's bytes stay as they are.
TEST_F(AnotherWriter, WhatAnotherProgramWroteIsNeitherWrittenIntoNorCutOff) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> write;
    };
    const std::vector<Case> cases = {
        {"added to", [](const fs::path& f) { Append(f, std::string(5000, 'c')); }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"written over by a shorter file",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "another program's file"; }},
        {"written over by a file of its size, its times set back",
         [](const fs::path& f) {
             const auto times = TimesOf(f);
             std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(fs::file_size(f), 'o');
             SetTimes(f, times);
         }},
        {"its header changed in place, its times set back",
         [](const fs::path& f) {
             const auto times = TimesOf(f);
             std::string header = ReadAll(f).substr(0, 40);
             header[20] = static_cast<char>(header[20] ^ 0x10);  // the free bytes another version counts
             WriteInPlace(f, 0, header);
             SetTimes(f, times);
         }},
        {"its last directory written over in place", [](const fs::path& f) {
             WriteInPlace(f, DirectoryOffsetOf(f), std::string(20, 'o'));
         }},
    };
    using Call = std::function<StorageResult(DM::BlockFile&)>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"a commit", [](DM::BlockFile& f) { return f.Commit(); }},
        {"a block written", [](DM::BlockFile& f) {
             DM::BlockData block = test::MakeBlock(test::Filler(100, 9));
             return f.WriteBlock(block);
         }},
        {"a block deleted", [](DM::BlockFile& f) { return f.DeleteBlock(2); }},
    };
    for (const Case& c : cases) {
        for (const auto& [first, call] : calls) {
            SCOPED_TRACE(std::string(c.what) + ", found by " + first);
            std::unique_ptr<DM::BlockFile> file = OpenWithChanges();
            NextTick();
            ASSERT_NO_FATAL_FAILURE(c.write(File()));
            const std::string left = ReadAll(File());

            EXPECT_EQ(call(*file), StorageResult::WrittenElsewhere);
            EXPECT_FALSE(file->IsAsLeft());
            for (const auto& [then, next] : calls)
                EXPECT_EQ(next(*file), StorageResult::WrittenElsewhere) << then;
            EXPECT_EQ(file->CopyInto(MakeNew("copy.ovtrace"), false), StorageResult::WrittenElsewhere);
            EXPECT_EQ(file->Close(false), StorageResult::WrittenElsewhere);
            EXPECT_EQ(ReadAll(File()), left);
            EXPECT_TRUE(ReadAll(m_folder / "copy.ovtrace").empty()) << "nothing of theirs copied";
            fs::remove(m_folder / "copy.ovtrace");
        }
    }
}

// What changes only the file's names, permissions or times, a read, or its
// own bytes written back over it leaves it as the block file left it: it
// commits and copies on, and every block reads back.
TEST_F(AnotherWriter, NamesPermissionsTimesAndItsOwnBytesWrittenBackAreNoWrite) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> change;
    };
    const std::vector<Case> cases = {
        {"touched", [](const fs::path& f) { ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), nullptr, 0), 0); }},
        {"its times set back", [](const fs::path& f) { SetTimes(f); }},
        {"its bytes written back in place, as a sync tool does",
         [](const fs::path& f) { WriteInPlace(f, 0, ReadAll(f)); }},
        {"written over by a copy of itself",
         [](const fs::path& f) {
             const std::string copy = ReadAll(f);
             std::ofstream(f, std::ios::binary | std::ios::trunc) << copy;
         }},
        {"read", [](const fs::path& f) { (void)ReadAll(f); }},
        {"renamed and named back",
         [](const fs::path& f) {
             fs::rename(f, f.parent_path() / "moved");
             fs::rename(f.parent_path() / "moved", f);
         }},
        {"given a second name",
         [](const fs::path& f) {
             fs::remove(f.parent_path() / "second");
             fs::create_hard_link(f, f.parent_path() / "second");
         }},
        {"its permissions changed", [](const fs::path& f) {
             fs::permissions(f, fs::perms::group_read, fs::perm_options::add);
         }},
    };
    // The first call after the change finds it, as in the test above.
    const std::vector<std::pair<const char*, std::function<StorageResult(DM::BlockFile&)>>> firsts = {
        {"the block written next", [](DM::BlockFile&) { return StorageResult::Ok; }},
        {"a commit", [](DM::BlockFile& f) { return f.Commit(); }},
        {"the check",
         [](DM::BlockFile& f) { return f.IsAsLeft() ? StorageResult::Ok : StorageResult::WrittenElsewhere; }},
    };
    for (const Case& c : cases) {
        for (const auto& [first, call] : firsts) {
            SCOPED_TRACE(std::string(c.what) + ", found by " + first);
            std::unique_ptr<DM::BlockFile> file = OpenWithChanges();
            NextTick();
            c.change(File());
            EXPECT_EQ(call(*file), StorageResult::Ok);
            DM::BlockData added = test::MakeBlock(test::Filler(100, 9));
            EXPECT_EQ(file->WriteBlock(added), StorageResult::Ok);
            EXPECT_EQ(file->Commit(), StorageResult::Ok);
            EXPECT_TRUE(file->IsAsLeft());
            NextTick();
            c.change(File());
            EXPECT_EQ(file->CopyInto(MakeNew("copy.ovtrace"), false), StorageResult::Ok);
            EXPECT_EQ(file->Close(false), StorageResult::Ok);
            for (const fs::path& path : {File(), m_folder / "copy.ovtrace"}) {
                DM::BlockFile again(DM::kTraceFileMagics, DM::kTraceFileVersion);
                ASSERT_EQ(again.Open(path.wstring().c_str(), false, true), StorageResult::Ok) << path;
                for (const auto& [id, bytes] :
                     std::vector<std::pair<std::uint32_t, test::Bytes>>{{1, test::Filler(500, 3)},
                                                                        {2, test::Filler(3000, 2)},
                                                                        {added.GetId(), test::Filler(100, 9)}}) {
                    DM::BlockData block(0, 0);
                    EXPECT_EQ(again.ReadBlock(id, block), StorageResult::Ok) << path << " " << id;
                    EXPECT_EQ(test::ContentsOf(block), bytes) << path << " " << id;
                }
            }
            fs::remove_all(m_folder);
            fs::create_directory(m_folder);
        }
    }
}

// Another program adds to the file while a commit runs, after the check
// before it: the commit's cut behind its directory leaves those bytes, and
// nothing more is written.
TEST_F(AnotherWriter, BytesAddedWhileACommitRunsAreNotCutOff) {
    auto on = std::make_unique<FileWrittenAtFlush>();
    FileWrittenAtFlush& watched = *on;
    std::unique_ptr<DM::BlockFile> file = OpenWithChanges(std::move(on));
    std::string added;
    watched.atFlush = [&] {
        Append(File(), std::string(7000, 'c'));
        added = ReadAll(File());
    };
    EXPECT_EQ(file->Commit(), StorageResult::Ok);  // its header was written
    ASSERT_GT(added.size(), 7000u);
    const std::string after = ReadAll(File());
    EXPECT_EQ(after.size(), added.size());
    EXPECT_EQ(after.substr(added.size() - 7000), std::string(7000, 'c'));
    EXPECT_FALSE(file->IsAsLeft());
    DM::BlockData block = test::MakeBlock(test::Filler(100, 9));
    EXPECT_EQ(file->WriteBlock(block), StorageResult::WrittenElsewhere);
    const std::string left = ReadAll(File());
    file->Close(false);
    EXPECT_EQ(ReadAll(File()), left);
}

}  // namespace
}  // namespace another_writer_test
