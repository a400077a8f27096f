#include "tools/LayerIncludes.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>

namespace tools {

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The part of a path (or an included name) that names its layer:
// "storage/cache/BlockManager.h" -> "storage/cache", or "" when the name has
// no folder below the parent.
std::string LayerOf(const std::string& name, const std::string& parent) {
    if (name.rfind(parent, 0) != 0)
        return {};
    const std::size_t slash = name.find('/', parent.size());
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// Calls found(file, header) for every quoted include of the sources (.h or
// .cpp, at any depth) under folder.
template <class Found>
void ForEachInclude(const std::filesystem::path& root, const std::string& folder, Found found) {
    static const std::regex include("(^|\\n)[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\"");
    const std::filesystem::path path = root / folder;
    if (!std::filesystem::is_directory(path))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        const std::string text = ReadText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
            found(relative, (*it)[2].str());
    }
}

}  // namespace

std::vector<std::string> UpwardIncludes(const std::filesystem::path& root, const std::vector<std::string>& layers) {
    std::vector<std::string> found;
    if (layers.empty())
        return found;
    // The parent folder all layers share, with its slash: "storage/".
    const std::string parent = layers.front().substr(0, layers.front().rfind('/') + 1);
    for (std::size_t level = 0; level < layers.size(); ++level) {
        ForEachInclude(root, layers[level], [&](const std::string& file, const std::string& header) {
            if (header.rfind(parent, 0) != 0)
                return;  // outside the layers' parent: not this check's business
            const auto below = layers.begin() + static_cast<std::ptrdiff_t>(level) + 1;
            if (std::find(layers.begin(), below, LayerOf(header, parent)) == below)
                found.push_back(file + ": " + header);
        });
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> ForbiddenIncludes(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                           const std::vector<std::string>& forbidden) {
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        ForEachInclude(root, folder, [&](const std::string& file, const std::string& header) {
            for (const std::string& banned : forbidden)
                if (header.rfind(banned + "/", 0) == 0)
                    found.push_back(file + ": " + header);
        });
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> IncludesOutside(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                         const std::vector<std::string>& allowed) {
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        ForEachInclude(root, folder, [&](const std::string& file, const std::string& header) {
            const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const std::string& permitted) {
                return header.rfind(permitted + "/", 0) == 0;
            });
            if (!inside)
                found.push_back(file + ": " + header);
        });
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> LibraryCircles(const std::filesystem::path& root, const std::vector<std::string>& tops) {
    // The library folders, deepest first, so that a file finds its owner first.
    std::vector<std::string> libraries;
    for (const std::string& top : tops) {
        if (!std::filesystem::is_directory(root / top))
            continue;
        libraries.push_back(top);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
            const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
            if (entry.path().filename() == "CMakeLists.txt" && relative.find("/tests/") == std::string::npos &&
                relative.rfind("tests/", 0) != 0)
                libraries.push_back(std::filesystem::path(relative).parent_path().generic_string());
        }
    }
    std::sort(libraries.begin(), libraries.end());
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    const auto owner = [&](const std::string& name) -> std::string {
        std::string best;
        for (const std::string& library : libraries)
            if (name.rfind(library + "/", 0) == 0 && library.size() > best.size())
                best = library;
        return best;
    };
    std::map<std::string, std::set<std::string>> edges;
    for (const std::string& top : tops) {
        ForEachInclude(root, top, [&](const std::string& file, const std::string& header) {
            const std::string from = owner(file);
            const std::string to = owner(header);
            if (!from.empty() && !to.empty() && from != to && file.find("/tests/") == std::string::npos)
                edges[from].insert(to);
        });
    }
    // Strongly connected components (Tarjan); the graph is small.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::string> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::vector<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.push_back(w);
        } while (w != v);
        if (group.size() < 2)
            return;
        std::sort(group.begin(), group.end());
        std::string joined;
        for (const std::string& member : group)
            joined += (joined.empty() ? "" : " ") + member;
        circles.push_back(joined);
    };
    for (const std::string& library : libraries)
        if (!index.count(library))
            visit(library);
    std::sort(circles.begin(), circles.end());
    return circles;
}

const std::vector<std::string>& StorageLayers() {
    static const std::vector<std::string> layers{"storage/common", "storage/container", "storage/cache",
                                                 "storage/trace",  "storage/repair",    "storage/repairdialog"};
    return layers;
}

const std::vector<std::string>& WindowFolders() {
    static const std::vector<std::string> folders{
        "platform/afxwin", "platform/user",  "platform/dialogs", "platform/controls", "platform/commdlg",
        "platform/gdi",    "platform/gdiplus", "controls",       "datatypes"};
    return folders;
}

const std::vector<std::string>& StorageFront() {
    static const std::vector<std::string> folders{"storage/common", "storage/trace", "storage/repairdialog"};
    return folders;
}

const std::vector<std::string>& StorageInsides() {
    static const std::vector<std::string> folders{"storage/container", "storage/cache", "storage/repair"};
    return folders;
}

const std::vector<std::string>& AboveTheStorage() {
    static const std::vector<std::string> folders{"enumtypes", "controls", "datatypes", "document",
                                                  "views",     "import",   "toolboxes", "app"};
    return folders;
}

const std::vector<std::string>& ProgramFolders() {
    static const std::vector<std::string> folders{"platform", "resources", "foundation", "storage",
                                                  "enumtypes", "controls",  "datatypes",  "document",
                                                  "views",    "import",    "toolboxes",  "app"};
    return folders;
}

const std::vector<std::string>& ServiceFolders() {
    static const std::vector<std::string> folders{"app/services", "toolboxes/services", "import/services"};
    return folders;
}

const std::vector<std::string>& ServiceIncludes() {
    static const std::vector<std::string> folders{
        "platform",          "resources",         "foundation",       "storage/common",     "storage/trace",
        "storage/repairdialog", "enumtypes",      "controls",         "datatypes",          "app/services",
        "toolboxes/services",   "import/services"};
    return folders;
}

}  // namespace tools
