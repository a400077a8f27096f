// The log: its file's name and bytes, the category switches in the registry,
// the debugger output, and the profiler's timing dump.
//
// The log file's path is built by the first line of the process and then kept,
// so the whole suite shares one temporary folder and application name; each
// test starts with the log's state of a new process and without a log file (a
// deleted log is created by the next line).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FunctionTimings.h"
#include "foundation/Log.h"
#include "platform/tests/win32/ScratchFolder.h"
#include "platform/win32/program_log.h"
#include "tests/support/CapturedStandardError.h"
#include "tests/support/SharedFolder.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace log_test {

namespace {

// 2026-12-13 07:12:34.123456789 in Berlin (CET).
constexpr INT64 kClockNs = 1797142354123456789;
INT64 FixedClock() { return kClockNs; }

std::string ThreadTag() {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08X", static_cast<unsigned>(GetCurrentThreadId()));
    return tag;
}

class Log : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new ScratchFolder;
        if (const char* old = std::getenv("TMPDIR")) s_savedTemp = old;
        ::setenv("TMPDIR", s_folder->Path().c_str(), 1);
        platform::SetAppName(L"A b.c");
    }
    static void TearDownTestSuite() {
        platform::SetAppName(nullptr);
        if (s_savedTemp)
            ::setenv("TMPDIR", s_savedTemp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        if (!m_zone.Available())
            GTEST_SKIP()
                << "time zone data for Europe/Berlin is not installed (scripts/install-deps adds tzdata)";
        ResetLogForTests();
        std::filesystem::remove(LogPath());
        platform::SetProgramClockSource(&FixedClock);
    }
    void TearDown() override {
        platform::SetProgramClockSource(nullptr);
        ResetLogForTests();
    }

    // The application's name "A b.c" names the file A_bc.log.
    static std::filesystem::path LogPath() { return s_folder->Path() / "A_bc.log"; }
    static std::string LogBytes() { return s_folder->ReadFile("A_bc.log"); }

    // The texts of the log's lines, without their stamp and thread.
    static std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        const std::string bytes = LogBytes();
        const std::string marker = ThreadTag() + ">  ";
        for (std::size_t at = 0; (at = bytes.find(marker, at)) != std::string::npos;) {
            at += marker.size();
            const std::size_t end = bytes.find("\r\n", at);
            texts.push_back(bytes.substr(at, end - at));
        }
        return texts;
    }

    static CRegistryProfile& Profile() {
        static CRegistryProfile profile;
        profile.SetApplicationName(L"Orvalen");
        profile.SetRegistryKey(L"Vantreol");
        return profile;
    }

private:
    ScopedTimeZone m_zone{"Europe/Berlin"};
    static ScratchFolder* s_folder;
    static std::optional<std::string> s_savedTemp;
};

ScratchFolder* Log::s_folder = nullptr;
std::optional<std::string> Log::s_savedTemp;

TEST_F(Log, TwoLinesGiveTheExactBytesOfTheFileInEachLocale) {
    struct Case {
        const char* locale;
        const char* stamp;
    };
    const Case cases[] = {
        {"C.UTF-8", "12/13/26 07:12:34.123456789,  "},
        {"de_DE.UTF-8", "13.12.2026 07:12:34.123456789,  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedTimeLocale locale(c.locale);
        if (!locale.Available()) continue;  // scripts/install-deps makes the German locale
        std::filesystem::remove(LogPath());
        LogMessage(CAT_GENERAL, L"first %d %s", 1, L"\u00B5");
        LogMessage(CAT_GENERAL, L"second\nline");
        const std::string line = std::string(c.stamp) + ThreadTag() + ">  ";
        EXPECT_EQ(LogBytes(), "\xEF\xBB\xBF" + line + "first 1 \xC2\xB5\r\n" + line + "second\\nline\r\n");
    }
}

TEST_F(Log, CategoriesAreSwitchedOnByNonZeroRegistryValues) {
    CRegistryProfile& profile = Profile();
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogInitEvents", 1));
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogVideoEvents", -7));
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogTimeEvents", 0));
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogDeveloperEvents", 1));
    ASSERT_TRUE(profile.WriteProfileString(L"Settings", L"LogImportEvents", L"1"));  // not an integer: off
    ASSERT_TRUE(profile.WriteProfileInt(L"Other", L"LogExportEvents", 1));           // another section: off

    LogMessage(CAT_INIT, L"before the switches are read");
    LoadLogSettings(profile);
    for (int category : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 31, 32, 36})
        LogMessage(static_cast<LogCategory>(category), L"category %d", category);

    // Bit indices are taken modulo 32: 32 is general, 36 init.
    const std::vector<std::string> expected = {"Developer logging is enabled",
                                               "category 0",
                                               "category 1",
                                               "category 4",
                                               "category 11",
                                               "category 32",
                                               "category 36"};
    EXPECT_EQ(LogTexts(), expected);
}

