/*
 * Reads sources and CMakeLists.txt files as plain text, without compiling or configuring anything,
 * and reports includes and links that break the program's order of libraries. FloorBreaches
 * numbers the libraries of the given floors through LibraryOrder, then compares the place of a
 * file or target with the place of what it includes or links; a higher number on the far side is a
 * breach. ForbiddenIncludes and ReachableHeaders ignore that order and take lists of folders
 * instead, the first looking at direct includes and the second following them through the headers.
 * Paths are relative to the root with forward slashes, because libraries are recognised by
 * comparing the start of a path. Nothing is kept between calls but constant tables and compiled
 * patterns.
 */
#include "tools/LayerIncludes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Binary mode leaves line ends as they are on disk. A file that cannot be opened yields an empty
// text, so for the callers it is a file without includes or calls.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searching backwards from position 0 can match only at 0, so the rest of the text is never
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The extension is compared exactly, case included; a file with another extension is neither read
// nor reported.
bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".rc";
}

// Tests and benchmarks sit above every floor, wherever their folder is.
bool IsTestOrBench(const std::string& relative) {
    // The folder has to be a whole path component, at the start or after a slash:
    // "platform/tests/a.cpp" counts, "platform/media/testing/a.cpp" does not.
    for (const char* folder : {"tests/", "bench/"})
        if (StartsWith(relative, folder) || relative.find(std::string("/") + folder) != std::string::npos)
            return true;
    return false;
}

// The quoted includes of a file, as written: lines of the form
// '  #  include "name"'. Read line by line rather than by a regular
// expression, which is slow on every source of the repository.
std::vector<std::string> QuotedIncludes(const fs::path& path) {
    const std::string text = ReadText(path);
    std::vector<std::string> headers;
    std::size_t at = 0;
    const auto skipBlanks = [&] { at = text.find_first_not_of(" \t", at); };
    while (at < text.size()) {
        // On a last line without a newline find gives npos, which min turns into the length of the
        // text.
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        skipBlanks();
        // skipBlanks does not cross a newline, but gives npos when only blanks are left in the
        // text; the comparison with lineEnd must come first to keep text[at] in range.
        if (at < lineEnd && text[at] == '#') {
            ++at;
            skipBlanks();
            if (text.compare(at, 7, "include") == 0) {
                at += 7;
                skipBlanks();
                // An include in angle brackets gives npos here, and a quote that closes on a later
                // line lies beyond lineEnd, so the next test drops both, as it drops an empty
                // name. For '#include "a.h"' at is 9 and close is 13, which leaves the three
                // characters from 10.
                const std::size_t close = at < lineEnd && text[at] == '"' ? text.find('"', at + 1) : std::string::npos;
                if (close < lineEnd && close > at + 1)
                    headers.push_back(text.substr(at + 1, close - at - 1));
            }
        }
        // Goes on from the end of the line wherever the scan stopped in it. After the last line at
        // is past the end of the text, which ends the loop.
        at = lineEnd + 1;
    }
    return headers;
}

// Calls found(file) for every source (at any depth, tests and benchmarks
// left out) under folder, named relative to root.
template <class Found>
void ForEachSource(const fs::path& root, const std::string& folder, Found found) {
    // The directory iterator would throw on a folder that does not exist; here such a folder
    // simply has no sources.
    if (!fs::is_directory(root / folder))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        if (entry.is_regular_file() && IsSource(entry.path()) && !IsTestOrBench(relative))
            found(relative);
    }
}

// The header an include of file names, relative to root: beside the file when
// it is there ("resource.h" in a resource script), else from the root.
std::string ResolveInclude(const fs::path& root, const std::string& file, const std::string& header) {
    // Normalising matters for the prefix tests made later: "../app/b.h" included from
    // "views/a.cpp" becomes "app/b.h" and is placed in app, where "views/../app/b.h" would be
    // taken for a file of views.
    const fs::path beside = fs::path(file).parent_path() / header;
    if (fs::is_regular_file(root / beside))
        return beside.lexically_normal().generic_string();
    // Returned as written, whether or not such a file exists; callers that care test for it
    // themselves.
    return header;
}

