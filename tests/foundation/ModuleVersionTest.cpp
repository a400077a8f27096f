#include "foundation/ModuleVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace module_version_test {

namespace {

using ProbeLines = std::map<std::string, std::string>;

FILE* StartProbe(const std::string& name) {
    std::string command = std::string(ORV_VERSION_PROBE_DIR) + "/" + name;
    return ::popen(command.c_str(), "r");
}

// Reads a started probe's "key=value" lines until it ends.
ProbeLines CollectProbe(FILE* output, const std::string& name) {
    ProbeLines lines;
    if (output == nullptr)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            lines[text.substr(0, equals)] = text.substr(equals + 1);
    }
    EXPECT_EQ(::pclose(output), 0) << name;
    return lines;
}

ProbeLines RunProbe(const std::string& name) { return CollectProbe(StartProbe(name), name); }

TEST(ModuleVersion, NothingBeforeTheResourceIsRead) {
    CModuleVersion version;
    EXPECT_EQ(version.GetLanguage(), 0);
    EXPECT_EQ(version.GetValue(L"ProductName"), L"");
    EXPECT_EQ(version.dwSignature, 0u);
}

TEST(ModuleVersion, ModuleThatIsNotLoadedHasNoVersion) {
    CModuleVersion version;
    EXPECT_FALSE(version.GetFileVersionInfo(L"/nowhere/module.de"));
    EXPECT_EQ(version.GetValue(L"ProductName"), L"");
}

struct ProbeCase {
    const char* probe;
    ProbeLines expected;
};

TEST(ModuleVersion, ProgramsReadTheirOwnVersionAndLoadTheirLanguageModule) {
    const ProbeCase cases[] = {
        {"version_probe_english",
         {{"read", "1"}, {"language", "1033"}, {"product", "Probe viewer 12.3"}, {"code", "en"},
          {"version", "12.3"}, {"major", "12"}, {"minor", "3"}, {"loaded", "1"}, {"module", "other"},
          {"greeting", "from the English module"}}},
        // German beside an English module: the German one is taken.
        {"version_probe_german",
         {{"read", "1"}, {"language", "1031"}, {"product", "Prüfer 4.56"}, {"code", "de"},
          {"version", "4.56"}, {"major", "4"}, {"minor", "56"}, {"loaded", "1"}, {"module", "other"},
          {"greeting", "aus dem deutschen Modul"}}},
        // No translation: language 0 means English, values come from block
        // 000004e4; a last word without '.' leaves the numbers alone; no
        // module beside the program keeps its own resources.
        {"version_probe_untranslated",
         {{"read", "1"}, {"language", "0"}, {"product", "Probe viewer"}, {"code", "en"}, {"version", ""},
          {"major", "-1"}, {"minor", "-1"}, {"loaded", "0"}, {"module", "program"}, {"greeting", "built in"}}},
        // No version resource: no language, so not even the English module
        // beside it is loaded.
        {"version_probe_unversioned",
         {{"read", "0"}, {"language", "0"}, {"product", ""}, {"code", ""}, {"version", ""}, {"major", "-1"},
          {"minor", "-1"}, {"loaded", "0"}, {"module", "program"}, {"greeting", "built in"}}},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.probe);
        EXPECT_EQ(RunProbe(c.probe), c.expected);
    }
}

// Two copies of the program starting at once both map the same language module.
TEST(ModuleVersion, TwoProgramsStartingAtOnceBothLoadTheirLanguageModule) {
    FILE* first = StartProbe("version_probe_german");
    FILE* second = StartProbe("version_probe_german");
    ProbeLines firstLines = CollectProbe(first, "first");
    ProbeLines secondLines = CollectProbe(second, "second");
    for (const ProbeLines* lines : {&firstLines, &secondLines}) {
        EXPECT_EQ(lines->count("loaded") ? lines->at("loaded") : "", "1");
        EXPECT_EQ(lines->count("greeting") ? lines->at("greeting") : "", "aus dem deutschen Modul");
    }
}

}  // namespace

}  // namespace module_version_test
