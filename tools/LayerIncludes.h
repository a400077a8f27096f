// LayerIncludes checks the program's floors: one table of its libraries from
// the bottom up, against which every include of every source and header and
// every library a CMakeLists.txt links is checked. A library may include and
// link only itself and the libraries before it in the table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// One floor of the program: the folders of its libraries from the bottom up,
// relative to the repository root ("storage/common", "storage/container",
// ...), and its name as the first column of the architecture page's table of
// layers names it ("storage/", or "enumtypes/, controls/, docking/").
struct Floor {
    std::string name;
    std::vector<std::string> libraries;
};

// The program's floors from the bottom up. A file belongs to the library of
// the deepest folder listed that holds it; a library may include and link
// only itself and the libraries listed before it, on its floor or below.
// Tests, benchmarks and developer tools sit above them all and are not
// checked.
const std::vector<Floor>& Floors();

// Every breach of the floors under root, sorted:
//   "file: header"            a source or header (.h, .cpp, .c, .rc; at any
//                             depth, outside tests/ and bench/ folders) whose
//                             quoted include names a header of a library
//                             after its own, or a file of the repository that
//                             belongs to no library;
//   "file: on no floor"       a source under a floor's folder that belongs to
//                             no library of the table;
//   "CMakeLists.txt: target -> dependency"
//                             a target whose link (DEPS and PRIVATE_DEPS of
//                             orv_folder_library, target_link_libraries) names
//                             a target that a CMakeLists.txt of a later
//                             library defines.
std::vector<std::string> FloorBreaches(const std::filesystem::path& root, const std::vector<Floor>& floors);

// The names of the first column of the table under the heading "## Layers and
// folders" of a Markdown page, from the top row down, with their backticks
// removed: "`enumtypes/`, `controls/`" -> "enumtypes/, controls/".
std::vector<std::string> PageFloorNames(const std::filesystem::path& page);

// The includes of files under folders (.h or .cpp, at any depth) that name a
// header under one of the forbidden folders, as "file: header", sorted.
std::vector<std::string> ForbiddenIncludes(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                           const std::vector<std::string>& forbidden);

// The headers under the forbidden folders, other than the allowed ones, that
// the sources under folders (.h or .cpp, at any depth) reach through their
// includes, followed through every header of the repository: as "file:
// header", sorted.
std::vector<std::string> ReachableHeaders(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                          const std::vector<std::string>& forbidden,
                                          const std::vector<std::string>& allowed);

// What the storage never includes: windows, dialogs, controls and the data
// types.
const std::vector<std::string>& WindowFolders();
// The storage's insides, which the code above never reaches: the block
// container, the block cache and the repair engine; and the front's headers
// among them (the repair entry). Above them the front is storage/common and
// storage/trace, whose headers lead to none of the insides.
const std::vector<std::string>& StorageInsides();
const std::vector<std::string>& FrontAmongTheInsides();
// The program's folders above the storage.
const std::vector<std::string>& AboveTheStorage();

}  // namespace tools
