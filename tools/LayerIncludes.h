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

// The includes of files under folders (.h or .cpp, at any depth) that name a
// header under one of the forbidden folders, as "file: header", sorted.
std::vector<std::string> ForbiddenIncludes(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                           const std::vector<std::string>& forbidden);

// The trace storage's layers, from the bottom up; the last, the repair
// dialog, is the only one with windows.
const std::vector<std::string>& StorageLayers();
// What the storage below its dialog never includes: windows, dialogs,
// controls and the data types.
const std::vector<std::string>& WindowFolders();

}  // namespace tools
