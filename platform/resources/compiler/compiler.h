// The resource compiler: resource scripts in, the resource image out (see
// platform/win32/resource_format.h), as a module file and as C++ source that
// links the image into a program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources/compiler/diagnostics.h"
#include "platform/resources/compiler/resources.h"

namespace platform::rc {

struct CompileOptions {
    std::vector<std::filesystem::path> includeDirs;
    std::vector<std::string> defines;  // NAME=VALUE or NAME
};

struct Compilation {
    std::vector<CompiledResource> resources;
    std::vector<std::filesystem::path> dependencies;  // scripts, headers and resource files read
};

// Both throw CompileError at the first error.
Compilation CompileFile(const std::filesystem::path& script, const CompileOptions& options);
// Files named in the text are looked for in folder, then in the include dirs.
Compilation CompileText(const std::string& text, const CompileOptions& options,
                        const std::filesystem::path& folder = std::filesystem::current_path());

// The image of the resources: entries sorted by type, name and language.
std::vector<std::uint8_t> BuildImage(std::vector<CompiledResource> resources);

// C++ source that defines the image as the program's resources under symbol
// (and symbol + "_size").
std::string ImageSource(const std::vector<std::uint8_t>& image, const std::string& symbol, const std::string& origin);

}  // namespace platform::rc
