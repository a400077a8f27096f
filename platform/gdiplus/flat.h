// GDI+'s flat interface: GdiplusStartup in namespace Gdiplus, the Gdip
// functions in Gdiplus::DllExports, as on Windows. Drawing is antialiased
// by the smoothing mode; pixel offset modes None, Default and HighSpeed put
// a pixel's centre at its whole coordinate (pixel x covers x - 0.5 .. x + 0.5),
// Half and HighQuality at x + 0.5. Images are drawn pixel for pixel
// whatever the offset. Dash lengths count in pen widths; round and triangle
// dash caps round off each dash within its length.
#pragma once

#include "platform/gdiplus/types.h"
#include "platform/user/gditypes.h"
#include "platform/user/handles.h"
#include "platform/win32/stream.h"

#define WINGDIPAPI

namespace Gdiplus {

// Version 1 only.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);

namespace DllExports {

// --- Graphics -----------------------------------------------------------------
// A graphics on a device context draws where the context may draw (its clip
// when the graphics is made).
GpStatus WINGDIPAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode);
GpStatus WINGDIPAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* smoothingMode);
GpStatus WINGDIPAPI GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode pixelOffsetMode);
GpStatus WINGDIPAPI GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* pixelOffsetMode);
// Kept; Qt composes at one quality.
GpStatus WINGDIPAPI GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality compositingQuality);
// Nearest neighbour draws scaled images unsmoothed, every other mode smoothed.
GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode interpolationMode);
// Every pixel within the clip becomes the colour, alpha included.
GpStatus WINGDIPAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color);
// A device context on the graphics' target (the graphics' own context when
// it was made from one); the graphics is busy (ObjectBusy) until GdipReleaseDC.
GpStatus WINGDIPAPI GdipGetDC(GpGraphics* graphics, HDC* hdc);
GpStatus WINGDIPAPI GdipReleaseDC(GpGraphics* graphics, HDC hdc);

// --- Clipping and regions -----------------------------------------------------
// Regions are whole pixels; a new region is infinite.
GpStatus WINGDIPAPI GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                                    CombineMode combineMode);
GpStatus WINGDIPAPI GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode combineMode);
GpStatus WINGDIPAPI GdipResetClip(GpGraphics* graphics);
GpStatus WINGDIPAPI GdipGetClip(GpGraphics* graphics, GpRegion* region);
// The bounds of the clip region; without a clip, those of the infinite region.
GpStatus WINGDIPAPI GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect);
GpStatus WINGDIPAPI GdipCreateRegion(GpRegion** region);
GpStatus WINGDIPAPI GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
GpStatus WINGDIPAPI GdipDeleteRegion(GpRegion* region);
// A new GDI region (the caller deletes it); null for an infinite region.
GpStatus WINGDIPAPI GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, HRGN* hRgn);

// --- Pens ---------------------------------------------------------------------
GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen);
GpStatus WINGDIPAPI GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus WINGDIPAPI GdipGetPenColor(GpPen* pen, ARGB* argb);
GpStatus WINGDIPAPI GdipGetPenFillType(GpPen* pen, GpPenType* type);
// Dash, Dot, DashDot and DashDotDot: {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}.
GpStatus WINGDIPAPI GdipSetPenDashStyle(GpPen* pen, GpDashStyle dashstyle);
GpStatus WINGDIPAPI GdipGetPenDashStyle(GpPen* pen, GpDashStyle* dashstyle);
// Makes the style custom.
GpStatus WINGDIPAPI GdipSetPenDashArray(GpPen* pen, const REAL* dash, INT count);
GpStatus WINGDIPAPI GdipGetPenDashCount(GpPen* pen, INT* count);
GpStatus WINGDIPAPI GdipGetPenDashArray(GpPen* pen, REAL* dash, INT count);
GpStatus WINGDIPAPI GdipSetPenDashOffset(GpPen* pen, REAL offset);
GpStatus WINGDIPAPI GdipGetPenDashOffset(GpPen* pen, REAL* offset);
GpStatus WINGDIPAPI GdipSetPenDashCap197819(GpPen* pen, GpDashCap dashCap);
GpStatus WINGDIPAPI GdipSetPenLineJoin(GpPen* pen, GpLineJoin lineJoin);
GpStatus WINGDIPAPI GdipSetPenStartCap(GpPen* pen, GpLineCap startCap);
GpStatus WINGDIPAPI GdipSetPenEndCap(GpPen* pen, GpLineCap endCap);

// --- Brushes ------------------------------------------------------------------
GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
// The colours at the two points, repeated beyond them by the wrap mode.
GpStatus WINGDIPAPI GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2,
                                        GpWrapMode wrapMode, GpLineGradient** lineGradient);
// A path gradient: colours run from the path's outline (position 0) to its
// centre point (position 1), or to the outline scaled by the focus scales
// about the centre, inside which the colour of position 1 holds. The preset
// blend gives the colours at positions from 0 to 1 (first 0, last 1).
GpStatus WINGDIPAPI GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** polyGradient);
GpStatus WINGDIPAPI GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point);
GpStatus WINGDIPAPI GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL xScale, REAL yScale);
GpStatus WINGDIPAPI GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* blend, const REAL* positions,
                                                   INT count);
GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush);

// --- Shapes and paths ---------------------------------------------------------
GpStatus WINGDIPAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus WINGDIPAPI GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus WINGDIPAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus WINGDIPAPI GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus WINGDIPAPI GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count,
                                    GpFillMode fillMode);
