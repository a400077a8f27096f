#include "platform/resources/compiler/compiler.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/resources/compiler/binary_writer.h"
#include "platform/resources/compiler/parser.h"
#include "platform/resources/compiler/preprocessor.h"
#include "platform/win32/resource_format.h"
#include "platform/win32/utf8.h"

namespace platform::rc {
namespace {

namespace image = platform::resource_image;

Compilation Finish(Preprocessor& preprocessor, std::vector<Token> tokens, const std::filesystem::path& folder,
                   const CompileOptions& options) {
    Parser parser(std::move(tokens), folder, options.includeDirs);
    Compilation result;
    result.resources = parser.Parse();
    result.dependencies = preprocessor.Dependencies();
    result.dependencies.insert(result.dependencies.end(), parser.Files().begin(), parser.Files().end());
    return result;
}

}  // namespace

Compilation CompileFile(const std::filesystem::path& script, const CompileOptions& options) {
    Preprocessor preprocessor(options.includeDirs, options.defines);
    std::vector<Token> tokens = preprocessor.RunFile(script);
    return Finish(preprocessor, std::move(tokens), script.parent_path(), options);
}

Compilation CompileText(const std::string& text, const CompileOptions& options, const std::filesystem::path& folder) {
    Preprocessor preprocessor(options.includeDirs, options.defines);
    std::vector<Token> tokens = preprocessor.RunText(text, "<text>", folder);
    return Finish(preprocessor, std::move(tokens), folder, options);
}

std::vector<std::uint8_t> BuildImage(std::vector<CompiledResource> resources) {
    std::sort(resources.begin(), resources.end(), [](const CompiledResource& a, const CompiledResource& b) {
        return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
    });
    // Names into the pool, each once.
    std::string pool;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
    const auto encode = [&](const ResourceName& n) -> std::uint32_t {
        if (n.isOrdinal)
            return n.ordinal;
        std::string text = WideToUtf8(n.text) + '\0';
        std::size_t at = pool.find(text);
        if (at == std::string::npos || (at > 0 && pool[at - 1] != '\0')) {
            at = pool.size();
            pool += text;
        }
        return image::kNamedFlag | static_cast<std::uint32_t>(at);
    };
    for (const CompiledResource& r : resources)
        keys.emplace_back(encode(r.type), encode(r.name));

    const auto align = [](std::size_t n) { return (n + image::kAlignment - 1) / image::kAlignment * image::kAlignment; };
    const std::size_t poolOffset = align(image::kHeaderSize + resources.size() * image::kEntrySize);
    std::size_t dataOffset = align(poolOffset + pool.size());
    std::vector<std::size_t> offsets;
    for (const CompiledResource& r : resources) {
        offsets.push_back(dataOffset);
        dataOffset = align(dataOffset + r.data.size());
    }

    BinaryWriter out;
    for (char c : image::kMagic)
        out.Byte(static_cast<std::uint8_t>(c));
    out.Dword(image::kFormatVersion);
    out.Dword(static_cast<std::uint32_t>(resources.size()));
    out.Dword(static_cast<std::uint32_t>(poolOffset));
    out.Dword(static_cast<std::uint32_t>(pool.size()));
    const std::size_t totalAt = out.Size();
    out.Dword(0);
    out.Dword(0);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out.Dword(keys[i].first);
        out.Dword(keys[i].second);
        out.Word(resources[i].language);
        out.Word(0);
        out.Dword(static_cast<std::uint32_t>(offsets[i]));
        out.Dword(static_cast<std::uint32_t>(resources[i].data.size()));
    }
    out.Align(image::kAlignment);
    for (char c : pool)
        out.Byte(static_cast<std::uint8_t>(c));
    for (const CompiledResource& r : resources) {
        out.Align(image::kAlignment);
        out.Bytes(r.data);
    }
    out.Align(image::kAlignment);
    out.PatchDword(totalAt, static_cast<std::uint32_t>(out.Size()));
    return out.Take();
}

std::string ImageSource(const std::vector<std::uint8_t>& image, const std::string& symbol, const std::string& origin) {
    std::string source = "// The resource image compiled from " + origin + " by orv_rc. Generated; do not edit.\n"
                         "#include <cstddef>\n\n"
                         "extern \"C\" {\n"
                         "alignas(16) extern const unsigned char " + symbol + "[] =\n";
    char escape[5];
    for (std::size_t i = 0; i < image.size(); i += 32) {
        source += "    \"";
        for (std::size_t j = i; j < std::min(image.size(), i + 32); ++j) {
            std::snprintf(escape, sizeof escape, "\\x%02x", image[j]);
            source += escape;
        }
        source += "\"\n";
    }
    if (image.empty())
        source += "    \"\"\n";
    source += "    ;\nextern const std::size_t " + symbol + "_size = " + std::to_string(image.size()) + ";\n}\n";
    return source;
}

}  // namespace platform::rc
