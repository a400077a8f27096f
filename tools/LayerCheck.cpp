#include "tools/LayerCheck.h"

#include "tools/BuildRecord.h"
#include "tools/ReadText.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProbeSuffix = "_link_probe";  // cmake/LayerGraph.cmake


bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".rc";
}

// Tests and benchmarks sit above every floor, wherever their folder is.
bool IsTestOrBench(const std::string& relative) {
    for (const char* folder : {"tests/", "bench/"})
        if (relative.starts_with(folder) || relative.find(std::string("/") + folder) != std::string::npos)
            return true;
    return false;
}

bool IsProbe(const std::string& target) { return target.ends_with(kProbeSuffix); }
std::string ProbedLibrary(const std::string& probe) {
    return probe.substr(0, probe.size() - std::char_traits<char>::length(kProbeSuffix));
}

struct Include {
    std::string written;
    bool angled = false;
};

// The includes of a file as written: lines of the form '  #  include "name"'
// or '#include <name>'. Read line by line rather than by a regular
// expression, which is slow on every source of the repository.
std::vector<Include> WrittenIncludes(const fs::path& path) {
    const std::string text = ReadText(path);
    std::vector<Include> includes;
    std::size_t at = 0;
    const auto skipBlanks = [&] { at = text.find_first_not_of(" \t", at); };
    while (at < text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        skipBlanks();
        if (at < lineEnd && text[at] == '#') {
            ++at;
            skipBlanks();
            if (text.compare(at, 7, "include") == 0) {
                at += 7;
                skipBlanks();
                const bool angled = at < lineEnd && text[at] == '<';
                const char closing = angled ? '>' : '"';
                const bool opens = at < lineEnd && (angled || text[at] == '"');
                const std::size_t close = opens ? text.find(closing, at + 1) : std::string::npos;
                if (close < lineEnd && close > at + 1)
                    includes.push_back({text.substr(at + 1, close - at - 1), angled});
            }
        }
        at = lineEnd + 1;
    }
    return includes;
}

// The file an include of file names, relative to root: a quoted name beside
// the file when it is there ("resource.h" in a resource script), else from
// the root, which is an include folder for both forms.
std::string ResolveInclude(const fs::path& root, const std::string& file, const Include& include) {
    const fs::path beside = fs::path(file).parent_path() / include.written;
    if (!include.angled && fs::is_regular_file(root / beside))
        return beside.lexically_normal().generic_string();
    return fs::path(include.written).lexically_normal().generic_string();
}

// The libraries of the floors in order, which one a path belongs to, and the
// rules that go with a place.
class Places {
public:
    Places(const fs::path& root, const Layering& layering) : m_root(root) {
        for (const Floor& floor : layering.floors) {
            const std::size_t first = m_index.size();
            for (const std::string& library : floor.libraries) {
                m_index.emplace(library, m_index.size());
                m_tops.insert(library.substr(0, library.find('/')));
            }
            if (floor.name == layering.frontFloor)
                m_frontFloor = {first, m_index.size()};
        }
        for (const std::string& library : layering.windowFree)
            if (const auto it = m_index.find(library); it != m_index.end())
                m_windowFree.insert(it->second);
        m_front.insert(layering.front.begin(), layering.front.end());
    }

    // The place of the library of path (a file or a folder): the deepest
    // folder listed that holds it, unless a folder between holds a library of
    // its own; none for a test's or a benchmark's file too.
    std::optional<std::size_t> PlaceOf(const std::string& path) const {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos || IsTestOrBench(path) ? std::nullopt : PlaceOfFolderOf(path.substr(0, slash));
    }
    // The place of a target defined in folder: that folder must be listed.
    std::optional<std::size_t> PlaceOfFolder(const std::string& folder) const {
        const auto it = m_index.find(folder);
        return it == m_index.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }
    // Whether folder lies under one of the floors' top folders (and outside
    // their tests and benchmarks).
    bool OnTheFloors(const std::string& folder) const {
        return m_tops.count(folder.substr(0, folder.find('/'))) && !IsTestOrBench(folder + "/");
    }
    const std::set<std::string>& Tops() const { return m_tops; }
    bool IsWindowFree(std::size_t place) const { return m_windowFree.count(place) != 0; }

