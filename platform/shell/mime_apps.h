// The desktop's associations of MIME types with applications (mimeapps.list
// and the applications' mimeinfo.cache), and the desktop entries they name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {

// The mimeapps.list files in the order they are consulted (the user's first).
std::vector<std::filesystem::path> MimeAppsLists();

// The installed desktop entry of an id ("foo.desktop"), searched in
// $XDG_DATA_HOME/applications and then each data folder's applications.
std::optional<std::filesystem::path> FindDesktopEntry(const std::string& id);

// The desktop entry that opens a MIME type by default: the first installed one
// that a [Default Applications] line names, else the first of
// [Added Associations] and the mimeinfo.cache lists.
std::optional<std::filesystem::path> DefaultApplicationFor(const std::string& mimeType);

// The values (';'-separated desktop ids) of key in group of a mimeapps.list or
// mimeinfo.cache text.
std::vector<std::string> AssociationList(const std::string& contents, const std::string& group,
                                         const std::string& key);

}  // namespace platform::shell
