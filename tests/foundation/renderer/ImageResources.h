// A resource module compiled in the test from images the test makes with
// GDI+ (saved as PNG or BMP files), loaded as a data file, as language
// modules are.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/renderer/GraphEx.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/resources/compiler/compiler.h"
#include "platform/win32/module.h"

namespace renderer_test {

// A width x height 32-bit ARGB image with the pixels (0xAARRGGBB, rows top
// first); the caller disposes of it.
inline Gdiplus::GpBitmap* MakeImage(int width, int height, const std::vector<std::uint32_t>& argb) {
    Gdiplus::GpBitmap* image = nullptr;
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Gdiplus::DllExports::GdipBitmapSetPixel(image, x, y, argb[static_cast<std::size_t>(y * width + x)]);
    return image;
}

class ImageResources {
public:
    ImageResources() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-images-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    ~ImageResources() {
        if (m_module)
            FreeLibrary(m_module);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ImageResources(const ImageResources&) = delete;
    ImageResources& operator=(const ImageResources&) = delete;

    // The image as resource id of the type ("PNG" saves a PNG file, BITMAP a
    // BMP file).
    void Add(unsigned id, const std::string& type, Gdiplus::GpBitmap* image) {
        const std::string file = std::to_string(id) + (type == "BITMAP" ? ".bmp" : ".png");
        CLSID encoder{};
        ASSERT_TRUE(GraphEx_GetEncoderClsid(type == "BITMAP" ? L"image/bmp" : L"image/png", &encoder));
        ASSERT_EQ(Gdiplus::DllExports::GdipSaveImageToFile(image, (m_folder / file).wstring().c_str(), &encoder,
                                                           nullptr),
                  Gdiplus::Ok);
        m_script += std::to_string(id) + " " + type + " \"" + file + "\"\n";
    }
    // An empty file as resource id of the type.
    void AddEmpty(unsigned id, const std::string& type) {
        const std::string file = std::to_string(id) + ".empty";
        std::ofstream(m_folder / file, std::ios::binary).flush();
        m_script += std::to_string(id) + " " + type + " \"" + file + "\"\n";
    }

    HMODULE Compile() {
        const std::vector<std::uint8_t> image =
            platform::rc::BuildImage(platform::rc::CompileText(m_script, {}, m_folder).resources);
        std::ofstream(m_folder / "images.res", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        m_module = LoadLibraryExW((m_folder / "images.res").wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(m_module, nullptr);
        return m_module;
    }

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_script;
    HMODULE m_module = nullptr;
};

}  // namespace renderer_test
