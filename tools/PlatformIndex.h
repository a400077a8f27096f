// PlatformIndex maps the names an inventory of the platform layer lists (the
// calls, types and constants the program uses) to the header of platform/
// that declares each one, or to nothing: the layer's coverage at a glance.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools {

// The names an inventory (markdown) lists: identifiers in backticks, and in
// the first column of its tables the Windows-style names (CreateFileW,
// CString, WM_PAINT), in the order they first appear.
std::vector<std::string> InventoryNames(const std::string& markdown);

// Name -> header (relative to root, "platform/user/window.h") of every
// function, type, macro and constant the headers under root/platform declare.
// A name declared in several headers keeps the first in path order.
std::map<std::string, std::string> DeclaredNames(const std::filesystem::path& root);

// The includes that break the platform's layering: a file of one area of
// platform/ (or of the code above it) that includes another area's internal/
// header, as "file: header". The tests of an area (platform/tests/<area>/) may
// include its own internal headers, fuzz targets the readers they feed.
std::vector<std::string> ForeignInternalIncludes(const std::filesystem::path& root);

// A markdown index: one table per inventory, each name with its header or
// "missing", and the counts.
struct Inventory {
    std::string title;  // the inventory's file name
    std::vector<std::string> names;
};
std::string IndexMarkdown(const std::vector<Inventory>& inventories,
                          const std::map<std::string, std::string>& declared);

}  // namespace tools
