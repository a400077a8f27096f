// The extension-library list: which records it takes from which exports, how
// often it frees each library, what it refuses to load, and that it never
// moves the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datatypes/DeviceDllInfo.h"
#include "datatypes/DllList.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"

namespace dll_list_test {

namespace {

namespace fs = std::filesystem;

constexpr int kInterfaceNumber = 0x5A5A1003;  // what the test libraries answer with
constexpr const char* kSingle = "GetOrvTestDllInfo";
constexpr const char* kMulti = "GetOrvTestMultiDllInfo";

// The list, with its records open to the tests.
class TestDllList : public CDllList {
public:
    std::vector<CDllInfo*> Records() const {
        std::vector<CDllInfo*> records;
        for (INT_PTR i = 0; i < m_dlls.GetSize(); ++i)
            records.push_back(m_dlls[i]);
        return records;
    }
    void Append(CDllInfo* info) { m_dlls.Add(info); }
};

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

// The loaded library that holds the address, or null.
HMODULE LoadedModuleAt(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

// A private folder of extension libraries, copied from the built ones, and a
// log of the libraries that were ever loaded (each notes itself).
class DllListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-dlls-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_folder = m_root / "dlls";
        fs::create_directory(m_folder);
        fs::permissions(m_folder, fs::perms::owner_all);
        m_loadLog = m_root / "loaded.txt";
        ::setenv("ORVALEN_TEST_LOAD_LOG", m_loadLog.c_str(), 1);
        m_startFolder = fs::current_path();
    }
    void TearDown() override {
        ::unsetenv("ORVALEN_TEST_LOAD_LOG");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Copies a built library into the folder under a name of its own.
    fs::path Copy(const std::string& module, const std::string& name) {
        fs::path target = m_folder / name;
        fs::copy_file(fs::path(ORV_TEST_DLL_MODULE_DIR) / (module + ".orvx"), target);
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        return target;
    }

    int Load(CDllList& list, bool checkSigner = false, const wchar_t* pattern = L"*.orvx") {
        return list.LoadDlls(Wide(m_folder).c_str(), pattern, checkSigner, kSingle, kInterfaceNumber, kMulti);
    }

    // The libraries whose code ran, in order of loading.
    std::vector<std::string> LoadedModules() const {
        std::vector<std::string> names;
        std::ifstream log(m_loadLog);
        for (std::string line; std::getline(log, line);)
            names.push_back(line);
        return names;
    }

    fs::path m_root;
    fs::path m_folder;
    fs::path m_loadLog;
    fs::path m_startFolder;
};

// Each kind of library alone in the folder: the records taken, which of them
// keep the module handle, how often the multi-entry export was asked, and that
// the list frees the library exactly once. The test holds a reference of its
// own, so a library freed twice is gone before the test lets go, and one that
// was never freed stays after.
TEST_F(DllListTest, TakesRecordsByTheExportsAndFreesEachLibraryOnce) {
    struct Case {
        const char* module;
        std::vector<bool> keepsModule;  // one entry per record taken
        int multiCalls;
    };
    const Case cases[] = {
        {"single_entry", {true}, 0},
        {"both_exports", {true}, 0},                   // the single export wins; the multi one is not asked
        {"wrong_single_two_multi", {false, true}, 3},  // records 0 and 1; index 2 ends the list
        {"no_exports", {}, 0},
        {"no_record", {}, 0},          // the right number without a record
        {"throwing_single", {}, 0},
        {"multi_throws_at_1", {}, 2},  // record 0 is dropped with its library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        fs::path file = Copy(c.module, std::string(c.module) + ".orvx");
        HMODULE held = LoadLibraryW(Wide(file).c_str());
        ASSERT_NE(held, nullptr);
        auto folderAtCall = reinterpret_cast<const char* (*)()>(GetProcAddress(held, "OrvTestFolderAtCall"));
        auto multiCalls = reinterpret_cast<int (*)()>(GetProcAddress(held, "OrvTestMultiCalls"));
        ASSERT_NE(folderAtCall, nullptr);
        ASSERT_NE(multiCalls, nullptr);

        TestDllList list;
        EXPECT_EQ(Load(list), static_cast<int>(c.keepsModule.size()));
        std::vector<CDllInfo*> records = list.Records();
        ASSERT_EQ(records.size(), c.keepsModule.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i]->m_module, c.keepsModule[i] ? held : nullptr) << "record " << i;
        EXPECT_EQ(multiCalls(), c.multiCalls);
        if (!records.empty()) {
            EXPECT_EQ(fs::path(folderAtCall()), m_startFolder);  // inside the export
        }
        EXPECT_EQ(fs::current_path(), m_startFolder);

        list.UnloadDlls();
        EXPECT_TRUE(list.Records().empty());
        const void* inside = folderAtCall();  // the library's own data
        EXPECT_EQ(LoadedModuleAt(inside), held);
        EXPECT_TRUE(FreeLibrary(held));
        EXPECT_EQ(LoadedModuleAt(inside), nullptr);
        fs::remove(file);
    }
}

// One broken library does not stop the others.
TEST_F(DllListTest, LoadsEveryMatchInNameOrderAndSkipsWhatIsNoLibrary) {
    Copy("single_entry", "a.orvx");
    Copy("multi_throws_at_1", "b.orvx");
    Copy("wrong_single_two_multi", "c.orvx");
    std::ofstream(m_folder / "d.orvx") << "no library\n";
    Copy("no_exports", "e.orvx");
    Copy("single_entry", "f.other");  // does not match

    TestDllList list;
    EXPECT_EQ(Load(list), 3);
    EXPECT_EQ(list.Records().size(), 3u);
    EXPECT_EQ(LoadedModules(), (std::vector<std::string>{"single_entry", "multi_throws_at_1", "wrong_single_two_multi",
                                                         "no_exports"}));
    // A second call appends.
    EXPECT_EQ(Load(list, false, L"a.orvx"), 1);
    EXPECT_EQ(list.Records().size(), 4u);
    EXPECT_EQ(fs::current_path(), m_startFolder);
}

// Entries that are no regular file, or that another user could have written,
// are never loaded: a FIFO must not block the load (it is opened without
// waiting and found to be none), and a foreign file could run anyone's code
// in the viewer.
TEST_F(DllListTest, SkipsWhatIsNotASafeRegularFileWithoutWaitingOnIt) {
    Copy("single_entry", "a.orvx");
    ASSERT_EQ(::mkfifo((m_folder / "b.orvx").c_str(), 0600), 0);
    fs::create_directory(m_folder / "c.orvx");
    fs::permissions(m_folder / "c.orvx", fs::perms::owner_all);
    fs::permissions(Copy("both_exports", "d.orvx"), fs::perms::others_write, fs::perm_options::add);
    fs::permissions(Copy("both_exports", "e.orvx"), fs::perms::group_write, fs::perm_options::add);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(Copy("both_exports", "f.orvx").c_str(), 65534, 65534), 0);
    }

    TestDllList list;
    EXPECT_EQ(Load(list), 1);
    EXPECT_EQ(LoadedModules(), std::vector<std::string>{"single_entry"});
    list.UnloadDlls();
}