GpStatus WINGDIPAPI GdipCreatePath(GpFillMode brushMode, GpPath** path);
GpStatus WINGDIPAPI GdipDeletePath(GpPath* path);
// Angles in degrees, clockwise from the x axis; a new figure's arc or line
// joins the figure's last point.
GpStatus WINGDIPAPI GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                                   REAL sweepAngle);
GpStatus WINGDIPAPI GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus WINGDIPAPI GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count);
GpStatus WINGDIPAPI GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus WINGDIPAPI GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
GpStatus WINGDIPAPI GdipClosePathFigure(GpPath* path);
GpStatus WINGDIPAPI GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
GpStatus WINGDIPAPI GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);

// --- Fonts and text -----------------------------------------------------------
// Sizes are pixels (the em height); the family's metrics are in its design units.
GpStatus WINGDIPAPI GdipCreateFontFromLogfontW(HDC hdc, const LOGFONTW* logfont, GpFont** font);
GpStatus WINGDIPAPI GdipCreateFontFromDC(HDC hdc, GpFont** font);
GpStatus WINGDIPAPI GdipDeleteFont(GpFont* font);
GpStatus WINGDIPAPI GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus WINGDIPAPI GdipDeleteFontFamily(GpFontFamily* fontFamily);
GpStatus WINGDIPAPI GdipGetFontStyle(GpFont* font, INT* style);
GpStatus WINGDIPAPI GdipGetFontSize(GpFont* font, REAL* size);
GpStatus WINGDIPAPI GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* EmHeight);
GpStatus WINGDIPAPI GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* CellAscent);
GpStatus WINGDIPAPI GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* CellDescent);
GpStatus WINGDIPAPI GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat** format);
GpStatus WINGDIPAPI GdipDeleteStringFormat(GpStringFormat* format);
GpStatus WINGDIPAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus WINGDIPAPI GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
// length -1: zero-terminated. A layout rectangle without width does not wrap;
// a sixth of the em height pads the text on the left and right.
GpStatus WINGDIPAPI GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                                   const RectF* layoutRect, const GpStringFormat* stringFormat, const GpBrush* brush);
GpStatus WINGDIPAPI GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                                      const RectF* layoutRect, const GpStringFormat* stringFormat,
                                      RectF* boundingBox, INT* codepointsFitted, INT* linesFilled);

// --- Images -------------------------------------------------------------------
// 32bppRGB, 32bppARGB or 32bppPARGB; with scan0 the bitmap draws in the
// caller's memory (stride bytes a row), which must outlive it.
GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                              GpBitmap** bitmap);
// PNG, JPEG, BMP (and what else Qt reads): 32bppARGB with alpha, else 32bppRGB.
GpStatus WINGDIPAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus WINGDIPAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
// A bitmap resource (RT_BITMAP) of the module, as 32bppRGB.
GpStatus WINGDIPAPI GdipCreateBitmapFromResource(HINSTANCE hInstance, const WCHAR* lpBitmapName, GpBitmap** bitmap);
GpStatus WINGDIPAPI GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE hpal, GpBitmap** bitmap);
GpStatus WINGDIPAPI GdipCloneImage(GpImage* image, GpImage** cloneImage);
GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image);
GpStatus WINGDIPAPI GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus WINGDIPAPI GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus WINGDIPAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus WINGDIPAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
GpStatus WINGDIPAPI GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);
// 32bppRGB, 32bppARGB, 32bppPARGB or 24bppRGB; the bitmap's own memory when
// the format is its own, else a converted copy written back on unlocking.
// One lock at a time (WrongState otherwise).
GpStatus WINGDIPAPI GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                                       BitmapData* lockedBitmapData);
GpStatus WINGDIPAPI GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* lockedBitmapData);
// A copy kept ready for drawing; drawn at whole pixels, with the graphics'
// translation only.
GpStatus WINGDIPAPI GdipCreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cachedBitmap);
GpStatus WINGDIPAPI GdipDrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cachedBitmap, INT x, INT y);
GpStatus WINGDIPAPI GdipDeleteCachedBitmap(GpCachedBitmap* cachedBitmap);
// srcUnit must be UnitPixel; callback and callbackData are not called.
GpStatus WINGDIPAPI GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                           INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                           GpUnit srcUnit, const GpImageAttributes* imageAttributes,
                                           DrawImageAbort callback, void* callbackData);
GpStatus WINGDIPAPI GdipCreateImageAttributes(GpImageAttributes** imageattr);
GpStatus WINGDIPAPI GdipDisposeImageAttributes(GpImageAttributes* imageattr);
// Kept: images are drawn from within their own pixels.
GpStatus WINGDIPAPI GdipSetImageAttributesWrapMode(GpImageAttributes* imageAttr, WrapMode wrap, ARGB argb,
                                                   BOOL clamp);
GpStatus WINGDIPAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* imageattr, ColorAdjustType type,
                                                      BOOL enableFlag, const ColorMatrix* colorMatrix,
                                                      const ColorMatrix* grayMatrix, ColorMatrixFlags flags);

// --- Encoders -----------------------------------------------------------------
// BMP, JPEG and PNG; the codec texts live as long as the program.
GpStatus WINGDIPAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
GpStatus WINGDIPAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
// JPEG takes EncoderQuality (one LONG, 0..100).
GpStatus WINGDIPAPI GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                                        const EncoderParameters* encoderParams);

}  // namespace DllExports
}  // namespace Gdiplus