    // Why file, of the library at from, may not read header; empty when it
    // may. exists: whether header is a file of the repository.
    std::string Breach(std::optional<std::size_t> from, const std::string& header, bool exists) const {
        const std::optional<std::size_t> to = PlaceOf(header);
        if (!to && !exists)
            return {};  // a system header
        if (!from || !to || *to > *from)
            return header;
        if (IsWindowFree(*from) && !IsWindowFree(*to))
            return header + " (window-free)";
        if (*from >= m_frontFloor.second && *to >= m_frontFloor.first && *to < m_frontFloor.second &&
            !m_front.count(header))
            return header + " (behind the front)";
        return {};
    }

private:
    // The place of the files of folder, found once per folder.
    std::optional<std::size_t> PlaceOfFolderOf(const std::string& folder) const {
        if (const auto known = m_placeOfFolder.find(folder); known != m_placeOfFolder.end())
            return known->second;
        std::optional<std::size_t> place;
        if (const auto it = m_index.find(folder); it != m_index.end())
            place = it->second;
        else if (!fs::is_regular_file(m_root / folder / "CMakeLists.txt") && folder.find('/') != std::string::npos)
            place = PlaceOfFolderOf(folder.substr(0, folder.rfind('/')));
        m_placeOfFolder.emplace(folder, place);
        return place;
    }

    fs::path m_root;
    std::map<std::string, std::size_t> m_index;
    std::set<std::string> m_tops;
    std::set<std::size_t> m_windowFree;
    std::pair<std::size_t, std::size_t> m_frontFloor{~std::size_t{0}, ~std::size_t{0}};  // [first, end)
    std::set<std::string> m_front;
    mutable std::map<std::string, std::optional<std::size_t>> m_placeOfFolder;
};

// Calls found(file) for every source (at any depth, tests and benchmarks
// left out) under folder, named relative to root.
template <class Found>
void ForEachSource(const fs::path& root, const std::string& folder, Found found) {
    if (!fs::is_directory(root / folder))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        if (entry.is_regular_file() && IsSource(entry.path()) && !IsTestOrBench(relative))
            found(relative);
    }
}

bool MatchesName(const std::string& name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return pattern.ends_with("*") ? name.starts_with(pattern.substr(0, pattern.size() - 1)) : name == pattern;
    });
}

// The rules on the targets and objects of a build record.
class BuildChecker {
public:
    BuildChecker(const BuildRecord& record, const Places& places, const Layering& layering)
        : m_record(record), m_places(places), m_layering(layering) {}

    void Check(std::set<std::string>& found) {
        std::set<std::string> built;
        for (const Compilation& compilation : m_record.compilations) {
            built.insert(compilation.target);
            CheckReads(compilation, found);
        }
        for (const auto& [name, target] : m_record.targets) {
            if (!m_places.OnTheFloors(target.folder))
                continue;
            const std::optional<std::size_t> place = m_places.PlaceOfFolder(target.folder);
            if (!place) {
                if (!IsProbe(name))
                    found.insert(target.folder + ": " + name + " on no floor");
                continue;
            }
            if (!IsProbe(name)) {
                CheckLinks(name, target, *place, found);
                if (target.compiledSources > 0 && !built.count(name))
                    found.insert(name + ": not built");
            }
            if (m_places.IsWindowFree(*place))
                CheckWindowFreeLink(name, target, found);
        }
    }

private:
    // The targets name links or is built after, however indirectly.
    const std::set<std::string>& Closure(const std::string& name) {
        auto [it, fresh] = m_closures.try_emplace(name);
        if (fresh) {
            std::vector<std::string> next{name};
            while (!next.empty()) {
                const auto target = m_record.targets.find(next.back());
                next.pop_back();
                if (target != m_record.targets.end())
                    for (const std::string& dependency : target->second.dependencies)
                        if (it->second.insert(dependency).second)
                            next.push_back(dependency);
            }
        }
        return it->second;
    }

    void CheckReads(const Compilation& compilation, std::set<std::string>& found) {
        const BuildTarget& target = m_record.targets.at(compilation.target);
        const std::optional<std::size_t> from = m_places.PlaceOfFolder(target.folder);
        if (!m_places.OnTheFloors(target.folder) || !from)
            return;
        for (const std::string& read : compilation.reads) {
            // The source itself is reported by its target: "orv_x: views/Y.cpp".
            const std::string& file = read == compilation.file ? compilation.target : compilation.file;
            if (const std::string breach = m_places.Breach(from, read, true); !breach.empty())
                found.insert(file + ": " + breach);
        }
    }

    void CheckLinks(const std::string& name, const BuildTarget& target, std::size_t from, std::set<std::string>& found) {
        for (const std::string& dependency : target.dependencies) {
            const auto it = m_record.targets.find(dependency);
            const bool onFloors = it != m_record.targets.end() && m_places.OnTheFloors(it->second.folder);
            const std::optional<std::size_t> to = onFloors ? m_places.PlaceOfFolder(it->second.folder) : std::nullopt;
            if (!to || *to > from)
                found.insert(name + " -> " + dependency);
        }
    }

