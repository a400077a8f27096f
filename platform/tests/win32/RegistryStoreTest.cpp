// The registry's store: where the hives live, two processes sharing them, and
// damaged databases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/registry.h"
#include "platform/win32/internal/registry_hive.h"
#include "tests/support/CapturedStandardError.h"

namespace platform_registry_store_test {

namespace {

namespace fs = std::filesystem;

// The variable is read at each call, so the path follows a test that points ORVALEN_REGISTRY_DIR
// elsewhere. It must be set: getenv returns null for a missing variable, and no path can be built
// from that.
fs::path HiveFile(const char* hive = "HKEY_CURRENT_USER") {
    return fs::path(std::getenv("ORVALEN_REGISTRY_DIR")) / (std::string(hive) + ".sqlite");
}

// Binary mode keeps the bytes as they are on disk for the comparison before and after. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the key when it is missing, so callers need no setup. The first failing code is
// returned, which lets the damage test see the store's error from the create step.
LONG WriteDword(const wchar_t* keyPath, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc;
}

// Opens without creating, so a key that was never written comes back as an error instead of a
// fresh empty key.
LONG ReadDword(const wchar_t* keyPath, const wchar_t* name, DWORD* value) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD size = sizeof *value;
    rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc;
}

TEST(RegistryStore, ValuesOutliveTheConnectionInTheFolderTheEnvironmentNames) {
    ASSERT_EQ(WriteDword(L"Software\\Vantreol\\Store", L"Kept", 42), ERROR_SUCCESS);
    // Closing makes the read below reopen the store and find 42 in the file.
    platform::registry::CloseHives();
    EXPECT_TRUE(fs::exists(HiveFile()));
    DWORD value = 0;
    ASSERT_EQ(ReadDword(L"Software\\Vantreol\\Store", L"Kept", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
}

TEST(RegistryStore, WithoutTheOverrideHivesLiveInAPrivateFolderOfTheCompanyKey) {
    // Copied into a string because unsetenv may invalidate the pointer getenv returned, and the
    // value is needed again to restore the variable.
    const std::string overrideDir = std::getenv("ORVALEN_REGISTRY_DIR");
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    ::unsetenv("ORVALEN_REGISTRY_DIR");
    // Closed after the variable is gone and before the next write, so that this write opens the
    // hive afresh and picks its folder anew.
    platform::registry::CloseHives();
    platform::registry::SetCompanyFolder(L"Vantreol");

    // EXPECT, not ASSERT, from here on: a failure must not leave the test before the variable is
    // restored, or later tests in this process would run without the override.
    EXPECT_EQ(WriteDword(L"Software\\Vantreol\\Store", L"v", 1), ERROR_SUCCESS);
    platform::registry::CloseHives();
    const fs::path folder = config / "Vantreol";
    EXPECT_TRUE(fs::exists(folder / "HKEY_CURRENT_USER.sqlite"));
    // The mask leaves the nine read, write and execute bits; they must equal 0700, so group and
    // others get nothing.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    ::setenv("ORVALEN_REGISTRY_DIR", overrideDir.c_str(), 1);
}

// Several processes write into one hive at once; every write lands.
TEST(RegistryStore, ProcessesWritingAtOnceAllLand) {
    constexpr int kProcesses = 4;
    constexpr int kWrites = 50;
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        children[p] = ::fork();
        ASSERT_NE(children[p], -1);
        if (children[p] == 0) {
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::wstring name = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
                // The value tells writer and turn apart: p = 2 and i = 7 give 2007, and i stays
                // below 1000, so writers cannot overlap. The comparison adds 1 for a failed write.
                failures += WriteDword(L"Software\\Vantreol\\Shared", name.c_str(), p * 1000 + i) != ERROR_SUCCESS;
                // All writers also rewrite this one value, so they compete for a single entry too.
                // Who comes last is open, so its data is not checked.
                failures += WriteDword(L"Software\\Vantreol\\Shared", L"Last", p) != ERROR_SUCCESS;
            }
            // _exit runs no destructors or exit handlers, so the child closes its hives itself.
            // Leaving that way also keeps it from returning into GoogleTest and running further
            // tests.
            platform::registry::CloseHives();
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWrites; ++i) {
            std::wstring name = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
            DWORD value = 0;
            ASSERT_EQ(ReadDword(L"Software\\Vantreol\\Shared", name.c_str(), &value), ERROR_SUCCESS);
            EXPECT_EQ(value, static_cast<DWORD>(p * 1000 + i));
        }
    HKEY shared = nullptr;
    DWORD values = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vantreol\\Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // 4 * 50 + 1 = 201: a lost write lowers the count, and a second entry for "Last" would raise
    // it.
    EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kWrites + 1));
    RegCloseKey(shared);
}

