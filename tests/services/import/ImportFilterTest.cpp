// The import-filter interface and the module managers: the message list's
// insertion rule, the import manager's loading and classification of import
// libraries, a library's filter driven against a target document, and the
// export manager's interface number.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "datatypes/IOrvalenDocument.h"
#include "platform/win32/module.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/import/ExportManager.h"
#include "services/import/ImportManager.h"

namespace import_filter_test {

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

// One call of the message interface.
struct Add {
    bool error;
    std::int32_t key;
    bool replace;
    const wchar_t* text;
};

// What the list holds afterwards, in key order: (key, error, text).
struct Entry {
    std::int32_t key;
    bool error;
    const wchar_t* text;
};

std::vector<Entry> Entries(const ImportMessageList& list) {
    std::vector<Entry> entries;
    for (const auto& [key, message] : list)
        entries.push_back({key, message.first, message.second.GetString()});
    return entries;
}

TEST(ImportMessages, AMessageTakesAFreeKeyAndReplacesOnlyOnPurposeOrAsAnErrorOverAWarning) {
    struct Case {
        const char* name;
        std::vector<Add> adds;
        std::vector<Entry> expected;
        bool errors, warnings;
    };
    const Case cases[] = {
        {"first error of a run stays", {{true, 0, false, L"first"}, {true, 0, false, L"second"}},
         {{0, true, L"first"}}, true, false},
        {"error replaces warning", {{false, 5, false, L"warn"}, {true, 5, false, L"fail"}},
         {{5, true, L"fail"}}, true, false},
        {"warning never replaces error", {{true, 5, false, L"fail"}, {false, 5, false, L"warn"}},
         {{5, true, L"fail"}}, true, false},
        {"replace wins even for a warning", {{true, 5, false, L"fail"}, {false, 5, true, L"warn"}},
         {{5, false, L"warn"}}, false, true},
        {"second warning dropped", {{false, 1, false, L"a"}, {false, 1, false, L"b"}},
         {{1, false, L"a"}}, false, true},
        {"distinct keys all stay in key order",
         {{false, 7, false, L"seven"}, {true, -3, false, L"minus"}, {false, 2, false, L"two"}},
         {{-3, true, L"minus"}, {2, false, L"two"}, {7, false, L"seven"}}, true, true},
        {"nothing", {}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImportFilter filter(L"");
        for (const Add& add : c.adds)
            filter.AddMessage(add.error, add.key, add.replace, L"%s", add.text);
        const std::vector<Entry> entries = Entries(filter.GetMessages());
        ASSERT_EQ(entries.size(), c.expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].key, c.expected[i].key);
            EXPECT_EQ(entries[i].error, c.expected[i].error);
            EXPECT_STREQ(entries[i].text, c.expected[i].text);
        }
        EXPECT_EQ(filter.GetMessages().HasErrors(), c.errors);
        EXPECT_EQ(filter.GetMessages().HasWarnings(), c.warnings);
        EXPECT_EQ(filter.GetMessages().HasMessages(), !c.expected.empty());
        filter.ClearMessages();
        EXPECT_FALSE(filter.GetMessages().HasMessages());
    }
}

// Report data goes in as a finished text: its '%' signs are kept, never read
// as a format. The program's own formats are filled in.
TEST(ImportMessages, FinishedTextsKeepTheirPercentSignsAndFormatsAreFilled) {
    CImportFilter filter(L"");
    filter.AddMessageText(false, 1, false, L"verdict %n%s 100%");
    filter.AddMessage(true, 2, false, L"Failed to read table '%hs', Error %i", "results", 11);
    const ImportMessageList& list = filter.GetMessages();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(1).second, L"verdict %n%s 100%");
    EXPECT_EQ(list.at(2).second, L"Failed to read table 'results', Error 11");
}

// The failed-target error lists first and replaces what was under its key.
TEST(ImportMessages, TheFailedTargetErrorListsFirst) {
    CImportFilter filter(L"");
    filter.AddMessage(false, std::numeric_limits<std::int32_t>::min() + 1, false, L"early");
    filter.AddMessage(false, 0, false, L"zero");
    filter.AddMessage(false, std::numeric_limits<std::int32_t>::min(), false, L"old");
    filter.AddCreateTargetFailedMessage();
    const ImportMessageList& list = filter.GetMessages();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.begin()->first, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(list.begin()->second.first);
    CString expected;
    ASSERT_TRUE(expected.LoadString(IDS_IMPORT_CREATE_TARGET_FAILED));
    EXPECT_EQ(list.begin()->second.second, expected);
    EXPECT_EQ(expected.Left(39), L"Writing to the target document failed.\n");
    EXPECT_TRUE(list.HasErrors());
    EXPECT_TRUE(list.HasWarnings());
}

