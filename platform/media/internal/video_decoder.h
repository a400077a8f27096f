// VideoDecoder reads the first video stream of a local file through FFmpeg and
// converts its frames to top-down 32-bit rows (0x00RRGGBB per pixel). It is
// the shared core of the source reader and the Media Engine; one thread at a
// time uses it, and any thread may raise its interrupt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/internal/decode_interrupt.h"
#include "platform/win32/types.h"

namespace platform::media {

// The largest frame accepted: the decoders refuse a frame of more pixels
// before they allocate it, and each side is checked before the frame's rows
// are sized.
constexpr int kMaxFrameSide = 8192;
constexpr int64_t kMaxFramePixels = int64_t{4096} * 4096;

struct VideoFormat {
    int width = 0;   // pixels
    int height = 0;  // pixels
    int aspectNumerator = 1;  // pixel aspect ratio
    int aspectDenominator = 1;
    int64_t duration = -1;  // 100-ns units, -1 when the file does not say
    int64_t startTime = 0;  // time stamp of the stream's start, 100-ns units
    int frameRateNumerator = 0;  // 0 when unknown
    int frameRateDenominator = 1;
    int audioStreams = 0;  // audio streams in the file beside the video (not decoded)
};

// A decoded and converted frame.
struct VideoFrame {
    int64_t time = 0;  // 100-ns units, the stream's start included
    std::vector<uint8_t> pixels;  // width * 4 bytes per row, top row first
};

class VideoDecoder {
public:
    // A decoder with an interrupt of its own, or with the one given.
    explicit VideoDecoder(std::shared_ptr<DecodeInterrupt> interrupt = std::make_shared<DecodeInterrupt>());
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a path or a "file:" URL; the HRESULTs of MFCreateSourceReaderFromURL,
    // MF_E_SHUTDOWN once the interrupt is raised.
    HRESULT Open(const std::wstring& url);
    const VideoFormat& Format() const;
    // The next frame: S_OK, MF_E_END_OF_STREAM after the last, MF_E_SHUTDOWN
    // once the interrupt is raised (also in the middle of the read), another
    // failure for broken data.
    HRESULT ReadFrame(VideoFrame& frame);
    // The next frame read is the key frame at or before position (100-ns).
    HRESULT Seek(int64_t position);
    // Raising it stops the read in progress and every later call.
    const std::shared_ptr<DecodeInterrupt>& Interrupt() const { return m_interrupt; }

private:
    struct Impl;
    std::shared_ptr<DecodeInterrupt> m_interrupt;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::media
