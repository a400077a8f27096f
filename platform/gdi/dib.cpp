// Reading device-independent bitmaps.
#include "platform/gdi/internal/dib.h"

#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

// Turns device-independent bitmaps of 1, 4, 8, 16, 24 and 32 bits into QImages. ReadLayout checks
// the header against the bytes supplied and reduces it to a Layout, from which DibToImage converts
// row by row. DibToImageView wraps the caller's pixels instead when they already have the right
// form. PackedDibToImage first works out where the header and its tables end and the pixels begin,
// then takes the same path. Input that fails a check gives a null QImage.
struct Layout {
    int width = 0;
    int height = 0;  // positive
    bool topDown = false;
    int bitCount = 0;
    std::size_t stride = 0;
    DWORD masks[3] = {0, 0, 0};
    const RGBQUAD* colours = nullptr;
    std::size_t colourCount = 0;
};

int Shift(DWORD mask) {
    int shift = 0;
    // 0x03E0 gives 5. Testing mask itself ends the loop for 0, which has no set bit to find.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The channel of a masked value, scaled to 0..255.
int Channel(DWORD value, DWORD mask) {
    if (!mask)
        return 0;
    DWORD bits = mask >> Shift(mask);
    DWORD v = (value & mask) >> Shift(mask);
    // A 5-bit channel has bits = 31, so 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
    return static_cast<int>(v * 255 / bits);
}

bool ReadLayout(const BITMAPINFO* info, std::size_t infoSize, Layout* out) {
    if (!info || infoSize < sizeof(BITMAPINFOHEADER))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > infoSize || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biWidth > 0x8000 || h.biHeight > 0x8000 || h.biHeight < -0x8000)
        return false;
    Layout l;
    l.width = h.biWidth;
    l.topDown = h.biHeight < 0;
    l.height = l.topDown ? -h.biHeight : h.biHeight;
    l.bitCount = h.biBitCount;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
    // / 32 = 4 groups make 16 bytes.
    l.stride = ((static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.bitCount) + 31) / 32) * 4;
    // after and left move together: the first unread byte behind the header and how many remain,
    // for the masks and then the colour table.
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    std::size_t left = infoSize - h.biSize;
    switch (h.biCompression) {
    case BI_RGB:
        if (l.bitCount == 16) {
            l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
        } else if (l.bitCount == 24 || l.bitCount == 32) {
            l.masks[0] = 0xFF0000, l.masks[1] = 0x00FF00, l.masks[2] = 0x0000FF;
        }
        break;
    case BI_BITFIELDS:
        if (l.bitCount != 16 && l.bitCount != 32)
            return false;
        if (h.biSize >= 52) {
            // The masks are part of a larger header.
            std::memcpy(l.masks, reinterpret_cast<const BYTE*>(info) + 40, sizeof(l.masks));
        } else {
            if (left < sizeof(l.masks))
                return false;
            std::memcpy(l.masks, after, sizeof(l.masks));
            after += sizeof(l.masks);
            left -= sizeof(l.masks);
        }
        break;
    default: return false;
    }
    if (l.bitCount <= 8) {
        if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8)
            return false;
        // A count of 0 stands for the full table, 16 entries for 4 bits, so an accepted table has
        // at least one entry.
        l.colourCount = h.biClrUsed ? h.biClrUsed : (std::size_t{1} << l.bitCount);
        if (l.colourCount > 256 || left < l.colourCount * sizeof(RGBQUAD))
            return false;
        // Points into the caller's info, so a Layout must not outlive it.
        l.colours = reinterpret_cast<const RGBQUAD*>(after);
    } else if (l.bitCount != 16 && l.bitCount != 24 && l.bitCount != 32) {
        return false;
    }
    *out = l;
    return true;
}

