// orv_rc: compiles a resource script into the program's resource image (as C++
// source), a resource module file, or both.
//
//   orv_rc [-I folder]... [-D NAME[=VALUE]]... [--source file.cpp --symbol name]
//          [--module file] [--depfile file.d] script.rc
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/resources/compiler/compiler.h"

namespace {

// Returns 2 so that main can pass on a wrong command line as an exit code distinct from the 1 of a
// failed compilation.
int Usage() {
    std::cerr << "usage: orv_rc [-I folder]... [-D NAME[=VALUE]]... [--source file.cpp --symbol name] "
                 "[--module file] [--depfile file.d] script.rc\n";
    return 2;
}

// Writes a file only when its content changes, so that builds stay incremental.
bool WriteIfChanged(const std::string& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened leaves the stream failed, so a missing file is written even
    // when the content is empty. Reading through the buffer iterators does not set that state.
    if (in && old == content)
        return true;
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out write errors that would otherwise wait for the destructor, which
    // reports nothing.
    return static_cast<bool>(out.flush());
}

std::string DepfileEscape(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#')
            escaped += '\\';
        if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

}  // namespace

int main(int argc, char** argv) {
    platform::rc::CompileOptions options;
    std::string script, source, symbol, module, depfile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it. At the end of the command line it returns
        // false, and the option then falls through the branches below to Usage.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "-I" && value(text))
            options.includeDirs.emplace_back(text);
        else if (arg.rfind("-I", 0) == 0 && arg.size() > 2)
            options.includeDirs.emplace_back(arg.substr(2));
        else if (arg == "-D" && value(text))
            options.defines.push_back(text);
        else if (arg.rfind("-D", 0) == 0 && arg.size() > 2)
            options.defines.push_back(arg.substr(2));
        else if ((arg == "--source" && value(source)) || (arg == "--symbol" && value(symbol)) ||
                 (arg == "--module" && value(module)) || (arg == "--depfile" && value(depfile)))
            continue;
        else if (!arg.empty() && arg[0] != '-' && script.empty())
            script = arg;
        else
            return Usage();
    }
    // A script and at least one output are required, and a source output also needs its symbol;
    // --module alone will do.
    if (script.empty() || (source.empty() && module.empty()) || (!source.empty() && symbol.empty()))
        return Usage();
    try {
        platform::rc::Compilation compilation = platform::rc::CompileFile(script, options);
        std::vector<std::uint8_t> image = platform::rc::BuildImage(compilation.resources);
        if (!source.empty() &&
            !WriteIfChanged(source, platform::rc::ImageSource(image, symbol, std::filesystem::path(script).filename())))
            throw std::runtime_error("cannot write " + source);
        // The outputs are written in turn, so a failure here leaves a new source file in place.
        if (!module.empty() && !WriteIfChanged(module, std::string(image.begin(), image.end())))
            throw std::runtime_error("cannot write " + module);
        if (!depfile.empty()) {
            // The rule names a single target: the source when there is one, otherwise the module.
            std::string rule = DepfileEscape(source.empty() ? module : source) + ":";
            for (const std::filesystem::path& dependency : compilation.dependencies)
                rule += " \\\n  " + DepfileEscape(dependency.string());
            if (!WriteIfChanged(depfile, rule + "\n"))
                throw std::runtime_error("cannot write " + depfile);
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