// Processes that start together on a new folder: each one opens a key every
// hive has, writes and reads back its own value, while the others create the
// hive files at the same moment. Many rounds, bounded in time.
TEST(RegistryStore, ProcessesStartingTogetherOnANewFolderAllSucceed) {
    constexpr int kProcesses = 6;
    constexpr int kRounds = 25;
    constexpr auto kTimeBudget = std::chrono::seconds(20);
    const std::string baseDir = std::getenv("ORVALEN_REGISTRY_DIR");
    const auto start = std::chrono::steady_clock::now();
    // The clock is checked between rounds, so a round that has begun is finished even past the 20
    // seconds.
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - start < kTimeBudget; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        platform::registry::CloseHives();
        ::setenv("ORVALEN_REGISTRY_DIR", (baseDir + "/fresh" + std::to_string(round)).c_str(), 1);
        // Nothing is written to this pipe. A read on it blocks while a write end is open anywhere,
        // so the children wait until the parent closes its own. A child closes its inherited copy
        // first, since it would otherwise wait for itself.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t children[kProcesses];
        for (int p = 0; p < kProcesses; ++p) {
            children[p] = ::fork();
            ASSERT_NE(children[p], -1);
            if (children[p] == 0) {
                ::close(gate[1]);
                char go = 0;
                (void)::read(gate[0], &go, 1);  // every child starts when the parent closes the gate
                // The first failing step sets the code and the later ones are skipped, so the exit
                // status names the step that went wrong.
                int code = 0;
                HKEY software = nullptr;
                if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &software) != ERROR_SUCCESS)
                    code = 1;
                else
                    RegCloseKey(software);
                const std::wstring name = L"p" + std::to_wstring(p);
                DWORD value = 0;
                if (!code && WriteDword(L"Software\\Vantreol\\Start", name.c_str(), 100 + p) != ERROR_SUCCESS)
                    code = 2;
                if (!code && (ReadDword(L"Software\\Vantreol\\Start", name.c_str(), &value) != ERROR_SUCCESS ||
                              value != static_cast<DWORD>(100 + p)))
                    code = 3;
                platform::registry::CloseHives();
                ::_exit(code);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opening Software, 2: writing, 3: reading back";
        }
        // Leaves the loop and not the test, so the variable is still restored below.
        if (HasFailure())
            break;
    }
    platform::registry::CloseHives();
    ::setenv("ORVALEN_REGISTRY_DIR", baseDir.c_str(), 1);
}

// A damaged or unreadable hive: reads and writes fail with the store's error
// (never as a missing key: every hive has "Software"), the other hive works
// on, the damage is reported and the file stays as it was.
TEST(RegistryStore, ADamagedHiveFailsWithItsErrorAndIsLeftAlone) {
    enum class Damage { NotADatabase, DamagedPages, FolderInItsPlace };
    struct Case {
        const char* what;
        Damage damage;
        LONG storeError;
    };
    const Case cases[] = {
        {"text instead of a database", Damage::NotADatabase, ERROR_REGISTRY_CORRUPT},
        {"a database with overwritten pages", Damage::DamagedPages, ERROR_REGISTRY_CORRUPT},
        {"a folder where the file should be", Damage::FolderInItsPlace, ERROR_ACCESS_DENIED},
    };
    const std::string baseDir = std::getenv("ORVALEN_REGISTRY_DIR");
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::registry::CloseHives();
        ::setenv("ORVALEN_REGISTRY_DIR", (baseDir + "/case" + std::to_string(round++)).c_str(), 1);
        // Asked for after the variable has changed, so it lies in this case's own folder, such as
        // case0.
        const fs::path file = HiveFile();
        switch (c.damage) {
            case Damage::NotADatabase:
                fs::create_directories(file.parent_path());
                std::ofstream(file) << "these are not the settings you are looking for\n";
                break;
            case Damage::DamagedPages: {
                for (int i = 0; i < 200; ++i)
                    ASSERT_EQ(WriteDword(L"Software\\Vantreol\\Many", std::to_wstring(i).c_str(), i), ERROR_SUCCESS);
                // Closed before the file is touched, so that no open connection still holds the
                // old pages.
                platform::registry::CloseHives();
                std::string bytes = ReadFile(file);
                ASSERT_GT(bytes.size(), 3 * 4096u);
                // The first 4096 bytes stay, with the header that marks an SQLite file, so it
                // still begins like a database while the rest no longer holds valid pages.
                std::fill(bytes.begin() + 4096, bytes.end(), '\xA5');
                std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
                break;
            }
            case Damage::FolderInItsPlace:
                fs::create_directories(file);
                break;
        }
        // A folder has no bytes to compare; that case checks at the end that it is still a folder.
        const std::string before = fs::is_regular_file(file) ? ReadFile(file) : std::string();

        CapturedStandardError captured;
        HKEY key = nullptr;
        DWORD value = 0, size = sizeof value;
        wchar_t name[64];
        DWORD count = 64;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), c.storeError);
        // Goes straight to the predefined key, so the value query has to return the store's error
        // itself, with no open before it to fail.
        EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  c.storeError);
        EXPECT_EQ(RegEnumKeyExW(HKEY_CURRENT_USER, 0, name, &count, nullptr, nullptr, nullptr, nullptr),
                  c.storeError);
        EXPECT_EQ(WriteDword(L"Software\\Vantreol", L"v", 1), c.storeError);
        EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  c.storeError);
        const std::string report = captured.Text();
        EXPECT_NE(report.find(file.string()), std::string::npos) << report;
        // Searching from both ends gives the same offset when the text occurs once, so the five
        // failing calls above must share one report.
        EXPECT_EQ(report.find("Orvalen registry"), report.rfind("Orvalen registry")) << "reported once: " << report;

        HKEY machine = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Vantreol", 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &machine, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(machine);

        // Closed before the comparison, so that a write made on closing would show as well.
        platform::registry::CloseHives();
        if (c.damage == Damage::FolderInItsPlace)
            EXPECT_TRUE(fs::is_directory(file));
        else
            EXPECT_EQ(ReadFile(file), before);
    }
    ::setenv("ORVALEN_REGISTRY_DIR", baseDir.c_str(), 1);
}

}  // namespace

}  // namespace platform_registry_store_test