    // What a window-free library brings to a program's link: a probe's
    // whole link line, a library's own links.
    void CheckWindowFreeLink(const std::string& name, const BuildTarget& target, std::set<std::string>& found) {
        const std::string library = IsProbe(name) ? ProbedLibrary(name) : name;
        if (!IsProbe(name) && !m_record.targets.count(name + kProbeSuffix))
            found.insert(name + ": no link probe");
        for (const std::string& dependency : Closure(name)) {
            const auto it = m_record.targets.find(dependency);
            const std::optional<std::size_t> to =
                it == m_record.targets.end() ? std::nullopt : m_places.PlaceOfFolder(it->second.folder);
            if (dependency != library && (!to || !m_places.IsWindowFree(*to)))
                found.insert(library + " -> " + dependency + " (window-free)");
        }
        for (const std::string& outside : target.outsideLibraries)
            if (!MatchesName(outside, m_layering.windowFreeOutside))
                found.insert(library + " links " + outside + " (window-free)");
    }

    const BuildRecord& m_record;
    const Places& m_places;
    const Layering& m_layering;
    std::map<std::string, std::set<std::string>> m_closures;
};

}  // namespace

const Layering& ProgramLayering() {
    static const Layering layering{
        {
            {"platform/",
             {"platform/win32", "platform/mfc", "platform/user", "platform/gdi", "platform/gdiplus",
              "platform/controls", "platform/resources", "platform/dialogs", "platform/shell", "platform/commdlg",
              "platform/media", "platform/media/encoder", "platform/media/testing", "platform/winhttp",
              "platform/afxwin", "platform/system", "platform"}},
            {"resources/", {"resources"}},
            {"foundation/", {"foundation", "foundation/renderer", "foundation/gui"}},
            {"storage/",
             {"storage/common", "storage/container", "storage/cache", "storage/trace", "storage/repair", "storage"}},
            {"enumtypes/, controls/, docking/", {"enumtypes", "controls", "docking"}},
            {"datatypes/", {"datatypes"}},
            {"services/", {"services/remote", "services/toolboxes", "services/app", "services/import"}},
            {"document/", {"document/repairdialog", "document"}},
            {"views/", {"views"}},
            {"import/", {"import/reader", "import"}},
            {"toolboxes/", {"toolboxes"}},
            {"app/", {"app", "app/program"}},
        },
        // The storage and what it stands on.
        {"platform/win32", "platform/mfc", "foundation", "storage/common", "storage/container", "storage/cache",
         "storage/trace", "storage/repair", "storage"},
        // The system's threads, loader and atomics, SQLite (the registry), the codecs
        // and checksums of the block container, Abseil's ordered maps and
        // 128-bit integers.
        {"pthread", "dl", "rt", "atomic", "sqlite3", "z", "zstd", "snappy", "deflate", "absl_*"},
        "storage/",
        {
            "storage/common/BlockManagerStatistics.h",
            "storage/common/BlockReadIntent.h",
            "storage/common/CriticalSection.h",
            "storage/common/LittleEndian.h",
            "storage/common/StorageResult.h",
            "storage/repair/RepairJob.h",
            "storage/trace/DecodeVaryingSampleSizes.h",
            "storage/trace/DeviceSource.h",
            "storage/trace/ISignalListChangeListener.h",
            "storage/trace/IThread.h",
            "storage/trace/MetaDataMap.h",
            "storage/trace/Signal.h",
            "storage/trace/SignalKey.h",
            "storage/trace/Source.h",
            "storage/trace/StampArray.h",
            "storage/trace/Trace.h",
            "storage/trace/TraceHandle.h",
        },
    };
    return layering;
}

std::vector<std::string> WrittenBreaches(const fs::path& root, const Layering& layering) {
    const Places places(root, layering);
    std::set<std::string> found;
    for (const std::string& top : places.Tops()) {
        ForEachSource(root, top, [&](const std::string& file) {
            const std::optional<std::size_t> from = places.PlaceOf(file);
            if (!from) {
                found.insert(file + ": on no floor");
                return;
            }
            for (const Include& include : WrittenIncludes(root / file)) {
                const std::string header = ResolveInclude(root, file, include);
                if (const std::string breach = places.Breach(from, header, fs::exists(root / header)); !breach.empty())
                    found.insert(file + ": " + breach);
            }
        });
    }
    return {found.begin(), found.end()};
}

std::vector<std::string> BuildBreaches(const fs::path& root, const fs::path& build, const std::string& ninja,
                                       const Layering& layering) {
    std::string error;
    const BuildRecord record = ReadBuildRecord(root, build, ninja, error);
    if (!error.empty())
        return {"build: " + error};
    const Places places(root, layering);
    std::set<std::string> found;
    BuildChecker(record, places, layering).Check(found);
    return {found.begin(), found.end()};
}

std::vector<std::string> PageFloorNames(const fs::path& page) {
    std::istringstream lines(ReadText(page));
    std::vector<std::string> names;
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("## "))
            inSection = line == "## Layers and folders";
        if (!inSection || !line.starts_with("| `"))
            continue;
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        std::string name;
        std::remove_copy(cell.begin(), cell.end(), std::back_inserter(name), '`');
        names.push_back(name);
    }
    return names;
}

}  // namespace tools