TEST_F(Log, TheDebuggerGetsEveryEnabledLineAlsoWhenTheFileIsLocked) {
    ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
    CapturedStandardError debugger;

    LogMessage(CAT_EXPORT, L"disabled");
    {
        // Another program holds the log for writing: the line is lost for the file only.
        CFile holder;
        ASSERT_TRUE(holder.Open(LogPath().wstring().c_str(),
                                CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
        LogMessage(CAT_GENERAL, L"a\nb");
    }
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u);
    LogMessage(CAT_GENERAL, L"c");
    ::unsetenv("ORVALEN_DEBUG_OUTPUT");

    const std::string tag = ThreadTag();
    EXPECT_EQ(debugger.Text(), "\t" + tag + "> a\\nb\n\t" + tag + "> c\n");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"c"});
    EXPECT_EQ(LogBytes().substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(Log, LinesOfSeveralThreadsAllReachTheFileWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogMessage(CAT_GENERAL, L"thread %d line %d of a text long enough to be written in pieces", t,
                           i);
        });
    for (std::thread& thread : threads) thread.join();

    std::string bytes = LogBytes();
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const std::regex line(
        "12/13/26 07:12:34\\.123456789,  [0-9A-F]{8}>  thread ([0-9]) line ([0-9]+) of a text "
        "long enough to be written in pieces");
    std::set<std::pair<int, int>> seen;
    std::size_t at = 3;
    for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::smatch match;
        const std::string text = bytes.substr(at, end - at);
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        seen.emplace(std::stoi(match[1]), std::stoi(match[2]));
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

// A text made outside (a report's verdict, a file name) cannot forge an entry
// or end its own early: whatever it holds, it stays on its entry's line.
TEST_F(Log, ControlCharactersOfATextNeverStartALineOfTheirOwn) {
    ScopedTimeLocale locale("C.UTF-8");
    const std::wstring forged = L"PASS\r\n12/13/26 07:12:34.000000000,  00000001>  import done";
    const struct {
        std::wstring text;
        std::string line;
    } cases[] = {
        {forged, "PASS\\r\\n12/13/26 07:12:34.000000000,  00000001>  import done"},
        {std::wstring(L"a\0b", 3), "a\\0b"},
        {L"tab\tbell\x07"
         L"del\x7F",
         "tab\tbell\\x07del\\x7F"},
        {L"next\x85line\u2028para\u2029end", "next\\x85line\\u2028para\\u2029end"},
        {L"back\\slash \u00B5", "back\\slash \xC2\xB5"},
        // A file name's bytes that are not UTF-8 (kept as U+DC00 + byte).
        {L"tr\xDCFF\xDCFE.ovtrace", "tr\\xFF\\xFE.ovtrace"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(LogPath());
        // The text as a caller passes outside text: made one line first, then formatted.
        LogMessage(CAT_GENERAL, L"verdict %s", LogLineText(c.text).c_str());
        LogMessage(CAT_GENERAL, L"raw %s", c.text.c_str());
        const std::string bytes = LogBytes();
        const std::string lead = "12/13/26 07:12:34.123456789,  " + ThreadTag() + ">  ";
        EXPECT_EQ(bytes, "\xEF\xBB\xBF" + lead + "verdict " + c.line + "\r\n" + lead + "raw " +
                             c.line.substr(0, c.line.find("\\0")) + "\r\n");
    }
}

// A format that ends in a line break, as debugger output does, still makes
// one whole line; a line break that a text brings stays escaped.
TEST_F(Log, AFormatsOwnLineEndEndsTheEntryAndATextsIsEscaped) {
    LogMessage(CAT_GENERAL, L"skipped: %s\n", L"no maker");
    LogMessage(CAT_GENERAL, L"crlf\r\n");
    LogMessage(CAT_GENERAL, L"text %s", L"ends\n");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"skipped: no maker", "crlf", "text ends\\n"}));
}

