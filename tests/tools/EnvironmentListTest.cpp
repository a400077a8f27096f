// The list of environment variables in docs/environment.md against the
// repository's code: each of our variables that the code, the scripts or the
// build names is listed, the list names none that is gone, and none is read
// under the build options' prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace environment_list_test {

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sources, headers, scripts and build files: everything but prose and the
// build folders.
bool IsCode(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".cmake" || name == "CMakeLists.txt" ||
           path.parent_path().filename() == "scripts" || path.parent_path().filename() == ".ci";
}

std::vector<fs::path> CodeFiles() {
    std::vector<fs::path> files;
    const fs::path root(ORV_SOURCE_DIR);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name == ".git")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && IsCode(it->path()))
            files.push_back(it->path());
    }
    return files;
}

bool IsNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool IsWordCharacter(char c) { return IsNameCharacter(c) || (c >= 'a' && c <= 'z'); }

// Our variables' names in a text; a name that ends in "_" is a prefix.
std::set<std::string> OurNames(const std::string& text) {
    static const std::string kPrefix = "ORVALEN_";
    std::set<std::string> names;
    for (std::size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1)) {
        if (at > 0 && IsWordCharacter(text[at - 1]))
            continue;
        std::size_t end = at + kPrefix.size();
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        if (text[end - 1] != '_' && (end == text.size() || !IsWordCharacter(text[end])))
            names.insert(text.substr(at, end - at));
    }
    return names;
}

// Whether the text reads, sets or hands over a variable under the build
// options' prefix: in C++, in a shell script, or as CMake's.
bool UsesTheOtherPrefix(const fs::path& file, const std::string& text) {
    static const std::string kOld = "ORV_";  // apart, so that this file does not name its own patterns
    for (const char* use : {"getenv(\"", "setenv(\"", "LookAtIt(\"", "$ENV{"})
        if (text.find(use + kOld) != std::string::npos)
            return true;
    const bool script = file.extension().empty();
    if (script && (text.find("$" + kOld) != std::string::npos || text.find("${" + kOld) != std::string::npos))
        return true;
    for (std::size_t at = text.find("ENVIRONMENT \""); at != std::string::npos;
         at = text.find("ENVIRONMENT \"", at + 1)) {
        const std::size_t start = at + 13;
        if (text.substr(start, text.find('"', start) - start).find(kOld) != std::string::npos)
            return true;
    }
    return false;
}

TEST(EnvironmentList, EveryVariableTheCodeReadsIsListedAndEveryListedOneIsRead) {
    std::set<std::string> inCode;
    std::vector<std::string> otherPrefix;
    for (const fs::path& file : CodeFiles()) {
        const std::string text = ReadWhole(file);
        const std::set<std::string> names = OurNames(text);
        inCode.insert(names.begin(), names.end());
        if (UsesTheOtherPrefix(file, text))
            otherPrefix.push_back(fs::relative(file, ORV_SOURCE_DIR).string());
    }
    const std::string list = ReadWhole(fs::path(ORV_SOURCE_DIR) / "docs" / "environment.md");
    ASSERT_FALSE(list.empty());
    const std::set<std::string> listed = OurNames(list);

    std::vector<std::string> unlisted;
    for (const std::string& name : inCode)
        if (!listed.count(name))
            unlisted.push_back(name);
    std::vector<std::string> gone;
    for (const std::string& name : listed)
        if (!inCode.count(name))
            gone.push_back(name);
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "add them to docs/environment.md";
    EXPECT_EQ(gone, std::vector<std::string>{}) << "no code reads them";
    EXPECT_EQ(otherPrefix, std::vector<std::string>{}) << "environment variables begin with ORVALEN_";
}

}  // namespace

}  // namespace environment_list_test
