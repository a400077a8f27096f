#include "tools/BuildRecord.h"

#include "tools/ReadText.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Where CMake answers the query of cmake/LayerGraph.cmake.
constexpr const char* kReplyFolder = ".cmake/api/v1/reply";
constexpr const char* kClient = "client-orvalen";
constexpr const char* kQuery = "codemodel-v2";
constexpr const char* kObjectFolder = "CMakeFiles/";
constexpr const char* kTargetFolderEnd = ".dir/";


std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What the command writes to its standard output; false when it fails.
bool RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[1 << 16];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, read);
    return ::pclose(pipe) == 0;
}

bool ParseJson(const fs::path& path, rapidjson::Document& json) {
    const std::string text = ReadText(path);
    json.Parse(text.c_str(), text.size());
    return !json.HasParseError() && json.IsObject();
}

// Member lookups by name: RapidJSON's member iterators compare ambiguously in C++20.
bool HasObject(const rapidjson::Value& object, const char* member) {
    return object.IsObject() && object.HasMember(member) && object[member].IsObject();
}

std::string StringOf(const rapidjson::Value& object, const char* member) {
    return object.IsObject() && object.HasMember(member) && object[member].IsString() ? object[member].GetString()
                                                                                       : std::string();
}

// The name of an outside library on a link line: "/usr/lib/libQt6Core.so.6"
// -> "Qt6Core", "-lz" -> "z"; empty for a flag.
std::string OutsideLibraryName(const std::string& item) {
    if (item.starts_with("-l"))
        return item.substr(2);
    if (item.starts_with("-"))
        return {};
    std::string name = fs::path(item).filename().string();
    if (name.starts_with("lib"))
        name = name.substr(3);
    for (const char* suffix : {".so", ".a"})
        if (const std::size_t at = name.find(suffix); at != std::string::npos)
            return name.substr(0, at);
    return name;
}

// Our libraries on a link line are named relative to the build tree or inside it.
void AddOutsideLibraries(const std::string& fragment, const std::string& build, BuildTarget& target) {
    std::istringstream items(fragment);
    for (std::string item; items >> item;) {
        const bool ours = !item.starts_with("-") && (!fs::path(item).is_absolute() || item.starts_with(build));
        const std::string name = ours ? std::string() : OutsideLibraryName(item);
        if (!name.empty())
            target.outsideLibraries.push_back(name);
    }
}

// The codemodel reply named by the newest reply index.
fs::path CodemodelFile(const fs::path& build, std::string& error) {
    const fs::path replies = build / kReplyFolder;
    fs::path index;
    if (fs::is_directory(replies))
        for (const auto& entry : fs::directory_iterator(replies))
            if (entry.path().filename().string().starts_with("index-") && entry.path() > index)
                index = entry.path();
    rapidjson::Document json;
    if (index.empty() || !ParseJson(index, json)) {
        error = "no target graph in " + build.string() + " (run CMake on it once more)";
        return {};
    }
    if (HasObject(json, "reply") && HasObject(json["reply"], kClient) &&
        HasObject(json["reply"][kClient], kQuery))
        return replies / StringOf(json["reply"][kClient][kQuery], "jsonFile");
    error = "the target graph of " + build.string() + " answers no codemodel query";
    return {};
}

// The targets of the codemodel, and for each the prefix of its objects'
// paths in the build tree ("storage/trace/CMakeFiles/orv_storage_trace.dir/").
void ReadTargets(const fs::path& build, BuildRecord& record, std::map<std::string, std::string>& objectFolders,
                 std::string& error) {
    const fs::path codemodel = CodemodelFile(build, error);
    rapidjson::Document json;
    if (!error.empty() || !ParseJson(codemodel, json) || !json["configurations"].IsArray() ||
        json["configurations"].Empty()) {
        error = error.empty() ? "cannot read " + codemodel.string() : error;
        return;
    }
    const std::string buildPrefix = build.string() + "/";
    const auto& targets = json["configurations"][0]["targets"];
    std::map<std::string, std::string> nameOfId;
    for (const auto& entry : targets.GetArray())
        nameOfId[StringOf(entry, "id")] = StringOf(entry, "name");
    for (const auto& entry : targets.GetArray()) {
        rapidjson::Document target;
        if (!ParseJson(codemodel.parent_path() / StringOf(entry, "jsonFile"), target)) {
            error = "cannot read the target " + StringOf(entry, "name");
            return;
        }
        const std::string name = StringOf(target, "name");
        BuildTarget& built = record.targets[name];
        built.type = StringOf(target, "type");
        const std::string folder = StringOf(target["paths"], "source");
        built.folder = folder == "." ? std::string() : folder;
        const std::string buildFolder = StringOf(target["paths"], "build");
        objectFolders[(buildFolder == "." ? std::string() : buildFolder + "/") + kObjectFolder + name + ".dir/"] = name;
        if (target.HasMember("dependencies"))
            for (const auto& dependency : target["dependencies"].GetArray())
                built.dependencies.push_back(nameOfId[StringOf(dependency, "id")]);
        if (target.HasMember("link"))
            for (const auto& fragment : target["link"]["commandFragments"].GetArray())
                if (StringOf(fragment, "role") == "libraries")
                    AddOutsideLibraries(StringOf(fragment, "fragment"), buildPrefix, built);
        if (target.HasMember("sources"))
            for (const auto& source : target["sources"].GetArray())
                built.compiledSources += source.HasMember("compileGroupIndex") ? 1 : 0;
    }
}

