// The one main of every test program. Each test runs in its own process
// (CTest starts one per test), so each gets a registry and a home of its own.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh folder for the registry hives and the user's configuration,
// removed again when the test ends.
class FreshUserFolders : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-test-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) {
            m_root = made;
            ::setenv("ORVALEN_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
            // Nothing a test does reaches the desktop of the person running it:
            // the user's data, the folders written for all users, the runtime
            // folder of the window sockets and the session bus are all private
            // (the bus address names a socket that does not exist).
            ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
            ::setenv("XDG_DATA_DIRS", ((m_root / "system-data").string() + ":/usr/share").c_str(), 1);
            ::setenv("XDG_CONFIG_DIRS", (m_root / "system-config").c_str(), 1);
            std::filesystem::create_directory(m_root / "runtime");
            std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
            ::setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
            ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (m_root / "no-session-bus").string()).c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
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
    ::testing::AddGlobalTestEnvironment(new FreshUserFolders);
    return RUN_ALL_TESTS();
}
