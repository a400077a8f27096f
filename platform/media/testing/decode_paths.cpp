/*
 * Runs a video file through two decode paths and counts the frames each one yields. The direct
 * loop feeds packets to FFmpeg's decoder, takes out what is ready and converts it into one reused
 * buffer; its calls share the file position and the decoder's state, so each depends on where the
 * last one stopped unless it seeks first. The other path drives a FrameTimeline and reads its
 * counters. The direct loop must be opened before it can decode.
 */
#include "platform/media/testing/decode_paths.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/media/internal/frame_painter.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/internal/video_decoder.h"
#include "platform/win32/utf8.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform::media::testing {

struct DirectDecodeLoop::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;  // the converted frame, width * 4 bytes per row
    int width = 0;                // of the converted frame
    int height = 0;
    int index = -1;
    int pictureWidth = 0;  // pixels; 0: each frame's own size
    int pictureHeight = 0;
    // When each packet went to the decoder (by its time stamp), and the
    // sum, count and longest of the times until its frame came out.
    std::map<int64_t, std::chrono::steady_clock::time_point> sent;
    double latencySeconds = 0;
    double longestLatencySeconds = 0;
    int64_t latencies = 0;

    // Notes the time before the packet is handed over, so the decoder's own work inside the call
    // is counted. A null packet starts draining and has no time to note.
    void Send(const AVPacket* packet) {
        if (packet && packet->pts != AV_NOPTS_VALUE)
            sent[packet->pts] = std::chrono::steady_clock::now();
        avcodec_send_packet(codec, packet);
    }
    // Frames can come out in another order than their packets went in, so they are matched by time
    // stamp. The entry is erased once used, so that it counts for one frame only.
    void Received(const AVFrame& received) {
        const auto found = sent.find(received.pts);
        if (found == sent.end())
            return;
        const double latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - found->second).count();
        latencySeconds += latency;
        longestLatencySeconds = std::max(longestLatencySeconds, latency);
        ++latencies;
        sent.erase(found);
    }

    // These calls accept null pointers, so a loop whose Open failed halfway is cleaned up as well.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Converts the frame received into pixels.
    bool Convert() {
        width = pictureWidth > 0 ? pictureWidth : frame->width;
        height = pictureHeight > 0 ? pictureHeight : frame->height;
        // The scaler is reused while sizes, format and flags stay the same and replaced when one
        // changes, so a stream that changes size midway still converts.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      width, height, AV_PIX_FMT_BGR0,
                                      ConversionFlags(frame->width, frame->height, width, height), nullptr, nullptr,
                                      nullptr);
        // Rows have no padding: 640 x 360 takes 2560 bytes a row and 921,600 in all. The next
        // conversion overwrites them, so a callback must copy what it wants to keep.
        pixels.resize(static_cast<size_t>(width) * height * 4);
        uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        return scaler && sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
    }

    // Converts the frames the decoder has ready, handing each to each when
    // given: their number. until, when given, receives the largest time
    // stamp converted.
    int64_t ReceiveAndConvert(int64_t* until = nullptr, const ConvertedFrame& each = {}) {
        int64_t converted = 0;
        // Ends when the decoder needs another packet, has been drained or reports an error; these
        // are not told apart here.
        while (avcodec_receive_frame(codec, frame) == 0) {
            Received(*frame);
            if (until)
                *until = std::max(*until, frame->best_effort_timestamp);
            const bool ok = Convert();
            if (each)
                each(ok ? pixels.data() : nullptr, width, height);
            // A failed conversion is still handed to the callback, as null, but adds 0 to the
            // number.
            converted += ok;
            av_frame_unref(frame);
        }
        return converted;
    }
};

DirectDecodeLoop::DirectDecodeLoop() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
DirectDecodeLoop::~DirectDecodeLoop() = default;

bool DirectDecodeLoop::Open(const std::string& path) {
    Impl& d = *m_impl;
    if (!d.packet || !d.frame || avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return false;
    d.index = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d.index < 0)
        return false;
    const AVCodecParameters* parameters = d.format->streams[d.index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, parameters) < 0)
        return false;
    // The thread settings take effect when the codec is opened, so they must come before
    // avcodec_open2.
    d.codec->thread_count = DecodeThreadCount(d.codec->width, d.codec->height);  // as the layer's decoder does
    d.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return avcodec_open2(d.codec, decoder, nullptr) >= 0;
}

void DirectDecodeLoop::SetWindowSize(int width, int height) {
    Impl& d = *m_impl;
    // Cleared first, so an empty window, or a call before Open, falls back to each frame's own
    // size.
    d.pictureWidth = d.pictureHeight = 0;
    if (!d.codec || width <= 0 || height <= 0)
        return;
    VideoFormat format;
    format.width = d.codec->width;
    format.height = d.codec->height;
    const AVRational aspect = av_guess_sample_aspect_ratio(d.format, d.format->streams[d.index], nullptr);
    if (aspect.num > 0 && aspect.den > 0) {
        format.aspectNumerator = aspect.num;
        format.aspectDenominator = aspect.den;
    }
    const RECT picture = PictureRect(RECT{0, 0, width, height}, format);
    d.pictureWidth = picture.right - picture.left;
    d.pictureHeight = picture.bottom - picture.top;
}

