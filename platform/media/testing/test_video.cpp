#include "platform/media/testing/test_video.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform::media::testing {
namespace {

constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                 0xFF00FF, 0xFFFFFF, 0x808080, 0xFF8000, 0x000000};

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    ~Writer() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool Fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return false;
}

bool Drain(Writer& w, AVStream* stream) {
    while (avcodec_receive_packet(w.codec, w.packet) == 0) {
        av_packet_rescale_ts(w.packet, w.codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(w.format, w.packet) < 0)
            return false;
    }
    return true;
}

void FillPicture(std::vector<uint8_t>& rgb, const TestVideoOptions& o, int index) {
    const uint32_t colour = TestFrameColour(index);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            uint32_t pixel = colour;
            if (!o.flat)  // a diagonal pattern that moves with the frame
                pixel ^= static_cast<uint32_t>(((x + y + index * 7) & 0x3F) * 0x010101);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * o.width + x) * 4];
            p[0] = pixel & 0xFF;
            p[1] = (pixel >> 8) & 0xFF;
            p[2] = (pixel >> 16) & 0xFF;
            p[3] = 0;
        }
}

}  // namespace

uint32_t TestFrameColour(int frame) { return kColours[frame % (sizeof kColours / sizeof kColours[0])]; }

bool WriteTestVideo(const std::string& path, const TestVideoOptions& o, std::string* error) {
    Writer w;
    const AVCodec* encoder = avcodec_find_encoder_by_name(o.encoder);
    if (!encoder)
        return Fail(error, "no such encoder");
    if (avformat_alloc_output_context2(&w.format, nullptr, o.container, path.c_str()) < 0)
        return Fail(error, "no such container");
    AVStream* stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!stream || !w.codec || !w.frame || !w.packet)
        return Fail(error, "out of memory");
    w.codec->width = o.width;
    w.codec->height = o.height;
    w.codec->time_base = AVRational{1, o.framesPerSecond};
    w.codec->framerate = AVRational{o.framesPerSecond, 1};
    w.codec->sample_aspect_ratio = AVRational{o.aspectNumerator, o.aspectDenominator};
    w.codec->gop_size = o.keyFrameInterval;
    w.codec->max_b_frames = 0;
    w.codec->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    w.codec->bit_rate = int64_t{o.width} * o.height * o.framesPerSecond;  // about a bit per pixel
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Key frames only where asked: flat frames of new colours would otherwise
    // all count as scene changes.
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "sc_threshold", "1000000000", 0);
    const int opened = avcodec_open2(w.codec, encoder, &settings);
    av_dict_free(&settings);
    if (opened < 0)
        return Fail(error, "encoder refused the settings");
    stream->time_base = w.codec->time_base;
    stream->sample_aspect_ratio = w.codec->sample_aspect_ratio;
    avcodec_parameters_from_context(stream->codecpar, w.codec);
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write the file");
    if (avformat_write_header(w.format, nullptr) < 0)
        return Fail(error, "container refused the header");
    w.frame->format = w.codec->pix_fmt;
    w.frame->width = o.width;
    w.frame->height = o.height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
        return Fail(error, "out of memory");
    w.scaler = sws_getContext(o.width, o.height, AV_PIX_FMT_BGR0, o.width, o.height, w.codec->pix_fmt, SWS_BILINEAR,
                              nullptr, nullptr, nullptr);
    if (!w.scaler)
        return Fail(error, "no conversion");
    std::vector<uint8_t> rgb(static_cast<size_t>(o.width) * o.height * 4);
    for (int i = 0; i < o.frames; ++i) {
        FillPicture(rgb, o, i);
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {o.width * 4};
        av_frame_make_writable(w.frame);
        sws_scale(w.scaler, planes, strides, 0, o.height, w.frame->data, w.frame->linesize);
        w.frame->pts = o.firstFrameTenths * o.framesPerSecond / 10 + i;
        if (avcodec_send_frame(w.codec, w.frame) < 0 || !Drain(w, stream))
            return Fail(error, "encoding failed");
    }
    avcodec_send_frame(w.codec, nullptr);
    if (!Drain(w, stream) || av_write_trailer(w.format) < 0)
        return Fail(error, "finishing failed");
    return true;
}

int64_t DecodeAllFramesDirectly(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closeFormat(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0)
        return -1;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return -1;
    const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> freeCodec(
        codec, [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(codec, format->streams[index]->codecpar);
    if (avcodec_open2(codec, decoder, nullptr) < 0)
        return -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;
    int64_t converted = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr,
                                          nullptr);
            pixels.resize(static_cast<size_t>(frame->width) * frame->height * 4);
            uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
            int strides[4] = {frame->width * 4, 0, 0, 0};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            ++converted;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(codec, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return converted;
}

}  // namespace platform::media::testing
