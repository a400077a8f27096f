// Saves what a memory device context holds as a PNG file for a person to
// look at: kept in the folder ORVALEN_PICTURE_DIR names, else written to the
// temporary folder and removed again (so the saving itself is tested).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/renderer/GraphEx.h"
#include "platform/afxwin/afxwin.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/user/simulate.h"

namespace views_test {

inline void SavePicture(CDC& dc, const std::string& fileName) {
    const char* keepIn = std::getenv("ORVALEN_PICTURE_DIR");
    // In the temporary folder the name carries the process id: test processes
    // running side by side save the same picture.
    const std::filesystem::path picture =
        keepIn ? std::filesystem::path(keepIn) / fileName
               : std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + fileName);
    Gdiplus::GpBitmap* image = nullptr;
    CLSID png{};
    ASSERT_TRUE(GraphEx_GetEncoderClsid(L"image/png", &png));
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP));
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image), Gdiplus::Ok);
    EXPECT_EQ(Gdiplus::DllExports::GdipSaveImageToFile(image, picture.wstring().c_str(), &png, nullptr), Gdiplus::Ok);
    Gdiplus::DllExports::GdipDisposeImage(image);
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
    if (!keepIn)
        std::filesystem::remove(picture);
}

// A window's client area, as its surface holds it, copied into a memory
// device context; with children, its visible child windows (borders
// included) over it.
class WindowPicture {
public:
    explicit WindowPicture(CWnd& window, bool withChildren = false) {
        CRect client;
        window.GetClientRect(&client);
        CClientDC source(&window);
        memory.CreateCompatibleDC(&source);
        m_bitmap.CreateCompatibleBitmap(&source, client.Width(), client.Height());
        m_old = memory.SelectObject(&m_bitmap);
        memory.BitBlt(0, 0, client.Width(), client.Height(), &source, 0, 0, SRCCOPY);
        std::vector<HWND> children;
        if (withChildren)
            for (HWND child = ::GetWindow(window.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                if (::IsWindowVisible(child))
                    children.insert(children.begin(), child);  // the bottom one first
        for (HWND child : children) {
            RECT rect{};
            ::GetWindowRect(child, &rect);
            POINT at{rect.left, rect.top};
            ::ScreenToClient(window.m_hWnd, &at);
            for (int y = 0; y < rect.bottom - rect.top; ++y)
                for (int x = 0; x < rect.right - rect.left; ++x)
                    memory.SetPixel(at.x + x, at.y + y, platform::GetWindowPixel(child, x, y, true));
        }
    }
    ~WindowPicture() { memory.SelectObject(m_old); }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    CDC memory;

private:
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

// The picture above saved as a PNG.
inline void SaveWindowPicture(CWnd& window, const std::string& fileName, bool withChildren = false) {
    WindowPicture picture(window, withChildren);
    SavePicture(picture.memory, fileName);
}

}  // namespace views_test
