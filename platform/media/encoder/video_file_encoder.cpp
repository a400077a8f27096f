/*
 * Encodes pictures drawn by a callback into a video file through FFmpeg. EncodeVideoFile checks
 * the settings, then takes one FileEncoder through Open, a Write for each picture and Finish, in
 * that order; each step returns null on success or a fixed reason text. A picture is converted to
 * the encoder's pixel format and sent to the codec, and Drain passes on whatever packets are
 * ready. The codec may hold frames back, so the last packets can appear only in Finish.
 */
#include "platform/media/encoder/video_file_encoder.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace platform::media {
namespace {

// FFmpeg's objects of one file, freed in reverse order of their making.
class FileEncoder {
public:
    // Also runs after an Open that stopped halfway: the free functions accept null, but m_format
    // is dereferenced and needs its check. pb is still set here only if Finish did not close it.
    ~FileEncoder() {
        sws_freeContext(m_scaler);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_codec);
        if (m_format) {
            if (m_format->pb)
                avio_closep(&m_format->pb);
            avformat_free_context(m_format);
        }
    }

    // The encoder and the container, up to the written header.
    const char* Open(const std::string& path, const VideoEncoding& e) {
        const AVCodec* encoder = avcodec_find_encoder_by_name(e.encoder);
        if (!encoder)
            return "no such encoder";
        if (avformat_alloc_output_context2(&m_format, nullptr, e.container, path.c_str()) < 0)
            return "no such container";
        m_format->flags |= AVFMT_FLAG_BITEXACT;
        m_stream = avformat_new_stream(m_format, nullptr);
        m_codec = avcodec_alloc_context3(encoder);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_stream || !m_codec || !m_frame || !m_packet)
            return "out of memory";
        m_codec->width = e.width;
        m_codec->height = e.height;
        // One tick is one frame, so a frame's index serves directly as its time stamp.
        m_codec->time_base = AVRational{1, e.framesPerSecond};
        m_codec->framerate = AVRational{e.framesPerSecond, 1};
        m_codec->gop_size = e.keyFrameInterval;
        m_codec->max_b_frames = e.bFrames;
        m_codec->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        // Half a bit per pixel: edges and digits stay sharp in MPEG-4.
        m_codec->bit_rate = e.bitRate > 0 ? e.bitRate : int64_t{e.width} * e.height * e.framesPerSecond / 2;
        m_codec->flags |= AV_CODEC_FLAG_BITEXACT;
        m_codec->thread_count = 1;  // the same bytes on every machine
        // Such containers keep the codec's setup data in their own header. The flag must be set
        // before avcodec_open2, which produces that data.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, encoder, nullptr) < 0)
            return "the encoder refused the settings";
        m_stream->time_base = m_codec->time_base;
        if (avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
            return "out of memory";
        // Opened only after the encoder accepted the settings, since opening for writing empties a
        // file already at path.
        if (avio_open(&m_format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return "cannot write the file";
        AVDictionary* muxing = nullptr;
        if (e.indexFirst)
            av_dict_set(&muxing, "movflags", "+faststart", 0);
        // The muxer may replace the stream's time base here, which is why Drain rescales. The
        // dictionary comes back holding the options nobody took, so it is freed whether or not
        // this succeeds.
        const int header = avformat_write_header(m_format, &muxing);
        av_dict_free(&muxing);
        if (header < 0)
            return "the container refused the header";
        m_frame->format = m_codec->pix_fmt;
        m_frame->width = e.width;
        m_frame->height = e.height;
        if (av_frame_get_buffer(m_frame, 0) < 0)
            return "out of memory";
        // Both sizes are equal: only the pixel format changes.
        m_scaler = sws_getContext(e.width, e.height, AV_PIX_FMT_BGR0, e.width, e.height, m_codec->pix_fmt,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
        return m_scaler ? nullptr : "no conversion to the encoder's pixels";
    }

    // One picture of 0x00RRGGBB pixels (B, G, R, 0 in memory) as frame index.
    const char* Write(const std::vector<std::uint32_t>& pixels, int index) {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(m_frame) < 0)
            return "out of memory";
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels.data())};
        const int strides[1] = {m_codec->width * 4};
        sws_scale(m_scaler, planes, strides, 0, m_codec->height, m_frame->data, m_frame->linesize);
        m_frame->pts = index;
        if (avcodec_send_frame(m_codec, m_frame) < 0 || !Drain())
            return "encoding failed";
        return nullptr;
    }

    const char* Finish() {
        // A null frame tells the encoder that no more will come, so it releases what it held back.
        // Those packets must reach the container before the trailer, and no Write may follow.
        if (avcodec_send_frame(m_codec, nullptr) < 0 || !Drain() || av_write_trailer(m_format) < 0)
            return "finishing the file failed";
        // Closing flushes buffered bytes, so a write error can first show here. It also clears pb,
        // which keeps the destructor from closing it again.
        if (avio_closep(&m_format->pb) < 0)
            return "cannot write the file";
        return nullptr;
    }

private:
    // Hands every packet the encoder has ready to the container.
    bool Drain() {
        int received;
        while ((received = avcodec_receive_packet(m_codec, m_packet)) == 0) {
            // A frame's length, which MP4 needs for the last one: with
            // B-frames its edit list would end before that frame otherwise.
            if (m_packet->duration <= 0)
                m_packet->duration = 1;
            // From frame ticks to the stream's units: at 25 frames a second and a stream in
            // milliseconds, time 3 becomes 120 and duration 1 becomes 40.
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            // Takes over the packet's data and leaves m_packet blank for the next round.
            if (av_interleaved_write_frame(m_format, m_packet) < 0)
                return false;
        }
        // Wanting more input and being fully flushed are the two normal ends; any other code is an
        // error.
        return received == AVERROR(EAGAIN) || received == AVERROR_EOF;
    }

    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;  // owned by m_format
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
};

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Failed(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool EncodeVideoFile(const std::string& path, const VideoEncoding& encoding, int frames, const DrawVideoFrame& draw,
                     std::string* error) {
    if (encoding.width <= 0 || encoding.height <= 0 || encoding.width % 2 != 0 || encoding.height % 2 != 0 ||
        encoding.framesPerSecond <= 0 || frames < 0)
        return Failed(error, "the size, rate or count is out of range");
    FileEncoder file;
    if (const char* why = file.Open(path, encoding))
        return Failed(error, why);
    // One buffer serves all the frames: it starts as zeros, and draw then finds the previous
    // picture in it.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(encoding.width) * encoding.height);
    for (int i = 0; i < frames; ++i) {
        draw(i, pixels.data());
        if (const char* why = file.Write(pixels, i))
            return Failed(error, why);
    }
    if (const char* why = file.Finish())
        return Failed(error, why);
    return true;
}

}  // namespace platform::media
