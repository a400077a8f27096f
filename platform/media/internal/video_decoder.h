// VideoDecoder reads the first video stream of a local file through FFmpeg and
// converts its frames to top-down 32-bit rows (0x00RRGGBB per pixel). It is
// the shared core of the source reader and the Media Engine; one thread at a
// time uses it, and any thread may raise its interrupt. Large frames are
// decoded on FFmpeg's frame threads where the codec offers them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/media/internal/decode_interrupt.h"
#include "platform/media/video_limits.h"
#include "platform/win32/types.h"

struct AVFrame;

namespace platform::media {

struct VideoFormat {
    int width = 0;   // pixels
    int height = 0;  // pixels
    int aspectNumerator = 1;  // pixel aspect ratio
    int aspectDenominator = 1;
    int64_t duration = -1;  // 100-ns units, -1 when the file does not say
    int64_t startTime = 0;  // time stamp of the stream's start, 100-ns units
    int frameRateNumerator = 0;  // 0 when unknown
    int frameRateDenominator = 1;
    // One step of the time base the file keeps its frames' times in, 100-ns
    // units rounded up: how far the file may have moved a frame's time
    // (frame_times.h).
    int64_t timeStampStep = 1;
    int audioStreams = 0;  // audio streams in the file beside the video (not decoded)
};

// A decoded and converted frame, of the decoded size or the size it is
// shown at (its shape is the format's). Its pixels are shared, never copied: a copy
// of a VideoFrame holds the same buffer, which goes back to the decoder's pool
// when its last holder lets it go (also after the decoder is gone). Nobody
// writes to the pixels once the decoder has handed them out.
struct VideoFrame {
    int64_t time = 0;  // 100-ns units, the stream's start included
    int width = 0;     // pixels
    int height = 0;    // pixels
    std::shared_ptr<uint8_t> pixels;  // width * 4 bytes per row, top row first; null before a frame

    size_t Bytes() const { return pixels ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0; }
};

// A decoded frame before its conversion: FFmpeg's picture, held by
// reference until it is converted or let go. Copies share the picture.
struct DecodedFrame {
    int64_t time = 0;  // 100-ns units, the stream's start included
    std::shared_ptr<AVFrame> picture;  // null before a frame
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// FrameConverter turns decoded frames into 32-bit rows, into buffers of a
// pool of its own (a converted frame's buffer goes back to it with the
// frame's last holder). Any thread, one conversion at a time. A decoder
// shares it with the samples it hands out, which convert when first read,
// so that the pool outlives the decoder while they do. When the pool goes,
// the memory it and the decoder freed goes back to the system.
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Converts to width x height pixels (the decoded size for 0 x 0). Lets
    // frame's old pixels go first (back to the pool, when it held them alone,
    // for the conversion to reuse); a failed conversion leaves it without
    // pixels.
    HRESULT Convert(const DecodedFrame& decoded, VideoFrame& frame, int width = 0, int height = 0);

private:
    struct Impl;
    std::mutex m_mutex;
    std::unique_ptr<Impl> m_impl;
};

// The libswscale flags of a conversion from fromWidth x fromHeight pixels
// to toWidth x toHeight: shrunk, each pixel averages the area it covers;
// grown (or kept), the nearest four blend.
int ConversionFlags(int fromWidth, int fromHeight, int toWidth, int toHeight);

// glibc keeps what FFmpeg's threads free in its heaps; this hands the free
// pages back to the system (after a decoder and its frames are gone).
void GiveFreedMemoryBack();

// Frames of this many pixels and more are decoded on several threads: one
// thread keeps up with the frame rate of smaller ones.
constexpr int64_t kThreadedFramePixels = int64_t{1280} * 720;
// Each frame thread keeps frames of its own (about 50 MB more per thread for
// MPEG-4 at 4096 x 4096, which FFmpeg also clears when it first allocates
// them), so two: twice one thread's pace where a core is free, at a cost the
// viewer can bear (the video row lets its decoder go while the player plays).
constexpr unsigned kMaxDecodeThreads = 2;

// The threads FFmpeg decodes frames of width x height pixels on, where the
// codec offers frame threads (or else slice threads). The benchmarks' own
// FFmpeg loop decodes with the same.
inline int DecodeThreadCount(int width, int height) {
    if (int64_t{width} * height < kThreadedFramePixels)
        return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDecodeThreads));
}

