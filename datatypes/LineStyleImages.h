// The line-style images: the program-wide list of five images, indexed by pen
// style (0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot), that the "Line Style"
// choices of the numeric data types show.
#pragma once

#include <vector>

#include "platform/gdiplus/gdiplus.h"

// The shared list (not owned by the caller). The first request draws it: each
// image width x height pixels in the background colour with a horizontal line
// of its pen style, 2 pixels wide, in the line colour (colours COLORREF);
// every later request gets the same images and its arguments are ignored.
// FreeMarkerBitmapCaches frees it.
const std::vector<Gdiplus::GpBitmap*>* GetLineStyleImages(int width, int height, COLORREF lineColor,
                                                          COLORREF backgroundColor);

// Deletes the line-style images; FreeMarkerBitmapCaches calls it.
void FreeLineStyleImages();
