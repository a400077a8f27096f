/*
 * Mirrors the registry's file associations into the freedesktop files that a desktop reads.
 * MirrorClasses reads the types of one scope, writes desktop entries and MIME packages for them,
 * edits that scope's mimeapps.list and removes what it wrote for types that are gone. The entries
 * and packages carry a mark, so the folders themselves record what belongs to the mirror and no
 * separate state is kept. A static initialiser registers ObserveClasses with the registry, and
 * that function runs MirrorClasses when it is called with after set. Files are written only when
 * their text differs, and the desktop's caches are refreshed only when entries or packages
 * changed.
 */
#include "platform/shell/association_mirror.h"

#include "platform/shell/command_line.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/mime_apps.h"
#include "platform/shell/xdg_dirs.h"
#include "platform/win32/registry.h"
#include "platform/win32/utf8.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/process.h"

namespace platform::shell {

namespace {

namespace fs = std::filesystem;

// The key of a desktop entry the mirror wrote; its value is the file type.
constexpr char kMirrorKey[] = "X-Orvalen-Registry-Type";
// The comment that marks a MIME package the mirror wrote.
constexpr char kPackageMark[] = "<!-- written from the registry's file associations -->";

struct FileType {
    std::wstring progId;
    std::wstring description;
    std::wstring command;
    std::vector<std::wstring> extensions;  // with their '.'
};

// The mirror's names for a file type: "orvalen.Trace" gives the desktop id
// "orvalen.trace.desktop" and the MIME type "application/x-orvalen-trace".
std::string Slug(const std::wstring& progId) {
    std::string slug;
    for (char c : WideToUtf8(progId)) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        slug += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '-';
    }
    return slug;
}
std::string DesktopId(const std::wstring& progId) { return Slug(progId) + ".desktop"; }
std::string MimeType(const std::wstring& progId) {
    std::string name = Slug(progId);
    std::replace(name.begin(), name.end(), '.', '-');
    return "application/x-" + name;
}

std::wstring DefaultString(HKEY key, LPCWSTR subKey) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(key, subKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[2048] = {};
    // One character is held back from the size, so the zeroed buffer still ends the string when
    // the stored value has no terminator. A value that does not fit makes the query fail and reads
    // as empty, like a missing one.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    LONG rc = RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::wstring(buffer) : std::wstring();
}

// The file types of the classes that an extension names and that have an open command.
std::vector<FileType> ReadFileTypes(HKEY root) {
    HKEY classes = nullptr;
    if (RegOpenKeyExW(root, L"Software\\Classes", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return {};
    std::map<std::wstring, FileType> types;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (name[0] != L'.')
            continue;
        // Extensions are grouped under the class they name: if .log and .trc both name
        // orvalen.Trace, that gives one type with two extensions. The map also yields the types in
        // a fixed order.
        std::wstring progId = DefaultString(classes, name);
        if (!progId.empty())
            types[progId].extensions.push_back(name);
    }
    std::vector<FileType> result;
    for (auto& [progId, type] : types) {
        type.progId = progId;
        type.command = DefaultString(classes, (progId + L"\\shell\\open\\command").c_str());
        type.description = DefaultString(classes, progId.c_str());
        if (!type.command.empty())
            result.push_back(type);
    }
    RegCloseKey(classes);
    return result;
}

// GLib looks for an entry's program under its name before it undoes "%%",
// finds none where the path holds a '%', and refuses the entry. Such a
// program is named through a link in the mirror's own folder whose path has
// none: the system follows it, and no program (env, a shell) reads the path.
// Nothing when that link cannot be made.
std::optional<std::string> LaunchablePath(const std::string& program, const fs::path& links,
                                          std::set<fs::path>& used) {
    if (program.find('%') == std::string::npos)
        return program;
    const fs::path link = links / std::to_string(std::hash<std::string>()(program));
    if (link.string().find('%') != std::string::npos)
        return std::nullopt;
    // Noted before the link is checked or made, so the clean-up in MirrorClasses spares it even if
    // making it fails.
    used.insert(link);
    std::error_code ec;
    if (fs::read_symlink(link, ec) == fs::path(program))
        return link.string();
    fs::create_directories(links, ec);
    const fs::path made = link.string() + ".new";
    // symlink fails on a name that exists, so a leftover is removed first. The rename then
    // replaces an old link in one step, and an entry that uses it never finds it missing.
    fs::remove(made, ec);
    if (::symlink(program.c_str(), made.c_str()) != 0 || ::rename(made.c_str(), link.c_str()) != 0)
        return std::nullopt;
    return link.string();
}

// The registry's command ("program" "%1") as an Exec line; "%1" becomes the
// file, which the desktop puts in as one argument. Nothing when the program
// cannot be named there.
std::optional<std::string> ExecLine(const std::wstring& command, const fs::path& links, std::set<fs::path>& used) {
    const std::vector<std::wstring> arguments = SplitCommandLine(command);
    std::string exec;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = WideToUtf8(arguments[i]);
        if (i == 0) {
            std::optional<std::string> program = LaunchablePath(argument, links, used);
            if (!program)
                return std::nullopt;
            argument = *program;
        }
        exec += i == 0 ? "" : " ";
        // Only an argument that is exactly %1 becomes the field code; --open=%1 stays text and is
        // quoted. The test i > 0 keeps the program itself from becoming a placeholder.
        exec += arguments[i] == L"%1" && i > 0 ? "%f" : QuoteExecArgument(argument);
    }
    return exec;
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Exec passes two layers: ExecLine has quoted the arguments, and EscapeEntryValue protects the
// whole line as a value of the entry. NoDisplay keeps the entry out of the menus while it can
// still open files, and kMirrorKey is how OwnFiles recognises it later.
std::string DesktopEntryFor(const FileType& type, const std::string& exec) {
    std::string name = WideToUtf8(type.description.empty() ? type.progId : type.description);
    return "[Desktop Entry]\nType=Application\nName=" + EscapeEntryValue(name) +
           "\nExec=" + EscapeEntryValue(exec) + "\nMimeType=" + MimeType(type.progId) +
           ";\nNoDisplay=true\n" + kMirrorKey + "=" + EscapeEntryValue(WideToUtf8(type.progId)) + "\n";
}

// The mark lets OwnFiles find the package again; without it the file would never be cleaned up. An
// extension ".trace" becomes the pattern "*.trace".
std::string PackageFor(const FileType& type) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kPackageMark) +
                       "\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"" + MimeType(type.progId) + "\">\n";
    if (!type.description.empty())
        text += "    <comment>" + XmlEscaped(WideToUtf8(type.description)) + "</comment>\n";
    for (const std::wstring& extension : type.extensions)
        text += "    <glob pattern=\"*" + XmlEscaped(WideToUtf8(extension)) + "\"/>\n";
    return text + "  </mime-type>\n</mime-info>\n";
}