// A key frame the file's index lists: when it is shown (until its packet
// was read, taken to lie as far from its index entry as the key frames read
// before), and its entry, where a seek lands on it.
struct KeyFrame {
    int64_t time = 0;       // 100-ns
    int64_t indexTime = 0;  // the entry's, in the file's own units
};

// Who decodes, for the turns decoders of large frames take
// (decoder_turns.h): playback, which comes first, or a reader, which waits.
enum class DecoderRole { Player, Reader };

class VideoDecoder {
public:
    // A decoder with an interrupt of its own, or with the one given.
    explicit VideoDecoder(std::shared_ptr<DecodeInterrupt> interrupt = std::make_shared<DecodeInterrupt>(),
                          DecoderRole role = DecoderRole::Reader);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a path or a "file:" URL; the HRESULTs of MFCreateSourceReaderFromURL,
    // MF_E_SHUTDOWN once the interrupt is raised. A reader's decoder of
    // large frames fails with HRESULT_FROM_WIN32(ERROR_BUSY) while a
    // player's is open; a player's stops the readers' first.
    HRESULT Open(const std::wstring& url);
    // Lets go of FFmpeg's decoder (its pictures, its threads) and the
    // decoder's turn, while the file stays open; Resume opens the decoder
    // again, standing at the file's start.
    void Suspend();
    HRESULT Resume();
    // A reader's decoder that a player's stopped: every call but Format
    // fails with HRESULT_FROM_WIN32(ERROR_BUSY). Any thread.
    bool Preempted() const;
    const VideoFormat& Format() const;
    // The next frame: S_OK, MF_E_END_OF_STREAM after the last, MF_E_SHUTDOWN
    // once the interrupt is raised (also in the middle of the read), another
    // failure for broken data. The frame lets its old pixels go before the
    // new ones are converted (back to the pool, when it held them alone, for
    // the conversion to reuse); a failed conversion leaves it without pixels.
    HRESULT ReadFrame(VideoFrame& frame);
    // ReadFrame in two steps, for a reader that looks ahead: the next frame
    // decoded (the same results), and a decoded frame converted, which lets
    // frame's old pixels go first. With lastBeforeSeek no frame after it is
    // started (the decoder drains; until the next Seek it gives out only
    // what it held).
    HRESULT DecodeFrame(DecodedFrame& frame, bool lastBeforeSeek = false);
    // To width x height pixels; the decoded size for 0 x 0.
    HRESULT ConvertFrame(const DecodedFrame& decoded, VideoFrame& frame, int width = 0, int height = 0);
    // The converter ConvertFrame uses, for frames converted later.
    const std::shared_ptr<FrameConverter>& Converter() const { return m_converter; }
    // Reading goes on from a key frame from which the frame at position
    // (100-ns) decodes: one shown at or before position, also where the
    // file stores frames out of order (the file's first key frame for a
    // position before it).
    HRESULT Seek(int64_t position);
    // The last key frame shown at or before position (100-ns) that the
    // file's index lists; none when the index lists none there (or the file
    // has no index). Judged by when each key frame is shown, though the
    // index of MP4 lists decoding times and that of AVI chunks.
    std::optional<KeyFrame> KeyFrameAtOrBefore(int64_t position) const;
    // The first key frame shown after position that the index lists.
    std::optional<KeyFrame> KeyFrameAfter(int64_t position) const;
    // Reading goes on from that key frame, whatever frame it shows.
    HRESULT SeekToKeyFrame(const KeyFrame& key);
    // The decoder gives out only what it holds: at the end, or after a last
    // frame before a seek.
    bool Drained() const;
    // How many frames the decoder has decoded since it was opened.
    uint64_t DecodedFrames() const;
    // Raising it stops the read in progress and every later call.
    const std::shared_ptr<DecodeInterrupt>& Interrupt() const { return m_interrupt; }

private:
    struct Impl;
    class Gate;
    HRESULT OpenFile(const std::wstring& url);
    // Runs seek under the gate: refused while preempted or stopped, and
    // MF_E_SHUTDOWN for a failure the interrupt caused.
    HRESULT Reposition(const std::function<HRESULT(Impl&)>& seek);

    std::shared_ptr<DecodeInterrupt> m_interrupt;
    std::shared_ptr<FrameConverter> m_converter;
    // Held through each call, so that a player's decoder stops this one only
    // between calls; the turns hold it weakly.
    std::shared_ptr<Gate> m_gate;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::media