// The libraries of the floors in order, and which one a path belongs to.
class LibraryOrder {
public:
    explicit LibraryOrder(const std::vector<Floor>& floors) {
        for (const Floor& floor : floors)
            for (const std::string& library : floor.libraries) {
                // Places count on across the floors, so in the table of Floors() "platform/win32"
                // is 0, "platform" 15 and "resources" 16. A library listed twice keeps its first
                // place and uses up no number.
                m_index.emplace(library, m_index.size());
                // Without a slash find gives npos and the whole name is kept: "storage/common"
                // gives "storage", "views" gives "views".
                m_tops.insert(library.substr(0, library.find('/')));
            }
    }
    // The place of the library of path (the deepest folder listed that holds
    // it), or none (for a test's or a benchmark's file too).
    std::optional<std::size_t> PlaceOf(const std::string& path) const {
        std::optional<std::size_t> place;
        if (IsTestOrBench(path))
            return place;
        // The map runs in alphabetical order, not floor order, so the longest match decides:
        // "platform/media/testing/x.h" matches "platform" (8), "platform/media" (14) and
        // "platform/media/testing" (22), and gets the place of the last. The slash added to the
        // library keeps "platform/gdi" from claiming files of "platform/gdiplus".
        std::size_t longest = 0;
        for (const auto& [library, index] : m_index)
            if (StartsWith(path, library + "/") && library.size() > longest) {
                longest = library.size();
                place = index;
            }
        return place;
    }
    // The slash lets a folder match its own entry, since PlaceOf looks for the library's name
    // followed by one.
    std::optional<std::size_t> PlaceOfFolder(const std::string& folder) const { return PlaceOf(folder + "/"); }
    // The top folders the floors live in: "platform", "storage", ...
    const std::set<std::string>& Tops() const { return m_tops; }

private:
    // Library folder -> place; a library may use those with a place equal to or lower than its
    // own.
    std::map<std::string, std::size_t> m_index;
    std::set<std::string> m_tops;
};

// The calls of a CMakeLists.txt, comments left out: name and arguments.
std::vector<std::pair<std::string, std::vector<std::string>>> CMakeCalls(const fs::path& path) {
    // Comments go first, because a parenthesis in one would upset the count of depth below.
    const std::string text = std::regex_replace(ReadText(path), std::regex("#[^\\n]*"), "");
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    static const std::regex call("([A-Za-z_][A-Za-z0-9_]*)[ \\t]*\\(");
    auto from = text.cbegin();
    std::smatch match;
    while (std::regex_search(from, text.cend(), match, call)) {
        auto at = match[0].second;
        // The pattern has already taken the opening parenthesis, hence 1. Nested parentheses stay
        // in the arguments and the one that closes the call is left out: "f(a (b) c)" gives the
        // words "a", "(b)" and "c".
        int depth = 1;
        std::string arguments;
        for (; at != text.cend() && depth > 0; ++at) {
            depth += *at == '(' ? 1 : *at == ')' ? -1 : 0;
            if (depth > 0)
                arguments += *at;
        }
        std::vector<std::string> words;
        // Quotes separate words just as white space does, so a quoted name comes out bare, while a
        // generator expression without spaces stays one word for LinkedTarget to unwrap.
        static const std::regex word("[^\\s\"]+");
        for (std::sregex_iterator it(arguments.begin(), arguments.end(), word), end; it != end; ++it)
            words.push_back(it->str());
        calls.emplace_back(match[1].str(), std::move(words));
        // The search resumes behind the closing parenthesis, so something that looks like a call
        // within the arguments is not listed as a call of its own.
        from = at;
    }
    return calls;
}

// A linked name as a target's name: "$<LINK_LIBRARY:WHOLE_ARCHIVE,orv_system>"
// -> "orv_system".
std::string LinkedTarget(const std::string& word) {
    static const std::regex wrapped("\\$<LINK_LIBRARY:[A-Z_]+,([^>]+)>");
    std::smatch match;
    // The wrapper must span the whole word. Any other word is returned unchanged and, if no target
    // has that name, AddLinkBreaches passes over it.
    return std::regex_match(word, match, wrapped) ? match[1].str() : word;
}

// Links are kept as bare names and looked up only after every list has been read, because a target
// may be linked in a file that is visited before the one defining it.
struct CMakeTargets {
    std::map<std::string, std::string> folderOf;  // target -> folder of its CMakeLists.txt
    // (CMakeLists.txt, target, linked name) for every link.
    std::vector<std::tuple<std::string, std::string, std::string>> links;
};

// The targets the CMakeLists.txt files under the tops define and link;
// names made of variables (a function's body) are left out.
CMakeTargets ReadTargets(const fs::path& root, const std::set<std::string>& tops) {
    static const std::set<std::string> defining{"orv_folder_library", "add_library", "add_executable",
                                                "orv_resource_library"};
    static const std::set<std::string> keywords{"DEPS",   "PRIVATE_DEPS", "PUBLIC",  "PRIVATE",
                                                "INTERFACE", "STATIC",    "SHARED", "OBJECT"};
    CMakeTargets targets;
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            if (entry.path().filename() != "CMakeLists.txt" || IsTestOrBench(relative))
                continue;
            const std::string folder = fs::path(relative).parent_path().generic_string();
            for (const auto& [name, words] : CMakeCalls(entry.path())) {
                // The first word is the target. Only it is tested for a variable here; a linked
                // name with a variable in it matches no key of folderOf and drops out later.
                if (words.empty() || words[0].find("${") != std::string::npos)
                    continue;
                if (defining.count(name))
                    targets.folderOf.emplace(words[0], folder);
                const bool links = name == "orv_folder_library" || name == "target_link_libraries";
                // The scan starts behind the target's name and ends at PCH, so what follows that
                // word is not taken for a link: "orv_folder_library(a DEPS b PCH c)" records only
                // a -> b. For calls that link nothing the loop does not run.
                for (std::size_t i = 1; links && i < words.size() && words[i] != "PCH"; ++i)
                    if (!keywords.count(words[i]))
                        targets.links.emplace_back(relative, words[0], LinkedTarget(words[i]));
            }
        }
    }
    return targets;
}