int64_t DirectDecodeLoop::DecodeAll(const ConvertedFrame& each) {
    Impl& d = *m_impl;
    if (!d.codec)
        return -1;
    // From the file's first packet, whatever its index marks (as FFmpeg's
    // tool reads a file): a seek to the first key frame would land on the
    // first packet marked as one.
    if (avformat_seek_file(d.format, d.index, INT64_MIN, INT64_MIN, INT64_MAX, AVSEEK_FLAG_ANY) < 0)
        return -1;
    // Drops frames left from an earlier position and ends a drain, after which the decoder would
    // take no more packets. This lets the file be decoded again.
    avcodec_flush_buffers(d.codec);
    int64_t converted = 0;
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == d.index) {
            d.Send(d.packet);
            converted += d.ReceiveAndConvert(nullptr, each);
        }
        av_packet_unref(d.packet);
    }
    // With B-frames or frame threads the decoder still holds frames after the last packet; the
    // null packet makes it give them out.
    d.Send(nullptr);
    converted += d.ReceiveAndConvert(nullptr, each);
    return converted;
}

double DirectDecodeLoop::FrameDecodeSeconds() const {
    // The sums run on over repeated passes: frames that took 10, 20 and 60 ms give 30 ms. Before
    // any frame is timed the result is 0.
    return m_impl->latencies > 0 ? m_impl->latencySeconds / static_cast<double>(m_impl->latencies) : 0;
}

double DirectDecodeLoop::SlowestFrameDecodeSeconds() const { return m_impl->longestLatencySeconds; }

int64_t DirectDecodeLoop::DecodeFromKeyFrameTo(int64_t time) {
    Impl& d = *m_impl;
    if (!d.codec)
        return -1;
    const AVRational timeBase = d.format->streams[d.index]->time_base;
    // From 100-ns units to the stream's: one second, 10,000,000, becomes 25 in a time base of
    // 1/25.
    const int64_t target = av_rescale_q(time, AVRational{1, 10000000}, timeBase);
    if (avformat_seek_file(d.format, d.index, INT64_MIN, target, target, 0) < 0)
        return -1;
    avcodec_flush_buffers(d.codec);
    int64_t converted = 0;
    // Lower than any target, so reading starts. A frame without a time stamp carries this same
    // value and so never moves reached on.
    int64_t reached = INT64_MIN;
    while (reached < target && av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == d.index) {
            avcodec_send_packet(d.codec, d.packet);
            // Takes out all the frames ready, so the number can include some after the target.
            converted += d.ReceiveAndConvert(&reached);
        }
        av_packet_unref(d.packet);
    }
    if (reached < target) {  // the end: what the decoder holds comes out
        avcodec_send_packet(d.codec, nullptr);
        converted += d.ReceiveAndConvert(&reached);
    }
    return converted;
}

// Does not seek or flush, so it only goes forward. After a call that stopped at frame 10, the time
// of frame 13 gives 3; a time already passed gives the very next frame.
int64_t DirectDecodeLoop::DecodeOnTo(int64_t time) {
    Impl& d = *m_impl;
    if (!d.codec)
        return -1;
    const int64_t target = av_rescale_q(time, AVRational{1, 10000000}, d.format->streams[d.index]->time_base);
    int64_t decoded = 0;
    bool draining = false;
    for (;;) {
        // The decoder is emptied before more is read, since an earlier call may have returned with
        // frames still waiting in it. It also makes room for the next packet.
        while (avcodec_receive_frame(d.codec, d.frame) == 0) {
            ++decoded;
            const bool reached = d.frame->best_effort_timestamp >= target;
            // Passed frames skip the conversion. It must come before the unref, which releases the
            // frame's data.
            const bool converted = reached && d.Convert();
            av_frame_unref(d.frame);
            if (reached)
                return converted ? decoded : -1;
        }
        // Drained and still short of the target: without this the loop would never end.
        if (draining)
            return -1;
        if (av_read_frame(d.format, d.packet) < 0) {
            avcodec_send_packet(d.codec, nullptr);
            draining = true;
            continue;
        }
        if (d.packet->stream_index == d.index)
            avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
}

struct TimelineStepper::Impl {
    FrameTimeline timeline;
};

TimelineStepper::TimelineStepper() : m_impl(std::make_unique<Impl>()) {}

TimelineStepper::~TimelineStepper() = default;

bool TimelineStepper::Open(const std::string& path, int width, int height) {
    FrameTimeline& timeline = m_impl->timeline;
    if (FAILED(timeline.Open(NativeToWide(path))))
        return false;
    // The picture's size depends on the video's format, which is known only once the timeline is
    // open.
    const RECT picture = PictureRect(RECT{0, 0, width, height}, timeline.Format());
    timeline.SetPictureSize(picture.right - picture.left, picture.bottom - picture.top);
    return true;
}

int64_t TimelineStepper::ShowFrameAt(int64_t time) {
    FrameTimeline& timeline = m_impl->timeline;
    const uint64_t before = timeline.Decoder().DecodedFrames();
    // A seek can succeed and still land on another frame, so the time of the current one is
    // checked against the timeline's tolerance.
    if (FAILED(timeline.SeekTo(time)) || std::llabs(timeline.Current().time - time) > timeline.FrameTimeTolerance())
        return -1;
    // The decoder's counter runs on between calls, so the difference is this step's cost: from 120
    // to 127 gives 7.
    return static_cast<int64_t>(timeline.Decoder().DecodedFrames() - before);
}

int64_t DecodeAllFramesDirectly(const std::string& path) {
    DirectDecodeLoop loop;
    return loop.Open(path) ? loop.DecodeAll() : -1;
}

int64_t StepThroughFrameTimeline(const std::string& path) {
    FrameTimeline timeline;
    if (FAILED(timeline.Open(NativeToWide(path))) || FAILED(timeline.ShowFirstFrame()))
        return -1;
    // Each frame that becomes current counts once in the generation.
    for (;;) {
        // A failed decode ends the loop just as the last frame does, so the frames shown until
        // then are still returned.
        if (FAILED(timeline.DecodeAhead()) || !timeline.AheadTime())
            break;
        timeline.PresentAhead();
    }
    return static_cast<int64_t>(timeline.Generation());
}

}  // namespace platform::media::testing
