// GDI+'s types, enumerations, GUIDs and the objects of its flat interface,
// in namespace Gdiplus as on Windows. The objects are opaque: the flat
// functions make, use and free them.
#pragma once

#include "platform/win32/types.h"

namespace Gdiplus {

// Ok is zero and the other values are failures, so callers compare with Ok. The numbers are those
// of Windows' GDI+ and cross its flat interface, so they can't be reordered.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};
using GpStatus = Status;

using REAL = float;
using ARGB = DWORD;  // 0xAARRGGBB
using PixelFormat = INT;
using GraphicsState = UINT;

struct PointF {
    REAL X;
    REAL Y;
};
using GpPointF = PointF;

// Position and extent, unlike a Win32 RECT, which stores right and bottom: {10, 20, 30, 40} spans
// x 10 to 40 and y 20 to 60.
struct RectF {
    REAL X;
    REAL Y;
    REAL Width;
    REAL Height;
};
using GpRectF = RectF;

struct Rect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
};
using GpRect = Rect;

// Alternate fills by the even-odd rule, Winding by a nonzero winding count. Two nested squares
// drawn in the same direction leave a hole with Alternate and fill solid with Winding.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
using GpFillMode = FillMode;

enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    // Shares the value 4, so a switch can't have a case for both names.
    SmoothingModeAntiAlias8x4 = SmoothingModeAntiAlias,
    SmoothingModeAntiAlias8x8 = 5,
};

// None and HighSpeed put pixel centres at whole coordinates; Half and
// HighQuality at half ones (pixel x covers x .. x + 1).
enum PixelOffsetMode {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

enum CompositingQuality {
    CompositingQualityInvalid = -1,
    CompositingQualityDefault = 0,
    CompositingQualityHighSpeed = 1,
    CompositingQualityHighQuality = 2,
    CompositingQualityGammaCorrected = 3,
    CompositingQualityAssumeLinear = 4,
};

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    // Exclude keeps the old region less the new one; Complement keeps the new region less the old
    // one.
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };
using GpDashStyle = DashStyle;

// The values are those of LineCap, which is why 1, the square cap, is skipped.
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
using GpDashCap = DashCap;

enum LineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    // Anchors have bit 0x10 set; square and round keep the low digit of their plain caps (0x11 and
    // 1, 0x12 and 2).
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
    LineCapCustom = 0xFF,
};
using GpLineCap = LineCap;

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
using GpLineJoin = LineJoin;

enum PenType {
    PenTypeSolidColor = 0,
    PenTypeHatchFill = 1,
    PenTypeTextureFill = 2,
    PenTypePathGradient = 3,
    PenTypeLinearGradient = 4,
    PenTypeUnknown = -1,
};
using GpPenType = PenType;

// The flips act as bits, FlipXY (3) being FlipX (1) with FlipY (2). Clamp is a separate mode, not
// a further bit.
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };
using GpWrapMode = WrapMode;

// Point is 1/72 inch and Document 1/300 inch, so a size must be converted by the resolution: 12
// points at 96 dpi are 12 * 96 / 72 = 16 pixels.
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
using GpUnit = Unit;

enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// Separate bits, combined with OR.
enum StringFormatFlags {
    StringFormatFlagsNoFitBlackBox = 0x00000004,
    StringFormatFlagsNoWrap = 0x00001000,
    StringFormatFlagsLineLimit = 0x00002000,
    StringFormatFlagsNoClip = 0x00004000,
};

// Bits, not a list: BoldItalic is 1 | 2, and bold underlined text is 1 | 4 = 5. Test for bold with
// a mask, as comparing with FontStyleBold misses the combinations.
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