// The outputs the build tree's manifest names now: the log keeps the
// dependencies of objects whose sources are gone.
std::unordered_set<std::string> Outputs(const fs::path& build, const std::string& ninja, std::string& error) {
    std::string listing;
    if (!RunCommand(Quoted(ninja) + " -C " + Quoted(build.string()) + " -t targets all 2>/dev/null", listing))
        error = "cannot list the outputs of " + build.string() + " with " + ninja;
    std::unordered_set<std::string> outputs;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t colon = line.rfind(": "); colon != std::string::npos)
            outputs.insert(line.substr(0, colon));
    return outputs;
}

// The source of an object "<prefix>Signal.cpp.o" of the target in folder;
// sources outside it are written "__/__/x.cpp.o" for "../../x.cpp".
std::string SourceOfObject(const std::string& object, const std::string& prefix, const std::string& folder) {
    std::string rest = object.substr(prefix.size());
    if (rest.ends_with(".o"))
        rest.resize(rest.size() - 2);
    else
        rest = fs::path(rest).stem().string();  // cmake_pch.hxx.pch -> cmake_pch.hxx
    std::string climbed;
    while (rest.starts_with("__/")) {
        climbed += "../";
        rest = rest.substr(3);
    }
    return (fs::path(folder) / (climbed + rest)).lexically_normal().generic_string();
}

// A path the log writes, absolute and without "." or "..": most are so
// already, and the log holds hundreds of thousands.
std::string Normal(std::string_view written, const fs::path& build) {
    if (written.substr(0, 1) == "/" && written.find("/.") == std::string_view::npos)
        return std::string(written);
    const fs::path path = written.substr(0, 1) == "/" ? fs::path(written) : build / written;
    return path.lexically_normal().generic_string();
}

void ReadCompilations(const fs::path& root, const fs::path& build, const std::string& ninja,
                      const std::map<std::string, std::string>& objectFolders, BuildRecord& record,
                      std::string& error) {
    const std::unordered_set<std::string> outputs = Outputs(build, ninja, error);
    std::string log;
    if (error.empty() && !RunCommand(Quoted(ninja) + " -C " + Quoted(build.string()) + " -t deps 2>/dev/null", log))
        error = "cannot read the dependencies of " + build.string() + " with " + ninja;
    const std::string rootPrefix = root.string() + "/";
    const std::string buildPrefix = build.string() + "/";
    // Records of "object: #deps ..." followed by the files read, indented,
    // and an empty line; read in place, for the log is large.
    // The log repeats the same few thousand files, relative to the build
    // tree where the compiler cache wrote them so.
    std::unordered_map<std::string, std::string> normalised;
    Compilation* current = nullptr;
    for (std::size_t at = 0, end; error.empty() && at < log.size(); at = end + 1) {
        end = std::min(log.find('\n', at), log.size());
        const std::string_view line(log.data() + at, end - at);
        if (line.empty()) {
            current = nullptr;
        } else if (line[0] != ' ') {
            current = nullptr;
            const std::string object(line.substr(0, line.find(": #deps")));
            const std::size_t folderEnd = object.find(kTargetFolderEnd);
            const auto owner = folderEnd == std::string::npos
                                   ? objectFolders.end()
                                   : objectFolders.find(object.substr(0, folderEnd + std::strlen(kTargetFolderEnd)));
            if (owner == objectFolders.end() || !outputs.count(object))
                continue;  // not a target's object, or one of a source that is gone
            const BuildTarget& target = record.targets.at(owner->second);
            record.compilations.push_back({owner->second, SourceOfObject(object, owner->first, target.folder), {}});
            current = &record.compilations.back();
        } else if (current != nullptr) {
            const std::string_view written = line.substr(line.find_first_not_of(' '));
            if (written.substr(0, 1) == "/" && written.substr(0, rootPrefix.size()) != rootPrefix)
                continue;  // a system header
            auto [known, fresh] = normalised.try_emplace(std::string(written));
            if (fresh) {
                const std::string read = Normal(written, build);
                if (read.starts_with(rootPrefix) && !read.starts_with(buildPrefix))
                    known->second = read.substr(rootPrefix.size());
            }
            if (!known->second.empty())
                current->reads.push_back(known->second);
        }
    }
}

}  // namespace

BuildRecord ReadBuildRecord(const fs::path& root, const fs::path& build, const std::string& ninja,
                            std::string& error) {
    error.clear();
    BuildRecord record;
    const fs::path realRoot = fs::weakly_canonical(root);
    const fs::path realBuild = fs::weakly_canonical(build);
    if (!fs::is_regular_file(realBuild / "build.ninja")) {
        error = build.string() + " is no Ninja build tree";
        return record;
    }
    std::map<std::string, std::string> objectFolders;
    ReadTargets(realBuild, record, objectFolders, error);
    if (error.empty())
        ReadCompilations(realRoot, realBuild, ninja, objectFolders, record, error);
    return record;
}

}  // namespace tools
