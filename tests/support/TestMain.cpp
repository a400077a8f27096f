// The one main of every test program. CTest runs a program in a few shards,
// each a process that runs many tests, so each test gets a registry and a
// home of its own, as if it ran alone.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/registry_folder.h"

namespace {

// Points the registry hives and the user's folders into a folder. Nothing a
// test does reaches the desktop of the person running it: the user's data,
// the folders written for all users, the runtime folder of the window sockets
// and the session bus are all private (the bus address names a socket that
// does not exist).
void UseUserFoldersIn(const std::filesystem::path& root) {
    platform::registry::CloseHives();
    ::setenv("ORVALEN_REGISTRY_DIR", (root / "registry").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ((root / "system-data").string() + ":/usr/share").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "system-config").c_str(), 1);
    std::error_code ignored;
    std::filesystem::create_directory(root / "runtime", ignored);
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all, ignored);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-session-bus").string()).c_str(), 1);
}

std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-test-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

void RemoveFolder(const std::filesystem::path& root) {
    std::error_code ignored;
    if (!root.empty())
        std::filesystem::remove_all(root, ignored);
}

// The process's folders, for what runs outside a test (a suite's set-up),
// and each test's own, removed again when the test ends.
class FreshUserFolders : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        // The shard's tests are chosen by now; the programs a test starts run
        // the tests it names, not a shard of them.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        m_process = MakeFolder();
        if (!m_process.empty())
            UseUserFoldersIn(m_process);
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        m_test = MakeFolder();
        if (!m_test.empty())
            UseUserFoldersIn(m_test);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!m_process.empty())
            UseUserFoldersIn(m_process);
        RemoveFolder(m_test);
        m_test.clear();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        platform::registry::CloseHives();
        RemoveFolder(m_process);
    }

private:
    std::filesystem::path m_process;
    std::filesystem::path m_test;
};

}  // namespace

// The sanitizers' options, in the program itself so that every test process
// has them, also the ones a test starts (leaks inside system libraries are
// suppressed by the list in tests/lsan.supp).
extern "C" const char* __lsan_default_options() {
    return "suppressions=" ORV_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
// The time merge takes the data locks of two signals, either one first, but
// always under the trace lock, so the orders never meet; ThreadSanitizer does
// not see that lock and would report each pair as a possible deadlock.
extern "C" const char* __tsan_default_suppressions() { return "deadlock:DM::Signal::MergeTimeBlocks\n"; }

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C.UTF-8", 0);
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserFolders);
    return RUN_ALL_TESTS();
}