// One mimeapps.list, line by line, so that everything not the mirror's stays as it was.
class MimeAppsList {
public:
    explicit MimeAppsList(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            m_lines.push_back(line);
    }

    // The ids of a key in a group.
    std::vector<std::string> Values(const std::string& group, const std::string& key) const {
        auto at = Find(group, key);
        return at ? SplitIdList(m_lines[*at].substr(key.size() + 1)) : std::vector<std::string>{};
    }

    // An empty list deletes the key, and the group with it if nothing else is left. Otherwise a
    // present line is replaced where it stands, and a new key goes right under its group's header,
    // or into a new group at the end.
    void SetValues(const std::string& group, const std::string& key, const std::vector<std::string>& ids) {
        std::optional<std::size_t> at = Find(group, key);
        if (ids.empty()) {
            if (at) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*at));
                RemoveIfEmpty(group);
            }
            return;
        }
        std::string line = key + "=";
        for (const std::string& id : ids)
            line += id + ";";
        if (at) {
            m_lines[*at] = line;
            return;
        }
        auto header = std::find(m_lines.begin(), m_lines.end(), "[" + group + "]");
        if (header == m_lines.end()) {
            if (!m_lines.empty() && !m_lines.back().empty())
                m_lines.push_back("");
            m_lines.push_back("[" + group + "]");
            m_lines.push_back(line);
        } else {
            m_lines.insert(header + 1, line);
        }
    }

    // Every key of a group whose values name id.
    std::vector<std::string> KeysNaming(const std::string& group, const std::string& id) const {
        std::vector<std::string> keys;
        bool inGroup = false;
        for (const std::string& line : m_lines) {
            if (!line.empty() && line[0] == '[') {
                inGroup = line == "[" + group + "]";
                continue;
            }
            std::size_t equals = line.find('=');
            if (inGroup && equals != std::string::npos) {
                std::vector<std::string> ids = SplitIdList(line.substr(equals + 1));
                if (std::find(ids.begin(), ids.end(), id) != ids.end())
                    keys.push_back(line.substr(0, equals));
            }
        }
        return keys;
    }

    std::string Text() const {
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }

private:
    // Removes a group left with nothing but blank lines (a comment keeps it),
    // and a blank line before it when nothing follows it.
    void RemoveIfEmpty(const std::string& group) {
        auto header = std::find(m_lines.begin(), m_lines.end(), "[" + group + "]");
        if (header == m_lines.end())
            return;
        // next is the first line after the header that is not blank. Unless it is another header
        // or the end, the group still has content and stays.
        auto next = std::find_if(header + 1, m_lines.end(), [](const std::string& line) { return !line.empty(); });
        if (next != m_lines.end() && next->rfind('[', 0) != 0)
            return;
        // Worked out before the erase, which invalidates header and next. With the lines [A], x=1,
        // a blank one and an emptied [B], the header goes and then the blank line, which leaves
        // [A] and x=1.
        const bool last = next == m_lines.end();
        auto after = m_lines.erase(header, next);
        if (last && after != m_lines.begin() && (after - 1)->empty())
            m_lines.erase(after - 1);
    }

    // Compares up to and including the '=', so text/x does not match a line for text/xml. The
    // first match in the group counts, and the position returned holds only until lines are
    // inserted or erased.
    std::optional<std::size_t> Find(const std::string& group, const std::string& key) const {
        bool inGroup = false;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const std::string& line = m_lines[i];
            if (!line.empty() && line[0] == '[')
                inGroup = line == "[" + group + "]";
            else if (inGroup && line.compare(0, key.size() + 1, key + "=") == 0)
                return i;
        }
        return std::nullopt;
    }

    std::vector<std::string> m_lines;
};

void Without(std::vector<std::string>& ids, const std::string& id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

// Where a scope's mirror lives.
struct Places {
    fs::path applications;
    fs::path packages;
    fs::path mimeDatabase;
    fs::path mimeAppsList;
    fs::path programLinks;  // see LaunchablePath
};

std::optional<Places> PlacesOf(HKEY root) {
    fs::path data;
    fs::path config;
    // For the machine the first folder of each list is used, and an empty list means there is no
    // place to write. Any other root counts as the user's.
    if (root == HKEY_LOCAL_MACHINE) {
        std::vector<fs::path> dataDirs = DataDirs();
        std::vector<fs::path> configDirs = ConfigDirs();
        if (dataDirs.empty() || configDirs.empty())
            return std::nullopt;
        data = dataDirs.front();
        config = configDirs.front();
    } else {
        data = DataHome();
        config = ConfigHome();
    }
    return Places{data / "applications", data / "mime/packages", data / "mime", config / "mimeapps.list",
                  data / "orvalen/programs"};
}

// Reads errno, so it has to be called straight after the call that failed.
LONG LastFileError() { return static_cast<LONG>(Win32ErrorFromErrno(errno)); }

// Writes a file unless it already holds the text; true when it changed.
LONG Put(const fs::path& path, const std::string& text, bool* changed) {
    // The flag behind changed is set but never cleared here, so one flag can gather the result of
    // many calls.
    if (ReadWholeFile(path) == text)
        return ERROR_SUCCESS;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!WriteFileAtomically(path, text))
        return LastFileError();
    *changed = true;
    return ERROR_SUCCESS;
}

// Runs a desktop tool that refreshes a cache, when it is installed; its
// failure leaves the files in place for the next refresh.
void Refresh(const char* tool, const fs::path& folder) {
    std::optional<fs::path> program = FindInPath(tool);
    if (!program)
        return;
    if (HANDLE process = StartProcess(program->string(), {tool, folder.string()}, "")) {
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
}

// The mirror's own desktop entries and packages in a scope, by file type.
std::map<std::string, fs::path> OwnFiles(const fs::path& folder, bool packages) {
    std::map<std::string, fs::path> own;
    std::error_code ec;
    // With the error code given, a folder that does not exist yields an empty loop instead of an
    // exception. The result is keyed by file name, such as orvalen.trace.desktop, which is what
    // MirrorClasses strikes out.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::optional<std::string> text = ReadWholeFile(entry.path());
        if (!text)
            continue;
        if (packages ? text->find(kPackageMark) != std::string::npos
                     : DesktopEntryValue(*text, kMirrorKey).has_value())
            own[entry.path().filename().string()] = entry.path();
    }
    return own;
}

}  // namespace

