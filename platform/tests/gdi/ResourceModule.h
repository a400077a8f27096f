// A resource module compiled in the test from a script and files the test
// writes (bitmaps made by BmpFile), loaded as a data file.
#pragma once

#include "platform/resources/compiler/compiler.h"
#include "platform/win32/module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gdi_test {

using Bytes = std::vector<std::uint8_t>;

// Owns a temporary folder and the module loaded from it. Files that a script names have to be
// written before Compile, and the module handle is good until this object is destroyed.
class ResourceModule {
public:
    ResourceModule() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-gdi-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string. The folder is
        // taken over just when the call succeeds.
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
    }
    ~ResourceModule() {
        // The module is released before its file is removed. The error code overload keeps a
        // failed removal from throwing out of the destructor.
        if (module_)
            FreeLibrary(module_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would free the same module and remove the same folder a second time.
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    void Write(const std::string& name, const Bytes& bytes) {
        // Binary mode keeps bytes that look like line ends unchanged. The temporary stream closes
        // at the end of the statement, so the file is complete before anything reads it.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

    // The folder is passed to the compiler, so scripts can name the written files without a path.
    // The result goes through a file because LoadLibraryExW loads by path. A failed load is
    // reported and null returned, so the caller goes on running. The caller must not free the
    // handle.
    HMODULE Compile(const std::string& script) {
        Bytes image = platform::rc::BuildImage(platform::rc::CompileText(script, {}, folder_).resources);
        Write("module.res", image);
        module_ = LoadLibraryExW((folder_ / "module.res").wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module_, nullptr);
        return module_;
    }

private:
    std::filesystem::path folder_;
    HMODULE module_ = nullptr;
};

// A .bmp file of 1 bit (palette black, white; pixels: 0 or 1) or 24 bits
// (pixels: 0x00RRGGBB), bottom-up as such files are; rows top first.
inline Bytes BmpFile(int width, int height, int bitCount, const std::vector<std::uint32_t>& pixels) {
    auto put16 = [](Bytes& b, unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](Bytes& b, std::uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    // Rows are padded to 32 bits: 3 pixels of 24 bits need 9 bytes and take 12.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::uint32_t palette = bitCount == 1 ? 8 : 0;
    // Pixels follow the 14-byte file header, the 40-byte info header and, for one bit, two palette
    // entries of 4 bytes: offset 62, or 54 without a palette.
    const std::uint32_t offset = 14 + 40 + palette;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + static_cast<std::uint32_t>(stride * height));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bitCount));
    // The remaining six header fields are zero, which means no compression and the default palette
    // size.
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    if (bitCount == 1) {
        put32(b, 0x00000000);
        put32(b, 0x00FFFFFF);
    }
    // The input has its top row first, so it is read from the last row backwards.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            if (bitCount == 1) {
                // The leftmost pixel is the high bit: x = 9 sets 0x40 in byte 1.
                if (p)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                // The file stores blue, green, red, and blue is the low byte of the input value.
                row[3 * x] = p & 0xFF;
                row[3 * x + 1] = (p >> 8) & 0xFF;
                row[3 * x + 2] = (p >> 16) & 0xFF;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

}  // namespace gdi_test