TEST_F(DllListTest, FolderThatOthersCanWriteLoadsNothing) {
    Copy("single_entry", "a.orvx");
    fs::permissions(m_folder, fs::perms::others_write, fs::perm_options::add);
    TestDllList list;
    EXPECT_EQ(Load(list), 0);
    EXPECT_TRUE(LoadedModules().empty());
}

// No library carries the maker's signature that could be verified here.
TEST_F(DllListTest, CheckingTheSignerLoadsNothing) {
    Copy("single_entry", "a.orvx");
    TestDllList list;
    EXPECT_EQ(Load(list, true), 0);
    EXPECT_TRUE(list.Records().empty());
    EXPECT_TRUE(LoadedModules().empty());
}

TEST_F(DllListTest, NoMatchOrNoFolderAddsNothing) {
    Copy("single_entry", "a.orvx");
    TestDllList list;
    EXPECT_EQ(Load(list, false, L"*.none"), 0);
    EXPECT_EQ(list.LoadDlls(Wide(m_root / "missing").c_str(), L"*.orvx", false, kSingle, kInterfaceNumber, kMulti),
              0);
    EXPECT_TRUE(list.Records().empty());
    EXPECT_TRUE(LoadedModules().empty());
    EXPECT_EQ(fs::current_path(), m_startFolder);
}

// Records without a module to free, or that do not own theirs, stay with their
// libraries; the list only forgets them. An empty list unloads nothing.
TEST_F(DllListTest, UnloadingLeavesRecordsThatDoNotOwnTheirModule) {
    TestDllList list;
    list.UnloadDlls();
    EXPECT_TRUE(list.Records().empty());

    fs::path file = Copy("single_entry", "a.orvx");
    HMODULE module = LoadLibraryW(Wide(file).c_str());
    ASSERT_NE(module, nullptr);
    CDllInfo notOwning(module);
    notOwning.m_ownsModule = 0;
    CDeviceDllInfo device;
    list.Append(&notOwning);
    list.Append(&device);
    list.UnloadDlls();
    EXPECT_TRUE(list.Records().empty());
    EXPECT_EQ(device.m_deviceImage.GetImage(), nullptr);
    auto folderAtCall = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "OrvTestFolderAtCall"));
    ASSERT_NE(folderAtCall, nullptr);
    const void* address = folderAtCall();  // the library's own data
    EXPECT_EQ(LoadedModuleAt(address), module);  // not freed by the list
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedModuleAt(address), nullptr);
}

}  // namespace

}  // namespace dll_list_test