TEST(ImportFilterBase, StepsCountToAHundredAndTheAttachmentStartsEmpty) {
    CImportFilter filter(L"\"/data/old.trc\"");
    EXPECT_EQ(filter.GetPath(), L"/data/old.trc");
    EXPECT_EQ(filter.m_attachment, nullptr);
    EXPECT_TRUE(filter.BeginImport());
    int percent = 0;
    int trueCalls = 0;
    while (filter.ImportStep(percent))
        ++trueCalls;
    EXPECT_EQ(trueCalls, 99);
    EXPECT_EQ(percent, 100);
}

// A target document that notes the flags a filter adds.
class RecordingDocument : public IOrvalenDocument {
public:
    std::wstring GetPathNameCopy() override { return {}; }
    void ExternalUpdateAllViews() override {}
    void AddFlag(const std::wstring& name, std::int64_t time, std::uint32_t, std::uint8_t, bool, const std::wstring&,
                 int, std::int64_t, const std::wstring&, const std::wstring&, bool, bool) override {
        flags.push_back(name + L"@" + std::to_wstring(time));
    }
    void MergeFlags(DM::XmlString&) override {}
    std::int64_t GetStartTime() const override { return 0; }
    std::int64_t GetEndTime() const override { return 0; }
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const override { return {0, 0}; }
    bool HasRelativeTimes() const override { return false; }
    bool IsTimeRangeEmpty() const override { return true; }
    void Reserved() override {}
    void SetVisibleTimeRange(std::int64_t, std::int64_t) override {}
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override { return {}; }
    std::multimap<std::string, std::int32_t> GetSignalMapping() override { return {}; }
    void ApplySignalConfiguration(const std::set<std::int32_t>&, const std::map<std::uint32_t, const SettingOverrides*>&,
                                  bool, bool) override {}
    void ApplySignalConfigurationRun(const std::set<std::int32_t>&, const SignalConfigurationRun&, bool, bool) override {}
    CGuiSignal* FindGuiSignalByDirBlockId(std::int32_t) override { return nullptr; }
    std::int32_t AllocateCscIndex() override { return 0; }
    EnumTypeDefinitionStore* GetEnumTypeDefinitionStore() override { return nullptr; }
    AttachmentList* GetAttachments() override { return nullptr; }

    std::vector<std::wstring> flags;
};

// A private folder of import and export libraries, copied from the built
// ones. Each copy is held by the test while it runs, so that its filter
// strings can be set before a manager loads it.
class ModuleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-imports-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::permissions(m_folder, fs::perms::owner_all);
    }
    void TearDown() override {
        for (HMODULE held : m_held)
            EXPECT_TRUE(FreeLibrary(held));
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Copies a built library under a name of its own and sets its records'
    // filter strings.
    void Add(const std::string& module, const std::string& name, const std::vector<std::wstring>& filters = {}) {
        const fs::path target = m_folder / name;
        fs::copy_file(fs::path(ORV_TEST_DLL_MODULE_DIR) / (module + ".orvx"), target);
        fs::permissions(target, fs::perms::owner_all);
        HMODULE held = LoadLibraryW(Wide(target).c_str());
        ASSERT_NE(held, nullptr) << name;
        m_held.push_back(held);
        auto setFilter = reinterpret_cast<void (*)(int, const wchar_t*)>(GetProcAddress(held, "OrvTestSetFilterString"));
        ASSERT_NE(setFilter, nullptr);
        for (std::size_t i = 0; i < filters.size(); ++i)
            setFilter(static_cast<int>(i), filters[i].c_str());
    }

    std::wstring Folder() const { return Wide(m_folder); }

    fs::path m_folder;
    std::vector<HMODULE> m_held;
};

// The record's module file name; empty for none.
std::wstring NameOf(const CDllInfo* info) { return info ? info->m_moduleName.GetString() : L""; }

