/*
 * Matches the names listed in Markdown inventories with the headers under platform/ that declare
 * them, and writes the result as a Markdown page. InventoryNames draws the names from an
 * inventory's text and DeclaredNames maps declared names to headers; the two meet in
 * IndexMarkdown, which looks names up by exact spelling and so needs both results first.
 * ForeignInternalIncludes is a separate check, for includes that reach into another platform
 * area's internal folder. All of it works with patterns on text rather than a C++ parser, so a
 * change to a pattern changes what counts as a name.
 */
#include "tools/PlatformIndex.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace tools {
namespace {

// Stream buffer iterators copy each byte, white space included. A file that cannot be opened gives
// an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text without // and /* */ comments (string literals are rare in the
// headers and only ever short class names).
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            // Stops at the newline and leaves it for the next round to copy, because the pattern
            // for functions in DeclaredNames relies on line starts.
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (text.compare(i, 2, "/*") == 0) {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A name as the platform spells its own: FunctionNames, CTypes, CONSTANT_NAMES.
bool IsWindowsStyle(const std::string& word) {
    // A constant needs an underscore, so WM_PAINT passes here. CWnd passes as camel case, with two
    // capitals and a small letter; Window has one capital and fails. HWND fits the camel pattern,
    // each capital being a part of its own, but is refused for want of a small letter.
    static const std::regex constant("[A-Z][A-Z0-9]*_[A-Z0-9_]+");
    static const std::regex camel("[A-Z][a-z0-9]*(?:[A-Z][a-z0-9]*)+");
    if (std::regex_match(word, constant))
        return true;
    return std::regex_match(word, camel) && std::count_if(word.begin(), word.end(), ::isupper) >= 2 &&
           std::any_of(word.begin(), word.end(), ::islower);
}

// The set answers whether a name is known, while the vector keeps the order of first appearance,
// which becomes the order of the rows in the index.
void AddOnce(std::vector<std::string>& names, std::set<std::string>& seen, const std::string& name) {
    if (seen.insert(name).second)
        names.push_back(name);
}

}  // namespace

std::vector<std::string> InventoryNames(const std::string& markdown) {
    static const std::regex backticked("`([^`]+)`");
    static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);) {
        // Backticks name code: take a name that is not in another namespace.
        for (std::sregex_iterator it(line.begin(), line.end(), backticked), end; it != end; ++it) {
            // Only an identifier at the very start of the code counts, with at least three
            // characters: `CreateWindow(...)` gives CreateWindow, `CWnd::Create` gives nothing.
            // IsWindowsStyle is not asked here, so a backticked RECT is taken too.
            const std::string code = (*it)[1];
            std::smatch first;
            if (code.find("::") == std::string::npos && std::regex_search(code, first, identifier) &&
                first.position(0) == 0 && first.length(0) >= 3)
                AddOnce(names, seen, first.str(0));
        }
        // The first column of a table row (not its separator) names the items.
        if (line.rfind('|', 0) != 0 || line.find("---") != std::string::npos)
            continue;
        // The text between the first two bars: for "| CWnd |" the second bar is at 7, so six
        // characters from 1 are taken.
        const std::string item = line.substr(1, line.find('|', 1) - 1);
        for (std::sregex_iterator it(item.begin(), item.end(), identifier), end; it != end; ++it) {
            const std::string word = it->str();
            const auto at = static_cast<std::size_t>(it->position());
            // Looks for "::" on both sides, so neither the namespace nor the name behind it is
            // taken. The test at >= 2 keeps the subtraction from wrapping round at the start of
            // the cell.
            const bool namespaced = (at >= 2 && item.compare(at - 2, 2, "::") == 0) ||
                                    item.compare(at + word.size(), 2, "::") == 0;
            if (!namespaced && IsWindowsStyle(word))
                AddOnce(names, seen, word);
        }
    }
    return names;
}