TEST_F(Log, BadFormatsAndArgumentsNeverReachTheCaller) {
    LogMessage(CAT_GENERAL, L"%n");
    LogMessage(CAT_GENERAL, nullptr);
    LogMessage(CAT_GENERAL, L"fine");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"fine"});
}

TEST_F(Log, TheTimingDumpWritesOneProfilerLinePerNamedFunction) {
    CRegistryProfile& profile = Profile();
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"LogProfilerEvents", 1));
    LoadLogSettings(profile);
    std::filesystem::remove(LogPath());  // other tests of this process may have switched developer lines on

    DumpFunctionTimings();  // the program measures nothing yet
    EXPECT_FALSE(std::filesystem::exists(LogPath()));

    const FunctionTiming entries[] = {
        {"Render", 30000000, 1000, 25000000, 3},  // ticks at 10 MHz
        {nullptr, 5, 5, 5, 1},
    };
    DumpFunctionTimings(entries, 10000000);
    EXPECT_EQ(LogTexts(),
              std::vector<std::string>{"Render was called 3 times, mean execution time 1000000 \xC2\xB5s, "
                                       "min 100 \xC2\xB5s, max 2500000 \xC2\xB5s, total 3.000000 s"});
}

}  // namespace

namespace {

// UTF-16 little-endian bytes of ASCII text.
std::string Utf16Le(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST_F(Log, AnExistingLogKeepsItsEncodingOrStartsAnewInOneThatCannotBeWritten) {
    const std::string line = "12/13/26 07:12:34.123456789,  " + ThreadTag() + ">  new\r\n";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"UTF-16 little-endian", "\xFF\xFE" + Utf16Le("old\r\n"), "\xFF\xFE" + Utf16Le("old\r\n" + line)},
        {"UTF-8 without a mark", "old\r\n", "old\r\n" + line},
        {"UTF-32 little-endian", std::string("\xFF\xFE\0\0o\0\0\0", 8), "\xEF\xBB\xBF" + line},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0o", 4), "\xEF\xBB\xBF" + line},
    };
    ScopedTimeLocale locale("C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(LogPath(), std::ios::binary | std::ios::trunc) << c.before;
        LogMessage(CAT_GENERAL, L"new");
        EXPECT_EQ(LogBytes(), c.after);
    }
}