void AddIncludeBreaches(const fs::path& root, const LibraryOrder& order, std::vector<std::string>& found) {
    for (const std::string& top : order.Tops()) {
        ForEachSource(root, top, [&](const std::string& file) {
            const std::optional<std::size_t> from = order.PlaceOf(file);
            // Tests were left out by ForEachSource, so having no place means that no listed folder
            // holds the file. There is nothing to compare its includes with, and the return leaves
            // only this file.
            if (!from) {
                found.push_back(file + ": on no floor");
                return;
            }
            for (const std::string& written : QuotedIncludes(root / file)) {
                const std::string header = ResolveInclude(root, file, written);
                const std::optional<std::size_t> to = order.PlaceOf(header);
                // A header of no library is a breach when it is a file of the
                // repository (a test's or a tool's), not a system header.
                const bool ours = to || fs::exists(root / header);
                // Equal places pass, as a library may include itself. A file of "platform/win32"
                // (0) that includes one of "platform/gdi" (3) is a breach, the reverse is not. The
                // message gives the include as written, not as resolved.
                if (ours && (!to || *to > *from))
                    found.push_back(file + ": " + written);
            }
        });
    }
}

void AddLinkBreaches(const fs::path& root, const LibraryOrder& order, std::vector<std::string>& found) {
    const CMakeTargets targets = ReadTargets(root, order.Tops());
    for (const auto& [list, target, linked] : targets.links) {
        const auto dependency = targets.folderOf.find(linked);
        const auto own = targets.folderOf.find(target);
        if (dependency == targets.folderOf.end() || own == targets.folderOf.end())
            continue;  // a library from outside (Qt6::Widgets, ZLIB::ZLIB)
        // Both places come from the folders that define the targets, not from the list that states
        // the link, which may lie elsewhere.
        const std::optional<std::size_t> from = order.PlaceOfFolder(own->second);
        const std::optional<std::size_t> to = order.PlaceOfFolder(dependency->second);
        if (!from || !to || *to > *from)
            found.push_back(list + ": " + target + " -> " + linked);
    }
}

}  // namespace

// The order of the entries is the rule itself: moving one changes what it may use and who may use
// it. A parent folder's position counts too: "platform" comes after its subfolders, so its own
// files may include theirs but not the reverse, while "foundation" comes before
// "foundation/renderer" and may not include it.
const std::vector<Floor>& Floors() {
    static const std::vector<Floor> floors{
        {"platform/",
         {"platform/win32", "platform/mfc", "platform/user", "platform/gdi", "platform/gdiplus", "platform/controls",
          "platform/resources", "platform/dialogs", "platform/shell", "platform/commdlg", "platform/media",
          "platform/media/testing", "platform/winhttp", "platform/afxwin", "platform/system", "platform"}},
        {"resources/", {"resources"}},
        {"foundation/", {"foundation", "foundation/renderer", "foundation/gui"}},
        {"storage/",
         {"storage/common", "storage/container", "storage/cache", "storage/trace", "storage/repair", "storage"}},
        {"enumtypes/, controls/, docking/", {"enumtypes", "controls", "docking"}},
        {"datatypes/", {"datatypes"}},
        {"services/", {"services/remote", "services/toolboxes", "services/app", "services/import"}},
        {"document/", {"document/repairdialog", "document"}},
        {"views/", {"views"}},
        {"import/", {"import"}},
        {"toolboxes/", {"toolboxes"}},
        {"app/", {"app", "app/program"}},
    };
    return floors;
}

