// StyleImageList is one of the program-wide lists of style images that the
// property grid shows in its line-style and marker-style choices: drawn on the
// first request, shared by every caller after it (whatever they ask for), and
// kept until it is freed at program exit. User-interface thread only.
#pragma once

#include <functional>
#include <vector>

#include "foundation/renderer/Renderer.h"
#include "platform/gdiplus/gdiplus.h"

class StyleImageList {
public:
    using Images = std::vector<Gdiplus::GpBitmap*>;

    StyleImageList() = default;
    StyleImageList(const StyleImageList&) = delete;
    StyleImageList& operator=(const StyleImageList&) = delete;

    // The list, drawn by draw when it is empty; never null, not owned by the
    // caller.
    const Images* Get(const std::function<void(Images&)>& draw);
    // Deletes every image and empties the list; the next request draws again.
    void Free();

    // A new 32-bit ARGB image of width x height pixels (each at least 1),
    // cleared to the background (0x00RRGGBB), with paint's drawing on it;
    // owned by the caller.
    static Gdiplus::GpBitmap* DrawImage(int width, int height, common::renderer::Color background,
                                        const std::function<void(common::renderer::Renderer&)>& paint);

private:
    Images m_images;
};
