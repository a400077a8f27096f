// Image encoders: BMP, JPEG and PNG through Qt's image writers.
#include "platform/gdiplus/internal/native_file.h"
#include "platform/gdiplus/internal/objects.h"

#include <QImageWriter>

#include <cstring>

using namespace platform::gdiplus;

namespace {

// Lists the built-in image encoders and writes images to files through them. A caller normally
// gets the count and byte size from GdipGetImageEncodersSize, has GdipGetImageEncoders fill a
// buffer of that size, and hands a class id from it to GdipSaveImageToFile. These calls all work
// from the constant table kEncoders, which pairs what callers see with the format name given to
// QImageWriter. Nothing is kept between calls, so a caller that knows a class id can save without
// listing first.
struct Encoder {
    ImageCodecInfo info;
    const char* qtFormat;
};

// The encoders' class ids are GDI+'s documented ones.
constexpr CLSID kBmpEncoder = {0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kJpegEncoder = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr DWORD kFlags =
    ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;

const Encoder kEncoders[] = {
    {{kBmpEncoder, ImageFormatBMP, L"Built-in BMP Codec", nullptr, L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", kFlags,
      1, 0, 0, nullptr, nullptr},
     "bmp"},
    {{kJpegEncoder, ImageFormatJPEG, L"Built-in JPEG Codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF",
      L"image/jpeg", kFlags, 1, 0, 0, nullptr, nullptr},
     "jpg"},
    {{kPngEncoder, ImageFormatPNG, L"Built-in PNG Codec", nullptr, L"PNG", L"*.PNG", L"image/png", kFlags, 1, 0, 0,
      nullptr, nullptr},
     "png"},
};
constexpr UINT kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

// EncoderQuality as one LONG, or -1 (the writer's default).
int QualityOf(const EncoderParameters* parameters) {
    if (!parameters)
        return -1;
    for (UINT i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& p = parameters->Parameter[i];
        // The first entry that passes every test wins; others are skipped. Reading the value as
        // unsigned before capping keeps the result in 0..100: 150 gives 100, and so does a
        // negative LONG, which therefore cannot pass for the -1 default.
        if (p.Guid == EncoderQuality && p.NumberOfValues >= 1 && p.Type == EncoderParameterValueTypeLong && p.Value)
            return static_cast<int>(std::min<ULONG>(*static_cast<const ULONG*>(p.Value), 100));
    }
    return -1;
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus WINGDIPAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = kEncoderCount;
    *size = kEncoderCount * sizeof(ImageCodecInfo);
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    // The count must match exactly, but a larger buffer is accepted.
    if (!encoders || numEncoders != kEncoderCount || size < kEncoderCount * sizeof(ImageCodecInfo))
        return InvalidParameter;
    for (UINT i = 0; i < kEncoderCount; ++i)
        encoders[i] = kEncoders[i].info;
    return Ok;
}

GpStatus WINGDIPAPI GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                                        const EncoderParameters* encoderParams) {
    Image* source = AsImage(image);
    if (!source || !filename || !clsidEncoder)
        return InvalidParameter;
    const Encoder* encoder = nullptr;
    for (const Encoder& e : kEncoders)
        if (e.info.Clsid == *clsidEncoder)
            encoder = &e;
    if (!encoder)
        return FileNotFound;  // as GDI+ answers an unknown encoder
    // Opened only once the encoder is known, so an unknown class id leaves the file system
    // untouched. Declared before the writer, the file also outlives it; the writer holds just a
    // raw pointer.
    std::unique_ptr<QFile> file = OpenNativeFile(filename, true);
    if (!file)
        return Win32Error;
    QImageWriter writer(file.get(), encoder->qtFormat);
    const int quality = QualityOf(encoderParams);
    // Quality is for JPEG alone: Qt's PNG writer would take it as a compression setting.
    if (quality >= 0 && std::strcmp(encoder->qtFormat, "jpg") == 0)
        writer.setQuality(quality);
    return writer.write(source->Pixels()) ? Ok : Win32Error;
}

}  // namespace Gdiplus::DllExports
