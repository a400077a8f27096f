// LayerIncludes finds the includes that break a stack of layers: folders
// that may include only from themselves and the folders below them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// Layers from the bottom up, as folders relative to the repository root, all
// under one parent ("storage/container", "storage/cache", ...). A file of a
// layer (.h or .cpp, at any depth) that includes a header of a higher layer,
// or any other header under the layers' parent (a folder built above them
// all, or a file left beside them), is reported as "file: header", sorted.
std::vector<std::string> UpwardIncludes(const std::filesystem::path& root, const std::vector<std::string>& layers);

// The trace storage's layers, from the bottom up.
const std::vector<std::string>& StorageLayers();

}  // namespace tools
