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

}  // namespace

std::vector<std::string> UpwardIncludes(const std::filesystem::path& root, const std::vector<std::string>& layers) {
    std::vector<std::string> found;
    if (layers.empty())
        return found;
    // The parent folder all layers share, with its slash: "storage/".
    const std::string parent = layers.front().substr(0, layers.front().rfind('/') + 1);
    static const std::regex include("(^|\\n)[ \\t]*#[ \\t]*include[ \\t]*\"([^\"]+)\"");
    for (std::size_t level = 0; level < layers.size(); ++level) {
        const std::filesystem::path folder = root / layers[level];
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
            const std::string text = ReadText(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
                const std::string header = (*it)[2].str();
                if (header.rfind(parent, 0) != 0)
                    continue;  // outside the layers' parent: not this check's business
                const auto below = layers.begin() + static_cast<std::ptrdiff_t>(level) + 1;
                if (std::find(layers.begin(), below, LayerOf(header, parent)) == below)
                    found.push_back(relative + ": " + header);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

const std::vector<std::string>& StorageLayers() {
    static const std::vector<std::string> layers{"storage/container", "storage/cache", "storage/trace",
                                                 "storage/repair"};
    return layers;
}

}  // namespace tools
