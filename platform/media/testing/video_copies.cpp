/*
 * Copies coded packets from one container into another without decoding them: the whole of a file,
 * a stretch of it, or several files end to end. Each public function makes one Copier, which holds
 * the FFmpeg objects, and passes it through opening the input, opening the output and the packet
 * loop. That order is fixed, because the output's streams are made from the input's and its header
 * must be written before the first packet. The trailer, written once the input gives no more
 * packets, finishes the file.
 */
#include "platform/media/testing/video_copies.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/media/testing/bframe_unpacking.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace platform::media::testing {
namespace {

// Owns all it points to, so that a function can return at any step and the destructor frees
// whatever was opened by then. The log level it sets holds for the whole process and is not put
// back.
struct Copier {
    // FFmpeg's notes on what it copies go unsaid, as the layer's decoder has them.
    Copier() { av_log_set_level(AV_LOG_FATAL); }
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    // May be null when memory runs out; the public functions test it before anything reads into
    // it.
    AVPacket* packet = av_packet_alloc();
    // Stays null unless unpacking was asked for and a video stream was found; CopyPackets takes
    // its path by this.
    AVBSFContext* unpacking = nullptr;
    ~Copier() {
        av_bsf_free(&unpacking);
        av_packet_free(&packet);
        avformat_close_input(&input);
        // avformat_free_context does not close the file opened with avio_open, so that is closed
        // first.
        if (output) {
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

// Always returns false, so that callers can report and return in one statement.
bool Fail(std::string* error, const char* what) {
    if (error)
        *error = what;
    return false;
}

// Opens the input as the tool does, its streams analysed (which sets up the
// parsers that flag key frames), by the given demuxer or (null) its bytes.
bool OpenInput(Copier& c, const std::string& from, const AVInputFormat* demuxer, AVDictionary** options) {
    return avformat_open_input(&c.input, from.c_str(), demuxer, options) >= 0 &&
           avformat_find_stream_info(c.input, nullptr) >= 0;
}

// The output with the input's streams, their parameters and clocks as they are.
bool OpenOutput(Copier& c, const std::string& to, bool unpackBFrames, std::string* error) {
    // The container is chosen from the file name's extension.
    if (avformat_alloc_output_context2(&c.output, nullptr, nullptr, to.c_str()) < 0)
        return Fail(error, "no such container");
    // One output stream for each input stream, in the same order, so that a packet's stream_index
    // serves for both files.
    for (unsigned i = 0; i < c.input->nb_streams; ++i) {
        const AVStream* in = c.input->streams[i];
        AVStream* out = avformat_new_stream(c.output, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            return Fail(error, "out of memory");
        // Only a wish: avformat_write_header may choose another time base, which is why the copy
        // loops rescale each packet.
        out->time_base = in->time_base;
        out->avg_frame_rate = in->avg_frame_rate;
        out->r_frame_rate = in->r_frame_rate;
        out->sample_aspect_ratio = in->sample_aspect_ratio;
        const bool video = in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (video && unpackBFrames && !c.unpacking) {
            // The filter's output parameters replace those copied above, and must do so before the
            // header is written from them.
            c.unpacking = OpenUnpacking(*in->codecpar, in->time_base);
            if (!c.unpacking || avcodec_parameters_copy(out->codecpar, c.unpacking->par_out) < 0)
                return Fail(error, "no unpacking of B-frames");
        }
    }
    if (avio_open(&c.output->pb, to.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write the file");
    if (avformat_write_header(c.output, nullptr) < 0)
        return Fail(error, "container refused the header");
    return true;
}

// Every packet read, written as it came (the video's through the unpacking).
bool CopyPackets(Copier& c, std::string* error) {
    while (av_read_frame(c.input, c.packet) >= 0) {
        const AVStream* in = c.input->streams[c.packet->stream_index];
        const AVStream* out = c.output->streams[c.packet->stream_index];
        av_packet_rescale_ts(c.packet, in->time_base, out->time_base);
        // The byte position in the input means nothing in the new file; -1 marks it unknown.
        c.packet->pos = -1;
        const bool unpacked = c.unpacking && in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const bool written = unpacked ? WriteUnpacked(*c.unpacking, *c.output, c.packet)
                                      : av_interleaved_write_frame(c.output, c.packet) >= 0;
        av_packet_unref(c.packet);
        if (!written)
            return Fail(error, "the container refused a packet");
    }
    // The null packet tells the unpacking that no more will come, and has to go before the
    // trailer.
    if ((c.unpacking && !WriteUnpacked(*c.unpacking, *c.output, nullptr)) || av_write_trailer(c.output) < 0)
        return Fail(error, "finishing failed");
    return true;
}

// The packets from start to end (AV_TIME_BASE units on the input's clock,
// which starts at its first time stamp), as the tool copies with an output's
// start and end: each stream from its first key frame shown at or after
// start until its first packet decoded at or after end, its clock less start.
bool CopyPacketsBetween(Copier& c, int64_t start, int64_t end, std::string* error) {
    // Moves the input's first time stamp to zero. With a start_time of 2000000 (2 s) and a stream
    // clock of 1/1000, shift is -2000 and a pts of 2500 becomes 500.
    const int64_t offset = c.input->start_time != AV_NOPTS_VALUE ? -c.input->start_time : 0;
    std::vector<bool> started(c.input->nb_streams, false);
    std::vector<bool> ended(c.input->nb_streams, false);
    while (av_read_frame(c.input, c.packet) >= 0) {
        const int index = c.packet->stream_index;
        const AVRational base = c.input->streams[index]->time_base;
        const int64_t shift = av_rescale_q(offset, AV_TIME_BASE_Q, base);
        AVPacket& p = *c.packet;
        if (p.pts != AV_NOPTS_VALUE)
            p.pts += shift;
        if (p.dts != AV_NOPTS_VALUE)
            p.dts += shift;
        // A packet without a decoding time counts as earlier than any end, so it does not end its
        // stream.
        const int64_t decoded = p.dts != AV_NOPTS_VALUE ? av_rescale_q(p.dts, base, AV_TIME_BASE_Q) : INT64_MIN;
        // Tested only until the stream has started: B-frames stored after the first key frame but
        // shown before it are still copied, and may get times below zero.
        const bool before = !started[index] && (!(p.flags & AV_PKT_FLAG_KEY) || p.pts == AV_NOPTS_VALUE ||
                                                p.pts < av_rescale_q(start, AV_TIME_BASE_Q, base));
        // Decoding times rise through a stream while B-frames make the shown times jump back, so
        // the end goes by dts. With end at 1000000, a dts of 960 on a 1/1000 clock is kept and
        // 1000 is dropped. Once set, it stays set.
        ended[index] = ended[index] || (!before && decoded >= end);
        // Reading goes on after one stream has ended, since others may still have packets to copy.
        if (before || ended[index]) {
            av_packet_unref(c.packet);
            continue;
        }
        started[index] = true;
        // Rounded just as in the test above, so a key frame shown exactly at start gets time 0.
        const int64_t startHere = av_rescale_q(start, AV_TIME_BASE_Q, base);
        if (p.pts != AV_NOPTS_VALUE)
            p.pts -= startHere;
        if (p.dts != AV_NOPTS_VALUE)
            p.dts -= startHere;
        av_packet_rescale_ts(c.packet, base, c.output->streams[index]->time_base);
        p.pos = -1;
        const bool written = av_interleaved_write_frame(c.output, c.packet) >= 0;
        av_packet_unref(c.packet);
        if (!written)
            return Fail(error, "the container refused a packet");
    }
    if (av_write_trailer(c.output) < 0)
        return Fail(error, "finishing failed");
    return true;
}

}  // namespace

bool CutVideo(const std::string& from, const std::string& to, double start, double end, std::string* error) {
    Copier c;
    if (!c.packet)
        return Fail(error, "out of memory");
    if (!OpenInput(c, from, nullptr, nullptr))
        return Fail(error, "cannot read the video");
    return OpenOutput(c, to, false, error) &&
           CopyPacketsBetween(c, std::llround(start * AV_TIME_BASE), std::llround(end * AV_TIME_BASE), error);
}

bool CopyVideo(const std::string& from, const std::string& to, bool unpackBFrames, std::string* error) {
    Copier c;
    if (!c.packet)
        return Fail(error, "out of memory");
    if (!OpenInput(c, from, nullptr, nullptr))
        return Fail(error, "cannot read the video");
    return OpenOutput(c, to, unpackBFrames, error) && CopyPackets(c, error);
}

bool JoinVideos(const std::vector<std::string>& parts, const std::string& to, std::string* error) {
    // The concat demuxer reads its parts from a list, which names them whole.
    const std::string list = to + ".parts";
    {
        // The inner block closes the list, and so flushes it, before the demuxer reads it.
        std::ofstream out(list, std::ios::trunc);
        out << "ffconcat version 1.0\n";
        for (const std::string& part : parts)
            out << "file '" << part << "'\n";
        if (!out)
            return Fail(error, "cannot write the list of parts");
    }
    Copier c;
    AVDictionary* options = nullptr;
    // Without this the concat demuxer refuses absolute paths and names with unusual characters.
    av_dict_set(&options, "safe", "0", 0);
    const bool opened = c.packet && OpenInput(c, list, av_find_input_format("concat"), &options);
    // avformat_open_input leaves the options it did not use in the dictionary, which remains the
    // caller's to free.
    av_dict_free(&options);
    const bool joined = opened ? OpenOutput(c, to, false, error) && CopyPackets(c, error)
                               : Fail(error, "cannot read the parts");
    std::remove(list.c_str());
    return joined;
}

}  // namespace platform::media::testing
