#include "platform/media/testing/test_video.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/media/testing/bframe_unpacking.h"
#include "platform/media/testing/decode_paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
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
    AVBSFContext* unpacking = nullptr;  // packed B-frames unpacked before writing; null: written as coded
    ~Writer() {
        av_bsf_free(&unpacking);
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

// Replaces the packet's bytes by what the options' rewrite made of them.
bool RewritePacket(AVPacket* packet, const TestVideoOptions& o, int frame) {
    std::vector<uint8_t> bytes(packet->data, packet->data + packet->size);
    o.rewriteFrame(frame, bytes);
    AVPacket* rewritten = av_packet_alloc();
    bool ok = rewritten && av_new_packet(rewritten, static_cast<int>(bytes.size())) == 0 &&
              av_packet_copy_props(rewritten, packet) == 0;
    if (ok) {
        std::copy(bytes.begin(), bytes.end(), rewritten->data);
        av_packet_unref(packet);
        av_packet_move_ref(packet, rewritten);
    }
    av_packet_free(&rewritten);
    return ok;
}

bool Drain(Writer& w, AVStream* stream, const TestVideoOptions& o, int& packets) {
    while (avcodec_receive_packet(w.codec, w.packet) == 0) {
        if (o.rewriteFrame && !RewritePacket(w.packet, o, packets))
            return false;
        ++packets;
        // A frame's length, which MP4 needs for the last one: with B-frames
        // its edit list would end before that frame otherwise.
        if (w.packet->duration <= 0)
            w.packet->duration = 1;
        av_packet_rescale_ts(w.packet, w.codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        const bool written = w.unpacking ? WriteUnpacked(*w.unpacking, *w.format, w.packet)
                                         : av_interleaved_write_frame(w.format, w.packet) >= 0;
        if (!written)
            return false;
    }
    return true;
}

constexpr int kAudioRate = 8000;  // samples per second, mono

// A silent audio stream in the container, written as raw PCM packets.
AVStream* AddSilentAudio(AVFormatContext* format) {
    AVStream* audio = avformat_new_stream(format, nullptr);
    if (!audio)
        return nullptr;
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = kAudioRate;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->codecpar->bits_per_coded_sample = 16;
    audio->codecpar->block_align = 2;
    audio->time_base = AVRational{1, kAudioRate};
    return audio;
}

// The silence that lasts as long as video frame i, at the frame's time.
bool WriteSilence(AVFormatContext* format, AVStream* audio, const TestVideoOptions& o, int frame) {
    const int samples = kAudioRate / o.framesPerSecond;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet && av_new_packet(packet, samples * 2) == 0;
    if (ok) {
        std::fill(packet->data, packet->data + packet->size, uint8_t{0});
        packet->pts = packet->dts = int64_t{o.firstFrameTenths * o.framesPerSecond / 10 + frame} * samples;
        packet->duration = samples;
        av_packet_rescale_ts(packet, AVRational{1, kAudioRate}, audio->time_base);
        packet->stream_index = audio->index;
        ok = av_interleaved_write_frame(format, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

constexpr uint32_t kSquareBackground = 0x606060;

bool InColourSquare(const TestVideoOptions& o, int x, int y) {
    const int left = (o.width - o.colourSquare) / 2;
    const int top = (o.height - o.colourSquare) / 2;
    return x >= left && x < left + o.colourSquare && y >= top && y < top + o.colourSquare;
}

// Around the colour square: grey, or in each scene another ground of
// stripes, unlike the one before in every pixel.
uint32_t Background(const TestVideoOptions& o, int index, int x, int y) {
    if (o.sceneFrames <= 0)
        return kSquareBackground;
    const int scene = index / o.sceneFrames;
    const uint32_t ground = scene % 2 ? 0x203040 : 0xC0A080;
    return ground ^ static_cast<uint32_t>(((x * 3 + y * 5 + scene * 11) & 0x1F) * 0x010101);
}

// Where a numbered picture shows its number: a bit in a cell of side cell
// pixels, light for 1 and dark for 0, with the opposite cell under it; bits
// from the lowest, perRow to a row of such pairs, from (left, top). After
// them a pair for 0 tells whether every pair is drawn the other way round,
// as it is in every other scene, where scenes cut: libxvid takes only a
// picture whose every pixel changed for a new scene.
constexpr int kNumberBits = 12;  // frame numbers 0 to 4095
constexpr int kInvertedBit = kNumberBits;
constexpr uint32_t kLightCell = 0xF0F0F0;
constexpr uint32_t kDarkCell = 0x101010;
// Light and dark cells read from a decoded picture differ by at least this
// much (0 to 255; 224 in the picture written): a picture mixed from two
// frames, or smeared, has some pair nearer.
constexpr int kLeastCellContrast = 100;
struct NumberLayout {
    int cell = 0;
    int perRow = 0;
    int left = 0;
    int top = 0;
};

// Cells of 8 to 24 pixels, as large as a width of 16 of them allows.
NumberLayout NumberLayoutOf(int width) {
    NumberLayout layout;
    layout.cell = std::clamp(width / 16, 8, 24);
    layout.perRow = std::clamp((width - layout.cell) / layout.cell, 1, kNumberBits);
    layout.left = layout.cell / 2;
    layout.top = layout.cell / 2;
    return layout;
}

// The top-left corner of bit's cell, its opposite one below it.
void CellAt(const NumberLayout& layout, int bit, bool opposite, int& x, int& y) {
    x = layout.left + (bit % layout.perRow) * layout.cell;
    y = layout.top + ((bit / layout.perRow) * 2 + (opposite ? 1 : 0)) * layout.cell;
}

// A faint diagonal pattern moved shift pixels along, grey 0 to 63.
uint32_t MovingPattern(int x, int y, int shift) {
    return static_cast<uint32_t>(((x + y + shift) & 0x3F) * 0x010101);
}

// A numbered picture, 0x00RRGGBB in 32-bit rows: the number's cells on grey
// with a faint diagonal pattern that moves with the frame, or where scenes
// cut on the still ground of its scene (a ground that moves hides the cut
// from libxvid).
void FillNumberedPicture(std::vector<uint8_t>& rgb, const TestVideoOptions& o, int number) {
    const int width = o.width;
    const int height = o.height;
    auto put = [&](int x, int y, uint32_t pixel) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = pixel & 0xFF;
        p[1] = (pixel >> 8) & 0xFF;
        p[2] = (pixel >> 16) & 0xFF;
        p[3] = 0;
    };
    const bool scenes = o.sceneFrames > 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, scenes ? Background(o, number, x, y) : 0x505050 + MovingPattern(x, y, 3 * number));
    const NumberLayout layout = NumberLayoutOf(width);
    const bool inverted = scenes && (number / o.sceneFrames) % 2 != 0;
    for (int bit = 0; bit <= kInvertedBit; ++bit)
        for (const bool opposite : {false, true}) {
            int left = 0;
            int top = 0;
            CellAt(layout, bit, opposite, left, top);
            const bool one = bit < kNumberBits && ((number >> bit) & 1) != 0;
            const uint32_t colour = (one != opposite) != inverted ? kLightCell : kDarkCell;
            for (int y = top; y < std::min(top + layout.cell, height); ++y)
                for (int x = left; x < std::min(left + layout.cell, width); ++x)
                    put(x, y, colour);
        }
}

void FillPicture(std::vector<uint8_t>& rgb, const TestVideoOptions& o, int index) {
    if (o.numbered) {
        FillNumberedPicture(rgb, o, index);
        return;
    }
    const uint32_t colour = TestFrameColour(index);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            uint32_t pixel = o.colourSquare > 0 && !InColourSquare(o, x, y) ? Background(o, index, x, y) : colour;
            if (!o.flat)  // a diagonal pattern that moves with the frame
                pixel ^= MovingPattern(x, y, index * 7);
            uint8_t* p = &rgb[(static_cast<size_t>(y) * o.width + x) * 4];
            p[0] = pixel & 0xFF;
            p[1] = (pixel >> 8) & 0xFF;
            p[2] = (pixel >> 16) & 0xFF;
            p[3] = 0;
        }
}

// Writes the bits of an H.264 RBSP, most significant first.
class BitWriter {
public:
    void Bits(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            Bit(static_cast<int>((value >> i) & 1));
    }
    void Bit(int bit) {
        m_current = static_cast<uint8_t>((m_current << 1) | bit);
        if (++m_used == 8) {
            bytes.push_back(m_current);
            m_current = 0;
            m_used = 0;
        }
    }
    // Exp-Golomb codes.
    void Ue(uint32_t value) {
        const uint64_t coded = uint64_t{value} + 1;
        int length = 0;
        while ((coded >> (length + 1)) != 0)
            ++length;
        Bits(0, length);
        Bits(coded, length + 1);
    }
    void Se(int32_t value) { Ue(value <= 0 ? static_cast<uint32_t>(-2 * int64_t{value}) : static_cast<uint32_t>(2 * value - 1)); }
    void AlignWithZeros() {
        while (m_used != 0)
            Bit(0);
    }
    void Trailing() {
        Bit(1);
        AlignWithZeros();
    }

    std::vector<uint8_t> bytes;

private:
    uint8_t m_current = 0;
    int m_used = 0;
};

// One NAL unit with its start code; zero runs in the payload are escaped.
void AppendNal(std::string& out, uint8_t header, const std::vector<uint8_t>& payload) {
    out.append("\0\0\0\1", 4);
    out += static_cast<char>(header);
    int zeros = 0;
    for (uint8_t byte : payload) {
        if (zeros >= 2 && byte <= 3) {
            out += '\3';
            zeros = 0;
        }
        out += static_cast<char>(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

// Baseline profile, 4:2:0, frame numbers of 4 bits, picture order by
// decoding order (type 2), one reference frame.
void AppendParameterSets(std::string& out, int width, int height) {
    BitWriter sps;
    sps.Bits(66, 8);  // profile_idc: Baseline
    sps.Bits(0, 8);   // constraint flags
    sps.Bits(52, 8);  // level_idc
    sps.Ue(0);        // seq_parameter_set_id
    sps.Ue(0);        // log2_max_frame_num_minus4
    sps.Ue(2);        // pic_order_cnt_type
    sps.Ue(1);        // max_num_ref_frames
    sps.Bit(0);       // gaps_in_frame_num_value_allowed_flag
    sps.Ue(static_cast<uint32_t>(width / 16 - 1));
    sps.Ue(static_cast<uint32_t>(height / 16 - 1));
    sps.Bit(1);  // frame_mbs_only_flag
    sps.Bit(1);  // direct_8x8_inference_flag
    sps.Bit(0);  // frame_cropping_flag
    sps.Bit(0);  // vui_parameters_present_flag
    sps.Trailing();
    AppendNal(out, 0x67, sps.bytes);

    BitWriter pps;
    pps.Ue(0);      // pic_parameter_set_id
    pps.Ue(0);      // seq_parameter_set_id
    pps.Bit(0);     // entropy_coding_mode_flag: CAVLC
    pps.Bit(0);     // bottom_field_pic_order_in_frame_present_flag
    pps.Ue(0);      // num_slice_groups_minus1
    pps.Ue(0);      // num_ref_idx_l0_default_active_minus1
    pps.Ue(0);      // num_ref_idx_l1_default_active_minus1
    pps.Bit(0);     // weighted_pred_flag
    pps.Bits(0, 2); // weighted_bipred_idc
    pps.Se(0);      // pic_init_qp_minus26
    pps.Se(0);      // pic_init_qs_minus26
    pps.Se(0);      // chroma_qp_index_offset
    pps.Bit(0);     // deblocking_filter_control_present_flag
    pps.Bit(0);     // constrained_intra_pred_flag
    pps.Bit(0);     // redundant_pic_cnt_present_flag
    pps.Trailing();
    AppendNal(out, 0x68, pps.bytes);
}

// A key frame of macroblocks stored uncompressed (I_PCM), mid grey.
void AppendKeyFrame(std::string& out, int macroblocks, uint32_t idrPicId) {
    BitWriter slice;
    slice.Ue(0);           // first_mb_in_slice
    slice.Ue(7);           // slice_type: I, as all slices of the picture
    slice.Ue(0);           // pic_parameter_set_id
    slice.Bits(0, 4);      // frame_num
    slice.Ue(idrPicId);    // idr_pic_id
    slice.Bit(0);          // no_output_of_prior_pics_flag
    slice.Bit(0);          // long_term_reference_flag
    slice.Se(0);           // slice_qp_delta
    constexpr int kPcmBytes = 256 + 2 * 64;  // luma and both chroma blocks, 8 bits each
    for (int i = 0; i < macroblocks; ++i) {
        slice.Ue(25);  // mb_type: I_PCM
        slice.AlignWithZeros();
        slice.bytes.insert(slice.bytes.end(), kPcmBytes, 0x80);
    }
    slice.Trailing();
    AppendNal(out, 0x65, slice.bytes);
}

}  // namespace

bool ForgeJpegFrameSize(std::vector<uint8_t>& jpeg, int width, int height, size_t paddedSize) {
    // Start of frame (baseline): marker, length (2), precision (1), height (2), width (2).
    for (size_t at = 0; at + 9 <= jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xC0)
            continue;
        jpeg[at + 5] = static_cast<uint8_t>(height >> 8);
        jpeg[at + 6] = static_cast<uint8_t>(height & 0xFF);
        jpeg[at + 7] = static_cast<uint8_t>(width >> 8);
        jpeg[at + 8] = static_cast<uint8_t>(width & 0xFF);
        if (jpeg.size() < paddedSize)
            jpeg.resize(paddedSize, 0);
        return true;
    }
    return false;
}

bool WriteH264SizeSwitch(const std::string& path, int width, int height, int frames, int switchWidth,
                         int switchHeight) {
    std::string stream;
    if (frames > 0)
        AppendParameterSets(stream, width, height);
    for (int i = 0; i < frames; ++i)
        AppendKeyFrame(stream, (width / 16) * (height / 16), static_cast<uint32_t>(i % 2));
    AppendParameterSets(stream, switchWidth, switchHeight);
    AppendKeyFrame(stream, 1, static_cast<uint32_t>(frames % 2));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << stream;
    return static_cast<bool>(out);
}

namespace {

// Opens an encoder of the options' settings for the stream; null when FFmpeg refuses.
AVCodecContext* OpenEncoder(const AVCodec* encoder, const TestVideoOptions& o, const AVFormatContext& format) {
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    if (!codec)
        return nullptr;
    codec->width = o.width;
    codec->height = o.height;
    codec->time_base = AVRational{1, o.framesPerSecond};
    codec->framerate = AVRational{o.framesPerSecond, 1};
    codec->sample_aspect_ratio = AVRational{o.aspectNumerator, o.aspectDenominator};
    codec->gop_size = o.keyFrameInterval;
    codec->max_b_frames = o.bFrames;
    codec->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    codec->bit_rate = int64_t{o.width} * o.height * o.framesPerSecond;  // about a bit per pixel
    // Where the scenes cut, the rate control starves the B-frames around
    // the new pictures: a fine quantiser for all keeps each frame's colour
    // (and each numbered frame's cells).
    if (o.sceneFrames > 0 || o.numbered)
        codec->qmax = 4;
    if (o.closedGroups)
        codec->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    if (format.oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Key frames only where asked: flat frames of new colours would otherwise
    // all count as scene changes.
    AVDictionary* settings = nullptr;
    if (std::string_view(encoder->name) == "libx264") {
        // x264 reads a high threshold as more key frames; and it leaves out
        // B-frames where it finds them not worth it (as between flat frames)
        // unless told to use all it may.
        std::string x264 = "scenecut=0";
        if (o.bFrames > 0)
            x264 += ":b-adapt=0";
        if (o.openGroups)
            x264 += ":open-gop=1";
        av_dict_set(&settings, "x264-params", x264.c_str(), 0);
    } else {
        av_dict_set(&settings, "sc_threshold", "1000000000", 0);
    }
    const int opened = avcodec_open2(codec, encoder, &settings);
    av_dict_free(&settings);
    if (opened < 0)
        avcodec_free_context(&codec);
    return codec;
}

// The frames of one part: [first, end).
struct Part {
    int first = 0;
    int end = 0;
};

// Encodes the frames of a part with the writer's encoder, from its start.
bool EncodePart(Writer& w, AVStream* stream, AVStream* audio, const TestVideoOptions& o, const Part& part, int& packets,
                std::string* error) {
    std::vector<uint8_t> rgb(static_cast<size_t>(o.width) * o.height * 4);
    for (int i = part.first; i < part.end; ++i) {
        if (o.neverRecorded && o.neverRecorded(i))
            continue;
        FillPicture(rgb, o, o.firstNumber + i);
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {o.width * 4};
        av_frame_make_writable(w.frame);
        sws_scale(w.scaler, planes, strides, 0, o.height, w.frame->data, w.frame->linesize);
        w.frame->pts = o.firstFrameTenths * o.framesPerSecond / 10 + i;
        const char type = o.pictureType ? o.pictureType(i) : 0;
        w.frame->pict_type = type == 'I'   ? AV_PICTURE_TYPE_I
                             : type == 'P' ? AV_PICTURE_TYPE_P
                             : type == 'B' ? AV_PICTURE_TYPE_B
                                           : AV_PICTURE_TYPE_NONE;
        if (audio && !WriteSilence(w.format, audio, o, i))
            return Fail(error, "audio refused");
        if (avcodec_send_frame(w.codec, w.frame) < 0 || !Drain(w, stream, o, packets))
            return Fail(error, "encoding failed");
    }
    avcodec_send_frame(w.codec, nullptr);
    if (!Drain(w, stream, o, packets))
        return Fail(error, "finishing failed");
    return true;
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
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!stream || !w.frame || !w.packet)
        return Fail(error, "out of memory");
    w.codec = OpenEncoder(encoder, o, *w.format);
    if (!w.codec)
        return Fail(error, "encoder refused the settings");
    stream->time_base = w.codec->time_base;
    stream->sample_aspect_ratio = w.codec->sample_aspect_ratio;
    avcodec_parameters_from_context(stream->codecpar, w.codec);
    if (o.unpackBFrames) {
        w.unpacking = OpenUnpacking(*stream->codecpar, stream->time_base);
        if (!w.unpacking || avcodec_parameters_copy(stream->codecpar, w.unpacking->par_out) < 0)
            return Fail(error, "no unpacking of B-frames");
    }
    AVStream* audio = o.audio ? AddSilentAudio(w.format) : nullptr;
    if (o.audio && !audio)
        return Fail(error, "out of memory");
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write the file");
    AVDictionary* muxing = nullptr;
    if (o.indexFirst)
        av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int header = avformat_write_header(w.format, &muxing);
    av_dict_free(&muxing);
    if (header < 0)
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
    const int parts = std::max(1, o.parts);
    int packets = 0;
    for (int part = 0; part < parts; ++part) {
        if (part > 0) {
            avcodec_free_context(&w.codec);
            w.codec = OpenEncoder(encoder, o, *w.format);
            if (!w.codec)
                return Fail(error, "encoder refused the settings");
        }
        if (!EncodePart(w, stream, audio, o, Part{o.frames * part / parts, o.frames * (part + 1) / parts}, packets,
                        error))
            return false;
    }
    if ((w.unpacking && !WriteUnpacked(*w.unpacking, *w.format, nullptr)) || av_write_trailer(w.format) < 0)
        return Fail(error, "finishing failed");
    return true;
}

namespace {

// The mean brightness (0 to 255) of the middle half of a cell whose
// top-left corner is (left, top); -1 outside the picture.
int CellBrightness(const uint8_t* pixels, int width, int height, int left, int top, int cell) {
    const int inset = cell / 4;
    if (left + cell > width || top + cell > height)
        return -1;
    int64_t sum = 0;
    int64_t count = 0;
    for (int y = top + inset; y < top + cell - inset; ++y)
        for (int x = left + inset; x < left + cell - inset; ++x) {
            const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            sum += p[0] + p[1] + p[2];
            count += 3;
        }
    return count > 0 ? static_cast<int>(sum / count) : -1;
}

}  // namespace

int ReadTestFrameNumber(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0)
        return -1;
    const NumberLayout layout = NumberLayoutOf(width);
    int number = 0;
    for (int bit = 0; bit <= kInvertedBit; ++bit) {
        int brightness[2] = {0, 0};
        for (const bool opposite : {false, true}) {
            int left = 0;
            int top = 0;
            CellAt(layout, bit, opposite, left, top);
            brightness[opposite] = CellBrightness(pixels, width, height, left, top, layout.cell);
            if (brightness[opposite] < 0)
                return -1;
        }
        if (std::abs(brightness[0] - brightness[1]) < kLeastCellContrast)
            return -1;
        if (brightness[0] > brightness[1])
            number |= 1 << bit;
    }
    const int ones = (1 << kNumberBits) - 1;
    return (number >> kInvertedBit) != 0 ? ~number & ones : number;
}

std::vector<int> DecodeTestFrameNumbers(const std::string& path) {
    std::vector<int> numbers;
    av_log_set_level(AV_LOG_FATAL);  // as the layer's decoder has it: no notes on the files the tests make
    DirectDecodeLoop loop;
    if (loop.Open(path))
        loop.DecodeAll([&numbers](const uint8_t* pixels, int width, int height) {
            numbers.push_back(ReadTestFrameNumber(pixels, width, height));
        });
    return numbers;
}

}  // namespace platform::media::testing