// Sorting mixes include and link breaches and makes the result independent of the order in which
// directories are read. Repeated entries are kept.
std::vector<std::string> FloorBreaches(const fs::path& root, const std::vector<Floor>& floors) {
    const LibraryOrder order(floors);
    std::vector<std::string> found;
    AddIncludeBreaches(root, order, found);
    AddLinkBreaches(root, order, found);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> PageFloorNames(const fs::path& page) {
    std::istringstream lines(ReadText(page));
    std::vector<std::string> names;
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        // Any second-level heading opens or closes the section; a deeper one such as "### x" does
        // not begin with "## " and leaves it as it is.
        if (StartsWith(line, "## "))
            inSection = line == "## Layers and folders";
        // Asking for a backtick at the start of the first cell passes over the table's heading and
        // separator rows.
        if (!inSection || !StartsWith(line, "| `"))
            continue;
        // Takes what lies between the leading "| " and the next " |": in "| `app/` | x" the search
        // finds 8, so six characters from 2 are kept. The search starts at 2 to get past the row's
        // opening bar.
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        std::string name;
        std::remove_copy(cell.begin(), cell.end(), std::back_inserter(name), '`');
        names.push_back(name);
    }
    return names;
}

// Compares the includes as written, without resolving them or opening the headers, so only direct
// includes spelled from the root count. ReachableHeaders is the one that follows them.
std::vector<std::string> ForbiddenIncludes(const fs::path& root, const std::vector<std::string>& folders,
                                           const std::vector<std::string>& forbidden) {
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        ForEachSource(root, folder, [&](const std::string& file) {
            for (const std::string& header : QuotedIncludes(root / file))
                for (const std::string& banned : forbidden)
                    if (StartsWith(header, banned + "/"))
                        found.push_back(file + ": " + header);
        });
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> ReachableHeaders(const fs::path& root, const std::vector<std::string>& folders,
                                          const std::vector<std::string>& forbidden,
                                          const std::vector<std::string>& allowed) {
    // An allowed header is matched by its full path from the root, a forbidden one by its folder.
    const auto banned = [&](const std::string& header) {
        return std::find(allowed.begin(), allowed.end(), header) == allowed.end() &&
               std::any_of(forbidden.begin(), forbidden.end(),
                           [&](const std::string& folder) { return StartsWith(header, folder + "/"); });
    };
    // The existing headers each file includes, read once.
    std::map<std::string, std::vector<std::string>> includes;
    // One cache serves all the sources, as many share the same headers. A file without includes is
    // stored with an empty list and not read again. The returned reference stays valid while the
    // map grows, since std::map does not move its elements.
    const auto includesOf = [&](const std::string& file) -> const std::vector<std::string>& {
        auto [it, fresh] = includes.try_emplace(file);
        if (fresh)
            for (const std::string& written : QuotedIncludes(root / file)) {
                const std::string header = ResolveInclude(root, file, written);
                if (fs::is_regular_file(root / header))
                    it->second.push_back(header);
            }
        return it->second;
    };
    std::set<std::string> found;
    for (const std::string& folder : folders) {
        ForEachSource(root, folder, [&](const std::string& file) {
            // Starting with the file itself in seen ends circular includes and keeps a file from
            // being reported as reaching itself.
            std::set<std::string> seen{file};
            std::vector<std::string> next{file};
            while (!next.empty()) {
                // A copy is needed, because pop_back destroys the element.
                const std::string current = next.back();
                next.pop_back();
                for (const std::string& header : includesOf(current)) {
                    if (!seen.insert(header).second)
                        continue;
                    if (banned(header))
                        found.insert(file + ": " + header);
                    // Banned and allowed headers are followed as well, so an allowed header does
                    // not hide a forbidden one behind it.
                    next.push_back(header);
                }
            }
        });
    }
    // The set is already sorted and holds each pair of file and header once, even if the folders
    // overlap.
    return {found.begin(), found.end()};
}

// Folders are matched from the start of the path, so "controls" does not cover "platform/controls"
// and both are listed.
const std::vector<std::string>& WindowFolders() {
    static const std::vector<std::string> folders{
        "platform/afxwin", "platform/user",    "platform/dialogs",    "platform/controls", "platform/commdlg",
        "platform/gdi",    "platform/gdiplus", "foundation/renderer", "foundation/gui",    "controls",
        "datatypes"};
    return folders;
}

// This header lies in "storage/repair", one of StorageInsides(), so a check that forbids those
// folders has to be given it as allowed. The path must be spelled exactly as from the root.
const std::vector<std::string>& FrontAmongTheInsides() {
    static const std::vector<std::string> headers{"storage/repair/RepairJob.h"};
    return headers;
}

const std::vector<std::string>& StorageInsides() {
    static const std::vector<std::string> folders{"storage/container", "storage/cache", "storage/repair"};
    return folders;
}

// A top folder stands for everything below it: "services" takes in "services/remote".
// ForEachSource skips a folder that does not exist, so an entry that is renamed on disk but not
// here is no longer checked, without any message.
const std::vector<std::string>& AboveTheStorage() {
    static const std::vector<std::string> folders{"enumtypes", "controls", "docking", "datatypes", "services",
                                                  "document",  "views",    "import",  "toolboxes", "app"};
    return folders;
}

}  // namespace tools