std::map<std::string, std::string> DeclaredNames(const std::filesystem::path& root) {
    // Each alternative has exactly one capturing group, the declared name. Any further group must
    // be non-capturing, as the loop below records whatever a group captured. The "[^=]" after the
    // equals sign keeps a comparison such as "a == b" from passing as a constant.
    static const std::regex declarations(
        "#\\s*define\\s+(\\w+)"                                       // macros
        "|\\b(?:class|struct|union|enum(?:\\s+class)?|using)\\s+(\\w+)"  // types and aliases
        "|\\b(\\w+)\\s*=[^=]"                                         // constants, enumerators
        "|(?:^|\\n)[ \\t]*(?:[\\w:<>*&,]+[ \\t*&]+)+(\\w+)\\s*\\(");   // functions
    std::vector<std::filesystem::path> headers;
    // The root must hold a platform folder; the iterator throws if it cannot open it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "platform")) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".h" &&
            path.string().find("/internal/") == std::string::npos && path.string().find("/tests/") == std::string::npos)
            headers.push_back(path);
    }
    // Directory order is unspecified, and emplace below keeps the first header found for a name.
    // Sorting makes that the first by path, so the index comes out the same on each run.
    std::sort(headers.begin(), headers.end());
    std::map<std::string, std::string> declared;
    for (const std::filesystem::path& header : headers) {
        const std::string text = WithoutComments(ReadText(header));
        const std::string relative = std::filesystem::relative(header, root).generic_string();
        for (std::sregex_iterator it(text.begin(), text.end(), declarations), end; it != end; ++it)
            for (std::size_t group = 1; group < it->size(); ++group)
                if ((*it)[group].matched && (*it)[group].str() != "return")
                    declared.emplace((*it)[group].str(), relative);
    }
    return declared;
}

// A file may include internal headers of its own area only; the area is the folder directly under
// platform/.
std::vector<std::string> ForeignInternalIncludes(const std::filesystem::path& root) {
    static const std::regex include("#\\s*include\\s*\"platform/(\\w+)/internal/([^\"]+)\"");
    std::vector<std::string> found;
    for (const char* top : {"platform", "foundation", "storage", "controls", "datatypes", "document", "views",
                            "import", "toolboxes", "app", "tools", "tests"}) {
        if (!std::filesystem::is_directory(root / top))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
            if (relative.rfind("tests/fuzz/", 0) == 0)
                continue;  // a fuzz target feeds bytes to the very reader it tests
            // The area a file belongs to: platform/<area>/..., platform/tests/<area>/...
            std::string area;
            // The longer prefix has to be tested first, or a test's area would come out as
            // "tests". For "platform/tests/gdi/a.cpp" the name runs from 15 to the slash at 18,
            // giving "gdi". A file outside platform/ keeps an empty area, which equals no captured
            // name, so each internal include it has is reported.
            if (relative.rfind("platform/tests/", 0) == 0)
                area = relative.substr(15, relative.find('/', 15) - 15);
            else if (relative.rfind("platform/", 0) == 0)
                area = relative.substr(9, relative.find('/', 9) - 9);
            const std::string text = ReadText(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
                if ((*it)[1].str() != area)
                    found.push_back(relative + ": platform/" + (*it)[1].str() + "/internal/" + (*it)[2].str());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string IndexMarkdown(const std::vector<Inventory>& inventories,
                          const std::map<std::string, std::string>& declared) {
    std::ostringstream out;
    out << "# Platform coverage\n\nGenerated by platform_index: each name an inventory lists, with the header of "
           "platform/ that declares it.\n";
    for (const Inventory& inventory : inventories) {
        std::size_t found = 0;
        // The rows are collected apart because the count stands above the table and is known only
        // after the last name.
        std::ostringstream rows;
        for (const std::string& name : inventory.names) {
            auto it = declared.find(name);
            // The comparison adds 1 for a declared name and 0 for a missing one, which still gets
            // its row: two of three found reads "2 of 3 names declared."
            found += it != declared.end();
            rows << "| `" << name << "` | " << (it != declared.end() ? "`" + it->second + "`" : "missing") << " |\n";
        }
        out << "\n## " << inventory.title << "\n\n" << found << " of " << inventory.names.size()
            << " names declared.\n\n| name | header |\n|---|---|\n" << rows.str();
    }
    return out.str();
}

}  // namespace tools
