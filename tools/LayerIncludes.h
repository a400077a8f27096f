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

// The includes of files under folders (.h or .cpp, at any depth) that name a
// header under none of the allowed folders, as "file: header", sorted.
std::vector<std::string> IncludesOutside(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                         const std::vector<std::string>& allowed);

// The circles of includes between libraries: every folder under the tops
// that holds a CMakeLists.txt (none under a "tests" folder) is one library,
// owning the sources below it that no deeper library owns. Each group of
// libraries that reach each other through includes is reported as its
// folders, sorted and joined by " ", the groups sorted.
std::vector<std::string> LibraryCircles(const std::filesystem::path& root, const std::vector<std::string>& tops);

// The trace storage's layers, from the bottom up; the last, the repair
// dialog, is the only one with windows.
const std::vector<std::string>& StorageLayers();
// What the storage below its dialog never includes: windows, dialogs,
// controls and the data types.
const std::vector<std::string>& WindowFolders();
// The storage's front, the only storage headers the code above includes: the
// result codes and statistics every layer shares, the trace and the repair
// dialog; and the insides, which the code above never includes.
const std::vector<std::string>& StorageFront();
const std::vector<std::string>& StorageInsides();
// The program's folders above the storage.
const std::vector<std::string>& AboveTheStorage();
// The program's folders from the bottom up, each holding its libraries.
const std::vector<std::string>& ProgramFolders();
// The libraries of what the layers below the application call of it: they
// may include only ServiceIncludes(), nothing of the document or above.
const std::vector<std::string>& ServiceFolders();
const std::vector<std::string>& ServiceIncludes();

}  // namespace tools