LONG MirrorClasses(HKEY root) {
    std::optional<Places> places = PlacesOf(root);
    if (!places)
        return ERROR_PATH_NOT_FOUND;
    std::vector<FileType> types = ReadFileTypes(root);
    // Both maps start with everything the mirror has written; the loop strikes out what is still
    // wanted, and the rest is removed afterwards.
    std::map<std::string, fs::path> staleEntries = OwnFiles(places->applications, false);
    std::map<std::string, fs::path> stalePackages = OwnFiles(places->packages, true);
    std::optional<std::string> listText = ReadWholeFile(places->mimeAppsList);
    MimeAppsList list(listText.value_or(""));
    bool packagesChanged = false;
    bool entriesChanged = false;
    LONG rc = ERROR_SUCCESS;
    std::set<fs::path> usedLinks;

    for (const FileType& type : types) {
        const std::string id = DesktopId(type.progId);
        const std::string mime = MimeType(type.progId);
        // Struck out even after an earlier error, otherwise a failed write would make the files of
        // live types look stale and be deleted.
        staleEntries.erase(id);
        stalePackages.erase(Slug(type.progId) + ".xml");
        if (rc == ERROR_SUCCESS)
            rc = Put(places->packages / (Slug(type.progId) + ".xml"), PackageFor(type), &packagesChanged);
        // Also runs after an error, because it enters the program's link in usedLinks and so keeps
        // it from the clean-up below.
        const std::optional<std::string> exec = ExecLine(type.command, places->programLinks, usedLinks);
        if (rc == ERROR_SUCCESS && !exec)
            rc = ERROR_BAD_PATHNAME;
        if (rc == ERROR_SUCCESS)
            rc = Put(places->applications / id, DesktopEntryFor(type, *exec), &entriesChanged);
        std::vector<std::string> added = list.Values("Added Associations", mime);
        if (std::find(added.begin(), added.end(), id) == added.end())
            added.push_back(id);
        list.SetValues("Added Associations", mime, added);
        // The default is taken only when nobody holds it or the mirror's entry is already first;
        // another program's default stays.
        std::vector<std::string> defaults = list.Values("Default Applications", mime);
        if (defaults.empty() || defaults.front() == id)
            list.SetValues("Default Applications", mime, {id});
    }
    // What the mirror wrote for types that are gone: its files and its ids.
    for (const auto& [id, path] : staleEntries) {
        std::error_code ec;
        // remove returns false without an error when the file is already gone, which is no
        // failure. The first error is kept in rc and the clean-up goes on.
        if (!fs::remove(path, ec) && ec && rc == ERROR_SUCCESS)
            rc = static_cast<LONG>(Win32ErrorFromErrno(ec.value()));
        entriesChanged = true;
        for (const char* group : {"Default Applications", "Added Associations"})
            for (const std::string& key : list.KeysNaming(group, id)) {
                // KeysNaming returned copies, so SetValues can delete lines and groups during the
                // loop.
                std::vector<std::string> ids = list.Values(group, key);
                Without(ids, id);
                list.SetValues(group, key, ids);
            }
    }
    std::error_code listed;
    // Links that no current type uses go, and so do .new leftovers, which are never entered in
    // usedLinks.
    for (const auto& entry : fs::directory_iterator(places->programLinks, listed)) {
        std::error_code ignored;
        if (!usedLinks.contains(entry.path()))
            fs::remove(entry.path(), ignored);
    }
    for (const auto& [name, path] : stalePackages) {
        std::error_code ec;
        if (!fs::remove(path, ec) && ec && rc == ERROR_SUCCESS)
            rc = static_cast<LONG>(Win32ErrorFromErrno(ec.value()));
        packagesChanged = true;
    }
    // After an error the list stays as it was on disk. With no list and no types there is nothing
    // to record, and no empty file is created.
    if (rc == ERROR_SUCCESS && (listText || !types.empty())) {
        bool listChanged = false;
        rc = Put(places->mimeAppsList, list.Text(), &listChanged);
    }
    // Refreshed even when rc holds an error, since files may have changed before it.
    if (packagesChanged)
        Refresh("update-mime-database", places->mimeDatabase);
    if (entriesChanged)
        Refresh("update-desktop-database", places->applications);
    return rc;
}

namespace {

// The call before a change only answers whether the scope may be written; the mirroring is left to
// the call after it.
LONG ObserveClasses(HKEY root, bool after) {
    // The machine's classes, like the machine-wide desktop folders, are the superuser's.
    if (root == HKEY_LOCAL_MACHINE && geteuid() != 0)
        return ERROR_ACCESS_DENIED;
    return after ? MirrorClasses(root) : ERROR_SUCCESS;
}

// Initialising this constant registers the observer during static initialisation; its value
// carries no information.
const bool g_observerInstalled = [] {
    SetRegistryClassesObserver(&ObserveClasses);
    return true;
}();

}  // namespace

// Returns the function registered above. Referring to it from elsewhere also makes a linker take
// this object file out of a static library, and the registration with it.
RegistryClassesObserver ClassesMirrorObserver() { return &ObserveClasses; }

}  // namespace platform::shell
