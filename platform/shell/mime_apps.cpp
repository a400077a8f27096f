/*
 * Finds the desktop entry that opens a MIME type by reading association files, with the user's
 * folders ahead of the shared ones. DefaultApplicationFor drives the search: AssociationList pulls
 * the ids for the type out of each file's text, and FindDesktopEntry turns an id into an installed
 * file. The order of the folder lists is the precedence, because the first installed entry ends
 * the search. Nothing is cached, so each call reads the files again.
 */
#include "platform/shell/mime_apps.h"

#include "platform/shell/xdg_dirs.h"

#include <sstream>
#include <sys/stat.h>

namespace platform::shell {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> folders{DataHome() / "applications"};
    for (const fs::path& dir : DataDirs())
        folders.push_back(dir / "applications");
    return folders;
}

// Empty items are dropped, so "a.desktop;;b.desktop;" gives two ids.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::stringstream stream(value);
    std::string item;
    while (std::getline(stream, item, ';'))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// An id whose entry is not installed is passed over, so a stale association falls through to the
// next id.
std::optional<fs::path> FirstInstalled(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
        if (auto entry = FindDesktopEntry(id))
            return entry;
    return std::nullopt;
}

}  // namespace

std::vector<fs::path> MimeAppsLists() {
    std::vector<fs::path> lists{ConfigHome() / "mimeapps.list"};
    for (const fs::path& dir : ConfigDirs())
        lists.push_back(dir / "mimeapps.list");
    lists.push_back(DataHome() / "applications/mimeapps.list");
    for (const fs::path& dir : DataDirs())
        lists.push_back(dir / "applications/mimeapps.list");
    return lists;
}

std::optional<fs::path> FindDesktopEntry(const std::string& id) {
    // An id with a slash could lead out of the applications folders.
    if (id.empty() || id.find('/') != std::string::npos)
        return std::nullopt;
    for (const fs::path& folder : ApplicationFolders()) {
        fs::path candidate = folder / id;
        struct stat info {};
        // stat follows links, so a link to a regular file counts; a directory of that name does
        // not end the search.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> AssociationList(const std::string& contents, const std::string& group,
                                         const std::string& key) {
    std::istringstream lines(contents);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Each header line also closes the group before it.
            inGroup = line == "[" + group + "]";
            continue;
        }
        std::size_t equals = line.find('=');
        // The key must match exactly up to the '='. The first such line decides, and later ones
        // for the same key are not read.
        if (inGroup && equals != std::string::npos && line.substr(0, equals) == key)
            return SplitList(line.substr(equals + 1));
    }
    return {};
}

std::optional<fs::path> DefaultApplicationFor(const std::string& mimeType) {
    std::vector<std::string> added;
    for (const fs::path& list : MimeAppsLists()) {
        std::optional<std::string> contents = ReadWholeFile(list);
        if (!contents)
            continue;
        if (auto entry = FirstInstalled(AssociationList(*contents, "Default Applications", mimeType)))
            return entry;
        // These ids wait until every list has been asked for a default, so a default in a shared
        // list beats an association added in the user's own.
        for (std::string& id : AssociationList(*contents, "Added Associations", mimeType))
            added.push_back(std::move(id));
    }
    if (auto entry = FirstInstalled(added))
        return entry;
    for (const fs::path& folder : ApplicationFolders())
        if (std::optional<std::string> cache = ReadWholeFile(folder / "mimeinfo.cache"))
            if (auto entry = FirstInstalled(AssociationList(*cache, "MIME Cache", mimeType)))
                return entry;
    return std::nullopt;
}

}  // namespace platform::shell