// The older-format importers are chosen by the end of the filter string only,
// without regard to case; a later record in the list takes the role over.
TEST_F(ModuleFolder, ImportersOfOlderFormatsAreChosenByTheEndOfTheFilterString) {
    struct Module {
        const char* module;
        const char* name;
        std::vector<std::wstring> filters;
    };
    struct Case {
        const char* name;
        std::vector<Module> modules;
        unsigned int records;
        // The roles, as the file names of their modules; "*" for the last
        // record in list order among several candidates.
        const wchar_t* trc;
        const wchar_t* ov2;
        const wchar_t* ov3;
    };
    const Case cases[] = {
        {"upper-case trc", {{"import_single", "a.orvx", {L"Old Traces|*.TRC"}}}, 1, L"a.orvx", L"", L""},
        {"only the end counts", {{"import_single", "a.orvx", {L"Traces|*.ov3trace;*.ov2trace"}}}, 1, L"",
         L"a.orvx", L""},
        {"ov3", {{"import_single", "a.orvx", {L"Traces|*.OV3TRACE"}}}, 1, L"", L"", L"a.orvx"},
        {"exactly five", {{"import_single", "a.orvx", {L"*.trc"}}}, 1, L"a.orvx", L"", L""},
        {"shorter than five", {{"import_single", "a.orvx", {L".trc"}}}, 1, L"", L"", L""},
        {"empty", {{"import_single", "a.orvx", {L""}}}, 1, L"", L"", L""},
        {"other format", {{"import_single", "a.orvx", {L"CSV|*.csv"}}}, 1, L"", L"", L""},
        {"two records of one library",
         {{"import_multi", "m.orvx", {L"Old|*.trc", L"Second|*.ov2trace"}}}, 2, L"m.orvx", L"m.orvx", L""},
        {"two libraries in one role",
         {{"import_single", "a.orvx", {L"A|*.trc"}}, {"import_single", "b.orvx", {L"B|*.trc"}}}, 2, L"*", L"",
         L""},
        {"refused and filterless libraries",
         {{"import_wrong_magic", "w.orvx", {L"W|*.trc"}}, {"import_no_filter", "n.orvx", {}},
          {"export_single", "e.orvx", {L"E|*.trc"}}},
         1, L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Module& module : c.modules)
            Add(module.module, module.name, module.filters);
        CImportManager manager;
        EXPECT_EQ(manager.Load(Folder().c_str(), L"*.orvx"), c.records);
        ASSERT_EQ(manager.GetCount(), static_cast<INT_PTR>(c.records));
        EXPECT_EQ(manager.HasFilters(), c.records > 0);
        const std::wstring last = manager.GetCount() ? NameOf(manager.GetAt(manager.GetCount() - 1)) : L"";
        const wchar_t* const expected[] = {c.trc, c.ov2, c.ov3};
        for (int role = 0; role < CImportManager::kOlderFormatCount; ++role) {
            const std::wstring want = std::wstring(expected[role]) == L"*" ? last : expected[role];
            EXPECT_EQ(NameOf(manager.GetOlderFormatImporter(role)), want) << "role " << role;
        }
        // Unloading forgets the importers with the libraries that hold them.
        manager.UnloadDlls();
        EXPECT_FALSE(manager.HasFilters());
        for (int role = 0; role < CImportManager::kOlderFormatCount; ++role)
            EXPECT_EQ(manager.GetOlderFormatImporter(role), nullptr);
        TearDown();
        m_held.clear();
        SetUp();
    }
}

// A loaded library's filter recognises its file and imports it into the
// target document in steps; the record describes the library by its file.
TEST_F(ModuleFolder, ALoadedFilterRunsBeginStepsAndEndAgainstItsTarget) {
    Add("import_single", "reader.orvx", {L"Test Files|*.orvtest"});
    CImportManager manager;
    ASSERT_EQ(manager.Load(Folder().c_str(), L"*.orvx"), 1u);
    CImportDllInfo* info = manager.GetAt(0);
    EXPECT_EQ(info->m_interfaceMagic, CImportDllInfo::kInterfaceMagic);
    EXPECT_EQ(NameOf(info), L"reader.orvx");
    EXPECT_EQ(info->m_resourceModuleName, L"reader.orvx");
    EXPECT_TRUE(info->m_productName.IsEmpty());
    EXPECT_EQ(info->m_fileVersionMS, 0u);

    EXPECT_FALSE(std::unique_ptr<CImportFilter>(info->CreateFilter(L"/data/x.csv"))->CanImport());
    std::unique_ptr<CImportFilter> filter(info->CreateFilter(L"\"/data/run.orvtest\""));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->CanImport());
    EXPECT_FALSE(filter->BeginImport());  // no target yet
    RecordingDocument document;
    filter->SetTarget(nullptr, &document, nullptr);
    ASSERT_TRUE(filter->BeginImport());
    int percent = 0;
    while (filter->ImportStep(percent)) {
    }
    filter->EndImport(false);
    const std::vector<std::wstring> expected = {L"begin /data/run.orvtest@0", L"step@25", L"step@50", L"step@75",
                                                L"step@100", L"end@0"};
    EXPECT_EQ(document.flags, expected);
    filter.reset();
}

// Export libraries answer with their own interface number; an import
// library's number, or an import library, gives nothing.
TEST_F(ModuleFolder, TheExportManagerTakesOnlyExportLibraries) {
    Add("export_single", "export.orvx");
    Add("export_import_magic", "wrong.orvx");
    Add("import_single", "import.orvx", {L"Old|*.trc"});
    CExportManager exports;
    EXPECT_EQ(exports.Load(Folder().c_str(), L"*.orvx"), 1);
    ASSERT_EQ(exports.GetCount(), 1);
    EXPECT_EQ(NameOf(exports.GetAt(0)), L"export.orvx");

    CImportManager imports;
    EXPECT_EQ(imports.Load(Folder().c_str(), L"*.orvx"), 1u);
    ASSERT_EQ(imports.GetCount(), 1);
    EXPECT_EQ(NameOf(imports.GetAt(0)), L"import.orvx");

    // The program's own managers stay empty: nothing loads into them.
    EXPECT_EQ(GetExportManager().GetCount(), 0);
    EXPECT_FALSE(GetImportManager().HasFilters());
}

}  // namespace

}  // namespace import_filter_test
