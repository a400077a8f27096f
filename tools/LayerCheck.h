// LayerCheck checks the program's floors: one table of its libraries from the
// bottom up, against which every include and every link is checked, both as
// the sources write them and as the build makes them (tools/BuildRecord.h).
// A library may include and link only itself and the libraries before it in
// the table; the window-free libraries reach nothing of the window system;
// the libraries above the storage reach it only through its front.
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

struct Layering {
    // The floors from the bottom up. A file belongs to the library of the
    // deepest folder listed that holds it, unless a folder between holds a
    // CMakeLists.txt of its own: that is a library the table does not list,
    // on no floor. Tests, benchmarks and developer tools sit above every
    // floor and are not checked.
    std::vector<Floor> floors;
    // The libraries that read no header and link no library of the others
    // (ours or outside), and the outside libraries they may link, by name
    // ("z") or by prefix ("absl_*").
    std::vector<std::string> windowFree;
    std::vector<std::string> windowFreeOutside;
    // The floor (by name) that the floors above reach only through the
    // front's headers; whatever they read of its libraries is one of these.
    std::string frontFloor;
    std::vector<std::string> front;
};

// The program's layering.
const Layering& ProgramLayering();

// Every breach of the layering in the sources under root as written, sorted:
//   "file: header"           a source, header or resource script (outside
//                            tests/ and bench/ folders) whose include, quoted
//                            or in angle brackets, names a file of the
//                            repository on no floor or in a library after
//                            its own;
//   "file: header (window-free)", "file: header (behind the front)"
//                            an include of a window-free library of a header
//                            of another library, or one from above the front
//                            of a header of its floor not on the front;
//   "file: on no floor"      a source under a floor's folder that belongs to
//                            no library of the table.
std::vector<std::string> WrittenBreaches(const std::filesystem::path& root, const Layering& layering);

// Every breach of the layering that the build tree build records (built with
// Ninja, tools/BuildRecord.h), sorted: the breaches above for every file the
// compiler read, and
//   "folder: target on no floor"   a target of a floor's folder that the
//                                  table does not list;
//   "target -> dependency"         a link of a library to a later one, or to
//                                  a target on no floor (a tool's, a test's);
//   "library -> dependency (window-free)", "library links name (window-free)"
//                                  what the link line of a program that links
//                                  a window-free library alone holds beside
//                                  window-free libraries and the outside ones
//                                  they may link;
//   "target: not built"            a library whose objects the build has not
//                                  compiled yet; "build: why" when the build
//                                  tree cannot be read.
// ninja is the program that reads the build's log.
std::vector<std::string> BuildBreaches(const std::filesystem::path& root, const std::filesystem::path& build,
                                       const std::string& ninja, const Layering& layering);

// The names of the first column of the table under the heading "## Layers and
// folders" of a Markdown page, from the top row down, with their backticks
// removed: "`enumtypes/`, `controls/`" -> "enumtypes/, controls/".
std::vector<std::string> PageFloorNames(const std::filesystem::path& page);

}  // namespace tools