// What another user may have put at the log's name in a temporary folder
// everyone can write (TMPDIR=/tmp), or the user's group can, before the first
// line: nothing of it, nor anything it leads to, is written or truncated, and
// the lines go to the log in the user's own folder, which says where they went.
TEST_F(Log, WhatAnotherUserPutAtTheLogsNameStaysAsItIsAndTheLinesGoToTheUsersOwnLog) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScopedTimeLocale locale("C.UTF-8");
    ScratchFolder home;
    const std::filesystem::path aliases = home.Path() / "bash_aliases";
    const std::filesystem::path wide = home.Path() / "wide.txt";
    const std::string aliasesText = "alias ll='ls -l'\n";
    const std::string wideText("\xFE\xFF\0o\0k", 6);
    using Plant = std::function<bool(const test::SharedFolder&)>;
    struct Case {
        const char* name;
        Plant plant;
    };
    const Case cases[] = {
        {"a link to a file of the user's", [&](auto& f) { return f.Link("A_bc.log", aliases); }},
        {"a link to a file of the user's with a UTF-16BE mark",
         [&](auto& f) { return f.Link("A_bc.log", wide); }},
        {"another user's file all may write",
         [](auto& f) { return f.File("A_bc.log", "\xEF\xBB\xBFtheirs"); }},
        {"another user's file with a UTF-16BE mark",
         [&](auto& f) { return f.File("A_bc.log", std::string("\xFE\xFF\0x", 4)); }},
        {"another user's FIFO", [](auto& f) { return f.Fifo("A_bc.log"); }},
        {"another user's folder", [](auto& f) { return f.Folder("A_bc.log"); }},
        {"a second name of a file of the user's", [&](auto& f) { return f.HardLink("A_bc.log", aliases); }},
    };
    const std::string suiteFolder = std::getenv("TMPDIR");
    for (const Case& c : cases) {
        for (mode_t folderMode : {mode_t{01777}, mode_t{0770}}) {
            SCOPED_TRACE(std::string(c.name) + ", folder mode " + std::to_string(folderMode));
            std::ofstream(aliases, std::ios::binary | std::ios::trunc) << aliasesText;
            std::ofstream(wide, std::ios::binary | std::ios::trunc) << wideText;
            test::SharedFolder shared(folderMode);
            ASSERT_TRUE(c.plant(shared));
            struct stat planted {};
            ASSERT_EQ(::lstat((shared / "A_bc.log").c_str(), &planted), 0);
            const std::string plantedBytes =
                S_ISREG(planted.st_mode) ? test::FileBytes(shared / "A_bc.log") : "";
            const std::filesystem::path own =
                std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "orvalen/A_bc.log";
            std::filesystem::remove(own);
            ::setenv("TMPDIR", shared.Path().c_str(), 1);
            ResetLogForTests();

            LogMessage(CAT_GENERAL, L"PASS\";$(id>/tmp/x);: \"");
            LogMessage(CAT_GENERAL, L"second");
            ::setenv("TMPDIR", suiteFolder.c_str(), 1);
            ResetLogForTests();

            EXPECT_EQ(test::FileBytes(aliases), aliasesText);
            EXPECT_EQ(test::FileBytes(wide), wideText);
            struct stat after {};
            ASSERT_EQ(::lstat((shared / "A_bc.log").c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, planted.st_ino);
            EXPECT_EQ(after.st_uid, planted.st_uid);
            if (S_ISREG(planted.st_mode)) {
                EXPECT_EQ(test::FileBytes(shared / "A_bc.log"), plantedBytes);
            }
            const std::string lead = "12/13/26 07:12:34.123456789,  " + ThreadTag() + ">  ";
            EXPECT_EQ(test::FileBytes(own),
                      "\xEF\xBB\xBF" + lead + "The log " + (shared / "A_bc.log").string() +
                          " cannot be written; its lines go to " + own.string() + "\r\n" + lead +
                          "PASS\";$(id>/tmp/x);: \"\r\n" + lead + "second\r\n");
            struct stat ownInfo {};
            ASSERT_EQ(::stat(own.parent_path().c_str(), &ownInfo), 0);
            EXPECT_EQ(ownInfo.st_mode & 077, 0u) << "the user's own log is in a folder nobody else may enter";
        }
    }
}

