// Files made new under a drawn name: whatever stands at a drawn name is passed
// over untouched, and the numbers cannot be had again by seeding rand.
#include "foundation/NewFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/utf8.h"
#include "tests/support/SharedFolder.h"

namespace new_file_test {

namespace {

namespace fs = std::filesystem;

// Names "n<number>" in the folder, drawn from a list.
struct Drawn {
    explicit Drawn(const fs::path& folder, std::deque<std::uint32_t> numbers) : folder(folder), numbers(numbers) {}
    CString operator()(std::uint32_t number) const {
        return platform::Utf8ToWide((folder / ("n" + std::to_string(number))).string()).c_str();
    }
    std::uint32_t Draw() {
        const std::uint32_t next = numbers.front();
        numbers.pop_front();
        return next;
    }
    fs::path folder;
    std::deque<std::uint32_t> numbers;
};

// The path of a made file, its handle closed.
CString MadePath(const NewFile& made) {
    if (made.handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(made.handle);
    return made.path;
}

TEST(NewFile, ANameThatIsTakenInAnyWayIsPassedOverUntouched) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    std::ofstream(elsewhere.Path() / "notes") << "keep";
    std::ofstream(folder.Path() / "n1") << "a file";
    fs::create_directory(folder.Path() / "n2");
    fs::create_symlink(elsewhere.Path() / "notes", folder.Path() / "n3");
    fs::create_symlink(elsewhere.Path() / "made", folder.Path() / "n4");
    ASSERT_EQ(::mkfifo((folder.Path() / "n5").c_str(), 0600), 0);
    Drawn drawn(folder.Path(), {1, 2, 3, 4, 5, 6, 7});

    const CString made = MadePath(CreateNewFileNamed(drawn, [&] { return drawn.Draw(); }));
    EXPECT_EQ(made, drawn(6));
    EXPECT_EQ(drawn.numbers.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.Path() / "n6")));
    EXPECT_EQ(fs::file_size(folder.Path() / "n6"), 0u);
    EXPECT_EQ(folder.ReadFile("n1"), "a file");
    EXPECT_EQ(elsewhere.ReadFile("notes"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere.Path() / "made"));
}

TEST(NewFile, NoFileWhenEveryDrawIsTakenOrTheFolderRefuses) {
    ScratchFolder folder;
    std::ofstream(folder.Path() / "n9") << "";
    int draws = 0;
    EXPECT_EQ(MadePath(CreateNewFileNamed(Drawn(folder.Path(), {}), [&] { return ++draws, 9u; })), CString());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(draws, kMaxNameDraws);

    draws = 0;
    EXPECT_EQ(MadePath(CreateNewFileNamed(Drawn(folder.Path() / "missing", {}), [&] { return ++draws, 1u; })),
              CString());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(draws, 1) << "a folder that refuses every name is not asked again";
}

// The C run time's rand, seeded with the start time that ps shows, gives the
// same numbers again to whoever seeds it so.
TEST(NewFile, TheNumbersDoNotRepeatWithRandsSeed) {
    std::srand(1);
    const std::uint32_t first = UnpredictableNumber();
    std::srand(1);
    EXPECT_NE(UnpredictableNumber(), first);
}

// A name made in a folder everyone can write only the user may read.
TEST(NewFile, ANewFileWhereEveryoneCanWriteIsTheUsersAlone) {
    test::SharedFolder shared;
    ASSERT_FALSE(shared.Path().empty());
    const CString made = MadePath(CreateNewFileNamed(Drawn(shared.Path(), {}), [] { return 7u; }));
    ASSERT_FALSE(made.IsEmpty());
    struct stat info {};
    ASSERT_EQ(::stat((shared / "n7").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace

}  // namespace new_file_test
