// CVideoDrawingState is what one render task of a VIDEO signal keeps between
// its DrawSamples calls: where it stands in the samples, the sample waiting
// for its thumbnail, and how far the row is drawn.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "foundation/XmlString.h"
#include "foundation/renderer/RendererTypes.h"
#include "platform/mfc/afx.h"

// A VIDEO sample: 10 bytes, little-endian.
struct VideoSample {
    std::uint16_t fileNumber = 0;  // counted from 1 in the signal's video file list
    double videoTime = 0;          // seconds on the file's time line
};
constexpr int kVideoSampleSize = 10;

struct CVideoDrawingState {
    common::renderer::RectI area;
    // x of time t (ns) = (t - startTime) * scale + xOrigin.
    double xOrigin = 0;
    std::int64_t startTime = 0;
    double scale = 0;
    CString tracePath;
    // A cursor of its own on the signal's meta data (shares the text).
    std::optional<DM::XmlString> metaData;

    bool pending = false;
    int sampleCursor = 0;  // where the next call resumes
    int currentFileNumber = -1;
    int pendingX = -30000;
    int usedUpToX = -30000;  // right edge of the last thumbnail
    common::renderer::RectI placeholder;  // a black bar still to draw; empty when none
    VideoSample pendingSample;
    double firstFrameTime = NAN;  // seconds; NaN when the file has none
    std::uint64_t readerGeneration = 0;  // the reader's open that belongs to currentFileNumber
    bool frameRequested = false;  // the pending sample's frame was asked for in this pass
};
