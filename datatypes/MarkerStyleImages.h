// The marker-style images: the program-wide list of twelve images, indexed by
// marker style, that the "Marker Style" choices of the data types and the
// marker-style combo box show.
#pragma once

#include <vector>

#include "platform/gdiplus/gdiplus.h"

// The shared list (not owned by the caller). The first request draws it for a
// row height in pixels, a marker colour and a background colour (COLORREF);
// every later request gets the same images and its arguments are ignored.
// Image 0 shows "Default" and image 11 "No marker", each ten heights wide;
// images 1 to 10 are height x height with the marker of that style in the
// middle. It matches MarkerImageFactory, as which the program registers it.
const std::vector<Gdiplus::GpBitmap*>* GetMarkerStyleImages(int height, COLORREF markerColor,
                                                            COLORREF backgroundColor);

// Deletes the images of both shared lists, the marker-style and the line-style
// images, and empties them; the program calls it once at exit. A later
// request draws its list again.
void FreeMarkerBitmapCaches();