// Counts the bytes between header and pixels in packed data. An 8-bit bitmap with biClrUsed 0 has
// 256 * 4 = 1024 of them.
std::size_t TableBytes(const BITMAPINFOHEADER& h) {
    std::size_t bytes = 0;
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
        bytes = 3 * sizeof(DWORD);
    if (h.biBitCount <= 8)
        bytes += (h.biClrUsed ? h.biClrUsed : (std::size_t{1} << h.biBitCount)) * sizeof(RGBQUAD);
    return bytes;
}

}  // namespace

QImage DibToImage(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize,
                  bool keepTopByte) {
    Layout l;
    if (!ReadLayout(info, infoSize, &l) || !bits || l.stride * static_cast<std::size_t>(l.height) > bitsSize)
        return QImage();
    const bool alpha = keepTopByte && l.bitCount == 32;
    QImage image(l.width, l.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const BYTE* base = static_cast<const BYTE*>(bits);
    for (int y = 0; y < l.height; ++y) {
        // The image is filled from the top, so a bottom-up bitmap of 4 rows has its stored row 3
        // read first.
        const BYTE* row = base + l.stride * static_cast<std::size_t>(l.topDown ? y : l.height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < l.width; ++x) {
            switch (l.bitCount) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / l.bitCount;
                // The leftmost pixel is in the highest bits: with 4 bits per pixel, x = 2 is in
                // byte 1 at shift 4 and x = 3 in the same byte at shift 0.
                const int shift = (perByte - 1 - x % perByte) * l.bitCount;
                std::size_t index = (row[x / perByte] >> shift) & ((1u << l.bitCount) - 1);
                // A table may be shorter than the pixel values allow; entry 0, which always
                // exists, is used for the missing ones.
                if (index >= l.colourCount)
                    index = 0;
                const RGBQUAD& c = l.colours[index];
                out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
                break;
            }
            case 16: {
                DWORD v = static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
                out[x] = qRgb(Channel(v, l.masks[0]), Channel(v, l.masks[1]), Channel(v, l.masks[2]));
                break;
            }
            case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                DWORD v;
                std::memcpy(&v, row + 4 * x, sizeof(v));
                QRgb rgb = qRgb(Channel(v, l.masks[0]), Channel(v, l.masks[1]), Channel(v, l.masks[2]));
                out[x] = alpha ? ((rgb & 0x00FFFFFF) | (v & 0xFF000000)) : rgb;
                break;
            }
            }
        }
    }
    return image;
}

QImage DibToImageView(const BITMAPINFO* info, std::size_t infoSize, const void* bits, std::size_t bitsSize) {
    Layout l;
    if (!ReadLayout(info, infoSize, &l) || !bits || l.stride * static_cast<std::size_t>(l.height) > bitsSize)
        return QImage();
    // Of the layouts read here, only top-down 32-bit BI_RGB pixels lie in memory as Format_RGB32
    // does; the others are converted into an image with its own memory.
    if (l.bitCount != 32 || !l.topDown || info->bmiHeader.biCompression != BI_RGB)
        return DibToImage(info, infoSize, bits, bitsSize);
    // No pixels are copied, so bits must stay valid as long as the image or a shared copy of it is
    // in use.
    return QImage(static_cast<const uchar*>(bits), l.width, l.height, static_cast<qsizetype>(l.stride),
                  QImage::Format_RGB32);
}

int PackedDibBitCount(const BYTE* data, std::size_t size) {
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof(h));
    return h.biBitCount;
}

QImage PackedDibToImage(const BYTE* data, std::size_t size, bool keepTopByte) {
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return QImage();
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof(h));
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biBitCount > 32)
        return QImage();
    // The pixels start at this offset: 40 + 1024 = 1064 for 8 bits with a plain header and a full
    // table. The test below keeps the copy of the header within data.
    const std::size_t infoSize = h.biSize + TableBytes(h);
    if (infoSize > size)
        return QImage();
    // Copied so that the header is aligned whatever the caller's bytes are.
    std::vector<BYTE> info(data, data + infoSize);
    return DibToImage(reinterpret_cast<const BITMAPINFO*>(info.data()), infoSize, data + infoSize, size - infoSize,
                      keepTopByte);
}

}  // namespace platform::gdi
