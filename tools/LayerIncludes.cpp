#include "tools/LayerIncludes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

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

const std::vector<std::string>& StorageLayers() {
    static const std::vector<std::string> layers{"storage/container", "storage/cache", "storage/trace",
                                                 "storage/repair", "storage/repairdialog"};
    return layers;
}

const std::vector<std::string>& WindowFolders() {
    static const std::vector<std::string> folders{
        "platform/afxwin", "platform/user",  "platform/dialogs", "platform/controls", "platform/commdlg",
        "platform/gdi",    "platform/gdiplus", "controls",       "datatypes"};
    return folders;
}

}  // namespace tools
