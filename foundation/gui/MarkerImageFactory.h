// The program's one marker image factory: the numeric data types register the
// function that draws the marker-style images, and the marker-style combo box
// asks for it. It is the only state the user-interface helpers keep.
#pragma once

#include <vector>

#include "platform/gdiplus/gdiplus.h"

// Returns the shared list of marker-style images (indexed by marker style; not
// owned) for a row height in pixels, a marker colour and a background colour
// (COLORREF).
using MarkerImageFactory = const std::vector<Gdiplus::GpBitmap*>* (*)(int height, COLORREF markerColor,
                                                                      COLORREF backgroundColor);

// Stores the factory, replacing any earlier one (null clears it).
void SetMarkerImageFactory(MarkerImageFactory factory);
// The stored factory, or null before any registration.
MarkerImageFactory GetMarkerImageFactory();