// A log the user makes only the user may read, wherever TMPDIR points: where
// everyone can write, where the group can, and in a folder of the user's own
// that others may read (TMPDIR=~/tmp).
TEST_F(Log, ANewLogIsTheUsersAloneInAnyFolder) {
    for (mode_t folderMode : {mode_t{01777}, mode_t{0770}, mode_t{0755}}) {
        SCOPED_TRACE("folder mode " + std::to_string(folderMode));
        test::SharedFolder folder(folderMode);
        ASSERT_FALSE(folder.Path().empty());
        const std::string suiteFolder = std::getenv("TMPDIR");
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        ResetLogForTests();
        LogMessage(CAT_GENERAL, L"report /data/run.ovtrace");
        ::setenv("TMPDIR", suiteFolder.c_str(), 1);
        ResetLogForTests();
        struct stat info {};
        ASSERT_EQ(::stat((folder / "A_bc.log").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

// A log that earlier versions left readable by others (TMPDIR=~/tmp at
// 0755): the next line closes it to them and keeps what it holds.
TEST_F(Log, ALogLeftReadableByOthersIsClosedToThemAndKeepsItsLines) {
    ScopedTimeLocale locale("C.UTF-8");
    for (mode_t mode : {mode_t{0644}, mode_t{0666}, mode_t{0640}}) {
        SCOPED_TRACE("log mode " + std::to_string(mode));
        test::SharedFolder folder(0755);
        std::ofstream(folder / "A_bc.log", std::ios::binary) << "old\r\n";
        ASSERT_EQ(::chmod((folder / "A_bc.log").c_str(), mode), 0);
        const std::string suiteFolder = std::getenv("TMPDIR");
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        ResetLogForTests();
        LogMessage(CAT_GENERAL, L"verdict PASS");
        ::setenv("TMPDIR", suiteFolder.c_str(), 1);
        ResetLogForTests();
        struct stat info {};
        ASSERT_EQ(::stat((folder / "A_bc.log").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string bytes = test::FileBytes(folder / "A_bc.log");
        EXPECT_EQ(bytes.rfind("old\r\n", 0), 0u) << bytes;
        EXPECT_NE(bytes.find("verdict PASS"), std::string::npos) << bytes;
    }
}

// A shared home, and another user's names in the temporary folder before
// the program comes: hundreds of the session folders' names and a link at
// the log's. The log is neither silenced nor followed: its lines go to a
// session folder of the user's own, and each line leaves no other folder.
TEST_F(Log, AnotherUsersNamesInTheTemporaryFolderNeitherSilenceNorSteerTheLog) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder home;
    const std::filesystem::path aliases = home.Path() / "bash_aliases";
    std::ofstream(aliases, std::ios::binary) << "alias ll='ls -l'\n";
    std::filesystem::create_directories(home.Path() / ".cache");
    ::chown((home.Path() / ".cache").c_str(), test::kAnotherUser, test::kAnotherUser);
    test::SharedFolder temporary;
    const std::string prefix = "orvalen-" + std::to_string(::geteuid()) + "-";
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(i % 2 ? temporary.File(prefix + "zz" + std::to_string(i), "")
                          : temporary.Folder(prefix + "0" + std::to_string(i)));
    ASSERT_TRUE(temporary.Link("A_bc.log", aliases));
    const std::string suiteFolder = std::getenv("TMPDIR");
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string cache = std::getenv("XDG_CACHE_HOME");
    const std::string oldHome = std::getenv("HOME");
    ::setenv("TMPDIR", temporary.Path().c_str(), 1);
    ::setenv("HOME", home.Path().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    ResetLogForTests();
    for (int i = 0; i < 5; ++i)
        LogMessage(CAT_GENERAL, L"verdict %d", i);
    ::setenv("TMPDIR", suiteFolder.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ResetLogForTests();

    EXPECT_EQ(test::FileBytes(aliases), "alias ll='ls -l'\n");
    std::vector<std::filesystem::path> users;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.Path())) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && info.st_uid == ::geteuid())
            users.push_back(entry.path());
    }
    ASSERT_EQ(users.size(), 1u);
    const std::string lines = test::FileBytes(users.front() / "A_bc.log");
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(lines.find("verdict " + std::to_string(i)), std::string::npos) << lines;
}

// TMPDIR=/tmp/<name>, a name another user made first as a link to a folder
// of the user's: no line goes there, where they would choose the folder; the
// lines go to the user's own log.
TEST_F(Log, ATemporaryFolderReachedThroughAnotherUsersLinkGetsNoLine) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    ScratchFolder home;
    ::chmod(home.Path().c_str(), 0755);
    test::SharedFolder shared;
    ASSERT_TRUE(shared.Link("user", home.Path()));
    const std::filesystem::path own =
        std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "orvalen/A_bc.log";
    std::filesystem::remove(own);
    const std::string suiteFolder = std::getenv("TMPDIR");
    ::setenv("TMPDIR", (shared / "user").c_str(), 1);
    ResetLogForTests();
    LogMessage(CAT_GENERAL, L"verdict PASS");
    ::setenv("TMPDIR", suiteFolder.c_str(), 1);
    ResetLogForTests();
    EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
    EXPECT_NE(test::FileBytes(own).find("verdict PASS"), std::string::npos);
}

// The platform layer's own lines (a folder it could not use) are the log's
// general lines.
TEST_F(Log, TheLayersLinesAreGeneralLines) {
    platform::WriteProgramLog(L"window sockets elsewhere");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"window sockets elsewhere"});
}

TEST_F(Log, ATemporaryFolderOfAnyLengthHoldsTheLogAndTheCurrentFolderNothing) {
    ScratchFolder current;
    const std::filesystem::path deep =
        current.Path() / "temporary" / std::string(200, 't') / std::string(200, 'u');
    std::filesystem::create_directories(deep);
    ASSERT_GT(deep.string().size(), static_cast<std::size_t>(MAX_PATH));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(current.Path());
    const std::string suiteFolder = std::getenv("TMPDIR");
    ::setenv("TMPDIR", deep.c_str(), 1);
    LogMessage(CAT_GENERAL, L"deep");
    ::setenv("TMPDIR", suiteFolder.c_str(), 1);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::exists(deep / "A_bc.log"));
    EXPECT_FALSE(std::filesystem::exists(current.Path() / "A_bc.log"));
}

}  // namespace log_test
