// The objects behind icon handles (kept in the GDI table with type 0, which
// GetObjectType reports for icons).
#pragma once

#include "platform/gdi/internal/objects.h"

namespace platform::gdi {

struct Icon : Object {
    Icon() : Object(0) {}
    BOOL isIcon = TRUE;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
    int width = 0;
    int height = 0;
    QImage colour;  // Format_ARGB32 (opaque without alpha), null for a monochrome icon
    QImage mask;    // width x height, white where transparent; monochrome icons: AND over XOR (twice as high)
    bool alpha = false;  // the colour's alpha decides, not the mask

    // The icon as an ARGB image of its own size, for drawing over anything.
    QImage Composed() const;
};

// Some pixel's top byte is set: a 32-bit DIB section's pixels that carry alpha.
bool HasAlpha(const QImage& image);

}  // namespace platform::gdi