// A format packs an index in its low byte, the bits per pixel in the next, and these flags above
// them. 32bppARGB comes to 0x26200A: index 0x0A, 0x20 = 32 bits, then its flags. (format >> 8) &
// 0xFF gives the pixel size back.
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
constexpr PixelFormat PixelFormatUndefined = 0;
constexpr PixelFormat PixelFormat24bppRGB = 8 | (24 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppRGB = 9 | (32 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppARGB = 10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical;
// Colours are stored multiplied by alpha: half-transparent white, 0x80FFFFFF as ARGB, is
// 0x80808080 here. Reading one layout as the other changes the colours.
constexpr PixelFormat PixelFormat32bppPARGB = 11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI;

// Flags: reading and writing is 1 | 2 = 3. With UserInputBuf the caller fills in Scan0 and Stride
// before locking.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

struct BitmapData {
    UINT Width;
    UINT Height;
    // Bytes from one row to the next, padding included: a 24-bit row of 5 pixels has 15 bytes and
    // takes 16 when aligned to 4. It is negative for bottom-up rows, so row y is at Scan0 + y *
    // Stride in signed arithmetic.
    INT Stride;
    Gdiplus::PixelFormat PixelFormat;  // qualified: the member shares the type's name
    void* Scan0;
    UINT_PTR Reserved;
};

struct ColorMatrix {
    // Rows are inputs and columns outputs, and the last row adds constants: m[3][3] = 0.5 halves
    // alpha, and m[4][0] = 0.2 adds 0.2 to red.
    REAL m[5][5];  // [r g b a 1] times this
};
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
    // The number of kinds before it, fit for sizing an array of them; Any lies past that array's
    // end.
    ColorAdjustTypeCount = 5,
    ColorAdjustTypeAny = 6,
};

enum ImageCodecFlags {
    ImageCodecFlagsEncoder = 0x00000001,
    ImageCodecFlagsDecoder = 0x00000002,
    ImageCodecFlagsSupportBitmap = 0x00000004,
    ImageCodecFlagsBuiltin = 0x00010000,
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    // SigPattern and SigMask each hold SigCount signatures of SigSize bytes, one after another.
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

enum EncoderParameterValueType {
    EncoderParameterValueTypeByte = 1,
    EncoderParameterValueTypeASCII = 2,
    EncoderParameterValueTypeShort = 3,
    EncoderParameterValueTypeLong = 4,
    EncoderParameterValueTypeRational = 5,
    EncoderParameterValueTypeLongRange = 6,
    EncoderParameterValueTypeUndefined = 7,
    EncoderParameterValueTypeRationalRange = 8,
};

struct EncoderParameter {
    GUID Guid;
    // Counts values, not bytes: a Rational is one value made of two longs. Type says how to read
    // Value, so the three must agree.
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};

struct EncoderParameters {
    UINT Count;
    // The first of Count entries that lie in one block: three parameters need
    // sizeof(EncoderParameters) plus two more EncoderParameter. Copying the struct by value takes
    // only the first.
    EncoderParameter Parameter[1];
};

// {1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}
inline constexpr GUID EncoderQuality = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
// {B96B3CAB-0728-11D3-9D7B-0000F81EF32E} and neighbours
inline constexpr GUID ImageFormatBMP = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// The formats' GUIDs differ only in their first field.
inline constexpr GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

using DebugEventProc = void(WINAPI*)(int level, CHAR* message);
using NotificationHookProc = Status(WINAPI*)(ULONG_PTR* token);
using NotificationUnhookProc = void(WINAPI*)(ULONG_PTR token);
using DrawImageAbort = BOOL(CALLBACK*)(void*);

// The defaults make a plain GdiplusStartupInput ask for version 1 with no debug callback.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Used when SuppressBackgroundThread is TRUE: the caller then calls the hook after startup, and
// the unhook, with the hook's token, before shutdown.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// The objects of the flat interface. Derived kinds convert to their base
// as on Windows (a GpSolidFill* is a GpBrush*).
class GpObject {
public:
    // Virtual, so that an object of a derived kind can be deleted through a GpObject pointer.
    virtual ~GpObject() = default;
    // Callers know an object by its address, so copying is ruled out for the derived kinds too.
    GpObject(const GpObject&) = delete;
    GpObject& operator=(const GpObject&) = delete;

protected:
    GpObject() = default;
};
class GpGraphics : public GpObject {};
class GpPen : public GpObject {};
class GpBrush : public GpObject {};
class GpSolidFill : public GpBrush {};
class GpLineGradient : public GpBrush {};
class GpPathGradient : public GpBrush {};
class GpPath : public GpObject {};
class GpRegion : public GpObject {};
class GpFont : public GpObject {};
class GpFontFamily : public GpObject {};
class GpStringFormat : public GpObject {};
class GpImage : public GpObject {};
class GpBitmap : public GpImage {};
class GpCachedBitmap : public GpObject {};
class GpImageAttributes : public GpObject {};

}  // namespace Gdiplus
