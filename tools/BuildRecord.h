// BuildRecord is what a build tree records of the build: CMake's target graph
// (the reply of its file API, with each target's folder, direct dependencies
// and a program's link line) and the files the compiler read for each object
// (Ninja's log of dependencies). The layering check reads it, so that it sees
// every include and every link the way the build makes them, however they are
// written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools {

struct BuildTarget {
    std::string type;    // "STATIC_LIBRARY", "EXECUTABLE", "UTILITY", ...
    std::string folder;  // of the CMakeLists.txt that defines it, relative to the source root ("" at the root)
    // The targets it links or is built after, directly; the libraries of an
    // interface library it links count as its own.
    std::vector<std::string> dependencies;
    // A program's outside libraries on its link line, by name: "Qt6Widgets"
    // for .../libQt6Widgets.so.6, "dl" for -ldl.
    std::vector<std::string> outsideLibraries;
    int compiledSources = 0;
};

// One object the build compiled, with the files of the source tree the
// compiler read for it (its source and every header, however included).
struct Compilation {
    std::string target;
    std::string file;  // the source relative to the root; a precompiled header: "<folder>/cmake_pch.hxx"
    std::vector<std::string> reads;
};

struct BuildRecord {
    std::map<std::string, BuildTarget> targets;  // by name
    std::vector<Compilation> compilations;
};

// The record of the Ninja build tree build of the sources under root; ninja
// is the program that reads its log. Files of the build tree and of the
// system are left out of the reads. Why it cannot be read goes to error,
// which is empty otherwise.
BuildRecord ReadBuildRecord(const std::filesystem::path& root, const std::filesystem::path& build,
                            const std::string& ninja, std::string& error);

}  // namespace tools
