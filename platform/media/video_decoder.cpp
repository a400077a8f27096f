// FFmpeg behind the media interfaces: demuxing with libavformat (the file
// protocol and plain containers only), decoding with libavcodec (the codecs of
// recorded videos only, frames within the layer's size limit) and the
// conversion to 32-bit rows with libswscale.
#include "platform/media/internal/video_decoder.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <mutex>
#include <vector>

#include "platform/media/frame_times.h"
#include "platform/media/internal/avi_chunk_reading.h"
#include "platform/media/internal/avi_slots.h"
#include "platform/media/internal/decoder_turns.h"
#include "platform/media/internal/key_frame_times.h"
#include "platform/media/internal/mpeg4_chunks.h"
#include "platform/media/internal/owed_frames.h"
#include "platform/media/internal/saturating.h"
#include "platform/media/mfobjects.h"
#include "platform/win32/errors.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform::media {
namespace {

// Demuxers of plain containers. Playlist, concat and image-sequence demuxers
// open further names found inside a file, so they are not on the list.
constexpr const char* kContainerWhitelist =
    "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,asf,mpeg,mpegts,flv,ogg,m4v,h264,hevc,mjpeg";
// The codecs recorded videos use (cameras, screen and phone recordings) and
// their decoders as Debian's FFmpeg has them. No other decoder ever sees a
// file's bytes, also not while the file is analysed on opening: each one is
// code that a damaged or forged file could reach.
constexpr AVCodecID kAllowedCodecs[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG,
                                        AV_CODEC_ID_VP8,  AV_CODEC_ID_VP9,  AV_CODEC_ID_AV1};
constexpr const char* kDecoderWhitelist = "h264,hevc,mpeg4,mjpeg,vp8,vp9,libdav1d,libaom-av1";
constexpr AVRational kHundredNanoseconds{1, 10000000};

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
// Uninitialising a pool frees it once the last buffer lent from it comes back.
struct PoolUninitialiser {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t length = std::wcslen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<wchar_t>(std::towlower(text[i])) != prefix[i])
            return false;
    return true;
}

// The local path of a plain path or a "file:" URL; false for other schemes.
bool LocalPath(const std::wstring& url, std::wstring& path) {
    if (StartsWithNoCase(url, L"file://")) {
        path = url.substr(7);
        return true;
    }
    if (StartsWithNoCase(url, L"file:")) {
        path = url.substr(5);
        return true;
    }
    const size_t scheme = url.find(L"://");
    if (scheme != std::wstring::npos && url.find(L'/') > scheme)
        return false;
    path = url;
    return true;
}

// The decoder of an allowed codec, or null.
const AVCodec* AllowedDecoder(AVCodecID codec) {
    if (std::find(std::begin(kAllowedCodecs), std::end(kAllowedCodecs), codec) == std::end(kAllowedCodecs))
        return nullptr;
    const AVCodec* decoder = avcodec_find_decoder(codec);
    return decoder && av_match_list(decoder->name, kDecoderWhitelist, ',') > 0 ? decoder : nullptr;
}

// The options every decoder opens with: the allowed decoders only, and no
// frame above the layer's pixel limit. FFmpeg checks the size a frame's
// headers claim before it allocates the frame.
void SetDecoderLimits(AVDictionary** options) {
    av_dict_set(options, "codec_whitelist", kDecoderWhitelist, 0);
    av_dict_set_int(options, "max_pixels", kMaxFramePixels, 0);
}

// Decodes on the codec's frame threads (or its slice threads) when the
// frames are large enough to need them.
void SetDecoderThreads(AVCodecContext& codec) {
    codec.thread_count = DecodeThreadCount(codec.width, codec.height);
    codec.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

// Opens the file through the file protocol with the whitelisted demuxers,
// asking interrupt before each read; FFmpeg's result.
int OpenWhitelisted(const std::string& path, DecodeInterrupt& interrupt,
                    std::unique_ptr<AVFormatContext, FormatCloser>& format) {
    format.reset();
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return AVERROR(ENOMEM);
    // Set before the open, so that the probing reads ask it too.
    context->interrupt_callback.callback = &DecodeInterrupt::Callback;
    context->interrupt_callback.opaque = &interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainerWhitelist, 0);
    // The "file:" prefix keeps a ':' in the name from naming a protocol.
    const int result = avformat_open_input(&context, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    format.reset(context);  // null after a failure: FFmpeg freed it
    return result;
}

// A packet whose data the end of a file cut short: part of a frame, not one
// the file holds.
bool CutByTheEnd(const AVFormatContext& context, const AVPacket& packet) {
    return (packet.flags & AV_PKT_FLAG_CORRUPT) && context.pb && avio_feof(context.pb);
}

// A time stamp of FFmpeg's, none where it has none.
std::optional<int64_t> Stamp(int64_t stamp) {
    return stamp != AV_NOPTS_VALUE ? std::optional<int64_t>(stamp) : std::nullopt;
}

// Whether the file's first bytes are those of a container on the list: one
// that then does not open is damaged or cut short (an MP4 cut before its
// index), not of a kind the layer does not read.
bool ContainerRecognised(const std::string& path) {
    constexpr size_t kProbeBytes = 4096;
    std::vector<unsigned char> head(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), kProbeBytes);
    AVProbeData probe{};
    probe.filename = "";  // by the bytes alone, not the name's extension
    probe.buf = head.data();
    probe.buf_size = static_cast<int>(file.gcount());
    int score = 0;
    const AVInputFormat* container = probe.buf_size > 0 ? av_probe_input_format3(&probe, 1, &score) : nullptr;
    return container && score > AVPROBE_SCORE_EXTENSION && av_match_list(container->name, kContainerWhitelist, ',') > 0;
}

}  // namespace

struct VideoDecoder::Impl {
    Impl(DecodeInterrupt& stop, DecoderRole decoderRole, std::shared_ptr<PreemptibleDecoder> turnHolder)
        : interrupt(stop), role(decoderRole), holder(std::move(turnHolder)) {}
    ~Impl() { EndTurn(); }

    DecodeInterrupt& interrupt;
    const DecoderRole role;
    const std::shared_ptr<PreemptibleDecoder> holder;  // what the turns stop, for a reader
    bool hasTurn = false;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
    AVStream* stream = nullptr;
    VideoFormat videoFormat;
    bool draining = false;  // the demuxer reached its end, or a last frame was asked for: the decoder gives out what it holds
    bool fileEnded = false;  // the demuxer reached its end since the seek
    int packetsInFlight = 0;  // sent to the decoder, their frames not yet received
    bool packetHeld = false;  // packet holds the stream's next packet, read ahead by a seek, for Decode to send first
    int64_t lastTime = 0;   // 100-ns, for frames without a time stamp
    bool lastTimeKnown = false;  // a frame since the seek had a time stamp: lastTime is its
    uint64_t decodedFrames = 0;
    // What the times of the container's packets and index are: AVI keeps
    // none but its chunks' slots (avi_slots.h).
    enum class StoredTimes { Presentation, Decoding, Slots };
    StoredTimes storedTimes = StoredTimes::Presentation;
    AviSlots slots;
    // AVI: the slots an encoder left empty after the first chunk, before the
    // frames it held back (the stream's units).
    int64_t heldAtStart = 0;
    // MPEG-4 in AVI with an index: its key frames judged by their chunks.
    ChunkStarts chunkStarts;
    KeyFrameTimes keyFrames;
    // A frame decoded where a seek landed, to learn when its key frame is
    // shown (the stream's packets do not say), for Decode to give out first.
    std::unique_ptr<AVFrame, FrameFreer> aheadFrame;
    int64_t aheadTime = 0;  // 100-ns
    // The frames the packets sent since the seek owe (containers whose
    // packets carry their presentation times).
    OwedFrames owed;

    HRESULT OpenContainer(const std::string& path);
    HRESULT TakeTurn(const AVFormatContext& context);
    void EndTurn();
    // Frees the file's contexts and the turn; the format stays.
    void Release();
    HRESULT OpenDecoder();
    void ReadFormat(const std::string& path);
    void LoadIndex();
    struct StreamTimes {
        int64_t first = AV_NOPTS_VALUE;  // the first packet's time stamp, 100-ns
        int64_t end = -1;                // the end of the last frame, 100-ns
    };
    StreamTimes ReadStreamTimes(const std::string& path);
    void ChooseSlots(const std::vector<AviSlots::ChunkRead>& firstChunks);
    // Gives the decoder's stream the index made by reading another opening
    // of the file from its start: the AVI demuxer numbers the chunks it
    // finds after a seek beyond those read one too many after an empty one.
    // Its key frames: those at keyFrameSlots (in order), or those it flags.
    void TakeIndex(AVStream& read, const std::vector<int64_t>* keyFrameSlots);
    // Whether the packet read through context holds a whole frame: not one
    // the file's end cut short, unless (AVI, MPEG-4) its decoder makes a
    // whole picture of what the cut left.
    bool Whole(const AVFormatContext& context, const AVPacket& packet) const;
    void NoteSlot(const AVPacket& chunk, bool sent);
    void PassChunksAhead();
    HRESULT SeekTo(int64_t position);
    HRESULT SeekToIndexTime(int64_t target, bool onto = false);
    HRESULT SeekToFrame(int64_t position);
    HRESULT PeekPacketTime(std::optional<int64_t>& time);
    HRESULT PeekFrameTime(std::optional<int64_t>& time);
    void NoteKeyPacket(const AVPacket& keyPacket);
    void ResetKeyFrames();
    // Whether the key frame an index entry marks is one (null: by its mark).
    KeyFrameJudge KeyFrameJudgement();
    int64_t FrameInterval() const;
    HRESULT Decode(AVFrame& frame, bool last);
    bool DecodeOwedAgain();
    HRESULT Decoded(AVFrame& frame, int64_t& time, bool last);
};

struct FrameConverter::Impl {
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    std::unique_ptr<AVBufferPool, PoolUninitialiser> pool;  // converted frames, all of poolBytes
    size_t poolBytes = 0;

    HRESULT Convert(const AVFrame& source, int64_t time, int width, int height, VideoFrame& frame);
    std::shared_ptr<uint8_t> LendBuffer(size_t bytes);
};

HRESULT VideoDecoder::Impl::OpenContainer(const std::string& path) {
    if (OpenWhitelisted(path, interrupt, format) < 0)
        return ContainerRecognised(path) ? MF_E_INVALID_FILE_FORMAT : MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    AVFormatContext* context = format.get();
    // Before the streams are analysed: that decodes frames already.
    const HRESULT turn = TakeTurn(*context);
    if (FAILED(turn))
        return turn;
    // Analysing the streams decodes their first frames: under the same limits,
    // and their key frames only. That gives the pixel format and aspect the
    // first key frame holds, where decoding on to guess the reordering delay
    // (the demuxer's, for files without presentation times) costs as much as
    // the frames a seek decodes: at 4096 x 4096 in H.264, 1.1 s against 0.6 s.
    context->codec_whitelist = av_strdup(kDecoderWhitelist);
    std::vector<AVDictionary*> options(context->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options) {
        SetDecoderLimits(&streamOptions);
        av_dict_set(&streamOptions, "skip_frame", "nokey", 0);
    }
    const int analysed = context->codec_whitelist ? avformat_find_stream_info(context, options.data()) : AVERROR(ENOMEM);
    for (AVDictionary*& streamOptions : options)
        av_dict_free(&streamOptions);
    if (analysed < 0)
        return MF_E_INVALID_FILE_FORMAT;
    for (unsigned i = 0; i < context->nb_streams && !stream; ++i) {
        AVStream* candidate = context->streams[i];
        if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC))
            stream = candidate;
    }
    if (!stream) {
        // No stream that names its codec: a header (an MP4's index cut short)
        // that did not say what the file holds.
        bool named = false;
        for (unsigned i = 0; i < context->nb_streams; ++i)
            named = named || context->streams[i]->codecpar->codec_id != AV_CODEC_ID_NONE;
        return named ? MF_E_INVALIDSTREAMNUMBER : MF_E_INVALID_FILE_FORMAT;
    }
    storedTimes = av_match_name("avi", context->iformat->name)   ? StoredTimes::Slots
                  : av_match_name("mov", context->iformat->name) ? StoredTimes::Decoding
                                                                 : StoredTimes::Presentation;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = context->streams[i] == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return S_OK;
}

// By the frame size the container's header gives, before any frame is
// decoded.
HRESULT VideoDecoder::Impl::TakeTurn(const AVFormatContext& context) {
    bool large = false;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVCodecParameters& parameters = *context.streams[i]->codecpar;
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO)
            large = TakesTurns(parameters.width, parameters.height);
    }
    if (!large)
        return S_OK;
    if (role == DecoderRole::Player)
        TakePlaybackTurn();
    else if (!TakeReaderTurn(holder))
        return HRESULT_FROM_WIN32(ERROR_BUSY);
    hasTurn = true;
    return S_OK;
}

void VideoDecoder::Impl::EndTurn() {
    if (!std::exchange(hasTurn, false))
        return;
    if (role == DecoderRole::Player)
        EndPlaybackTurn();
    else
        EndReaderTurn(holder.get());
}

void VideoDecoder::Impl::Release() {
    av_packet_unref(packet.get());
    packetHeld = false;
    aheadFrame.reset();
    keyFrames.Reset(nullptr, 0);
    chunkStarts.Close();
    codec.reset();
    format.reset();
    stream = nullptr;
    draining = false;
    EndTurn();
}

HRESULT VideoDecoder::Impl::OpenDecoder() {
    const AVCodecParameters& parameters = *stream->codecpar;
    if (!FrameSizeAllowed(parameters.width, parameters.height))
        return MF_E_TOPO_CODEC_NOT_FOUND;
    const AVCodec* decoder = AllowedDecoder(parameters.codec_id);
    if (!decoder)
        return MF_E_TOPO_CODEC_NOT_FOUND;
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec || !packet)
        return E_OUTOFMEMORY;
    if (avcodec_parameters_to_context(codec.get(), &parameters) < 0)
        return MF_E_TOPO_CODEC_NOT_FOUND;
    codec->pkt_timebase = stream->time_base;
    SetDecoderThreads(*codec);
    AVDictionary* options = nullptr;
    SetDecoderLimits(&options);
    const int opened = avcodec_open2(codec.get(), decoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        return MF_E_TOPO_CODEC_NOT_FOUND;
    return S_OK;
}

void VideoDecoder::Impl::ReadFormat(const std::string& path) {
    videoFormat = VideoFormat();
    const AVCodecParameters& parameters = *stream->codecpar;
    videoFormat.width = parameters.width;
    videoFormat.height = parameters.height;
    AVRational aspect = av_guess_sample_aspect_ratio(format.get(), stream, nullptr);
    if (aspect.num > 0 && aspect.den > 0) {
        av_reduce(&aspect.num, &aspect.den, aspect.num, aspect.den, 1 << 30);
        videoFormat.aspectNumerator = aspect.num;
        videoFormat.aspectDenominator = aspect.den;
    }
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        videoFormat.frameRateNumerator = rate.num;
        videoFormat.frameRateDenominator = rate.den;
    }
    const StreamTimes times = ReadStreamTimes(path);
    if (stream->start_time != AV_NOPTS_VALUE)
        videoFormat.startTime = av_rescale_q(stream->start_time, stream->time_base, kHundredNanoseconds);
    else if (times.first != AV_NOPTS_VALUE)
        videoFormat.startTime = times.first;  // the analysis read too little to tell
    else if (format->start_time != AV_NOPTS_VALUE)
        videoFormat.startTime = av_rescale_q(format->start_time, AV_TIME_BASE_Q, kHundredNanoseconds);
    videoFormat.timeStampStep =
        std::max<int64_t>(1, av_rescale_q_rnd(1, stream->time_base, kHundredNanoseconds, AV_ROUND_UP));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++videoFormat.audioStreams;
    if (times.end > videoFormat.startTime)
        videoFormat.duration = times.end - videoFormat.startTime;
    lastTime = videoFormat.startTime;
    ResetKeyFrames();
}

// Before a key frame's packet is read: in MP4 each key frame lies as far
// after its decoding time as the first frame after the first key frame's; in
// AVI as many chunks before its own as the encoder left empty after the
// first. Those beyond the end of a file cut short are none.
void VideoDecoder::Impl::ResetKeyFrames() {
    int64_t offset = 0;
    if (storedTimes == StoredTimes::Slots) {
        offset = -heldAtStart;
    } else if (storedTimes == StoredTimes::Decoding) {
        const int64_t start = av_rescale_q(videoFormat.startTime, kHundredNanoseconds, stream->time_base);
        const AVIndexEntry* first = avformat_index_get_entries_count(stream) > 0 ? avformat_index_get_entry(stream, 0) : nullptr;
        if (first && first->timestamp != AV_NOPTS_VALUE && first->timestamp <= start)
            offset = start - first->timestamp;
    }
    keyFrames.Reset(stream, offset, format->pb ? avio_size(format->pb) : -1, KeyFrameJudgement());
}

KeyFrameJudge VideoDecoder::Impl::KeyFrameJudgement() {
    if (!chunkStarts.IsOpen())
        return {};
    return [this](const AVIndexEntry& entry) { return chunkStarts.StartsWithIntraPicture(entry.pos, slots); };
}

int64_t VideoDecoder::Impl::FrameInterval() const {
    return FrameIntervalAt(videoFormat.frameRateNumerator, videoFormat.frameRateDenominator);
}

namespace {

// A key frame of the index with the time it is shown in 100-ns.
std::optional<KeyFrame> InHundredNanoseconds(const AVStream& stream, const std::optional<IndexedKeyFrame>& key) {
    if (!key)
        return std::nullopt;
    return KeyFrame{av_rescale_q(key->shown, stream.time_base, kHundredNanoseconds), key->indexTime};
}

}  // namespace

// The first packet's time stamp, and the end of the last frame read from
// the packets after the last key frame the file holds (containers disagree
// on whether their duration counts from zero or from the first frame; a
// file cut short ends with the last frame it holds), 100-ns; in AVI also
// what the slots need: the stream's kind, its empty chunks judged, and for
// MPEG-4 its key frames by their pictures, whatever marks its index (or,
// without one, the demuxer) gave them. A second opening of the file does
// the reading, so that a file without an index still reads from its start
// (and its demuxer lists each chunk it reads). Reading takes no decoding.
VideoDecoder::Impl::StreamTimes VideoDecoder::Impl::ReadStreamTimes(const std::string& path) {
    StreamTimes times;
    slots.SetStream(AviSlots::Stream::Other);
    heldAtStart = 0;
    chunkStarts.Close();
    std::unique_ptr<AVFormatContext, FormatCloser> probe;
    if (OpenWhitelisted(path, interrupt, probe) < 0 || static_cast<unsigned>(stream->index) >= probe->nb_streams)
        return times;
    AVFormatContext* context = probe.get();
    const int index = stream->index;
    const AVRational timeBase = context->streams[index]->time_base;
    const bool slotted = storedTimes == StoredTimes::Slots;
    const int entriesAtOpen = avformat_index_get_entries_count(context->streams[index]);
    // AVI's presentation times are FFmpeg's guesses; its chunks' slots are the file's.
    auto packetTime = [slotted](const AVPacket& p) { return slotted ? p.dts : p.pts; };
    std::optional<int64_t> firstSlot;
    std::vector<AviSlots::ChunkRead> firstChunks;
    while ((!firstSlot || (slotted && firstChunks.size() < kFirstChunksRead)) &&
           av_read_frame(context, packet.get()) >= 0) {
        const int64_t time = packet->stream_index == index ? packetTime(*packet) : AV_NOPTS_VALUE;
        if (time != AV_NOPTS_VALUE && !firstSlot) {
            firstSlot = time;
            times.first = av_rescale_q(time, timeBase, kHundredNanoseconds);
        }
        if (time != AV_NOPTS_VALUE && slotted)
            firstChunks.push_back(ChunkOf(*packet));
        av_packet_unref(packet.get());
    }
    if (slotted && firstSlot)
        ChooseSlots(firstChunks);
    // An index read whole on opening lists the chunks read since; one the
    // demuxer makes as it reads grows. One that sends chunks past the file's
    // end tells nothing of where they lie: the chunks read from the start
    // place them, as without an index.
    const bool indexHeld = !slotted || IndexHeldWhole(context->streams[index], avio_size(context->pb));
    const bool indexRead = entriesAtOpen > 0 &&
                           avformat_index_get_entries_count(context->streams[index]) == entriesAtOpen && indexHeld;
    // MPEG-4's key frames judged by their chunks, before they are used.
    if (slotted && indexRead && slots.Kind() != AviSlots::Stream::Other)
        chunkStarts.Open(*context);
    if (slotted && indexRead)
        JudgeEmptyChunks(*context, index, slots);
    // From the last key frame the file holds; without an index read whole,
    // from the start, reading every chunk.
    int64_t target = slotted && !indexRead ? INT64_MIN : INT64_MAX;
    const KeyFrameJudge judge = KeyFrameJudgement();
    const AVIndexEntry* last =
        target == INT64_MAX ? LastKeyFrameHeld(context->streams[index], avio_size(context->pb), judge) : nullptr;
    if (last)
        target = last->timestamp;
    // A key frame the judge found may lie unmarked in this opening's index.
    avformat_seek_file(context, index, INT64_MIN, target, target, last && judge ? AVSEEK_FLAG_ANY : 0);
    const int64_t frameDuration =
        videoFormat.frameRateNumerator > 0
            ? av_rescale_q(1, AVRational{videoFormat.frameRateDenominator, videoFormat.frameRateNumerator}, timeBase)
            : 0;
    // Without an index read whole: the key frames, MPEG-4's by their own
    // pictures (the demuxer takes every chunk that starts with an intra
    // picture for one, placeholders too).
    const bool makeIndex = slotted && !indexRead;
    const bool judgeKeyFrames = makeIndex && slots.Kind() != AviSlots::Stream::Other;
    std::vector<int64_t> keyFrameSlots;
    std::vector<AVIndexEntry> placed;  // the chunks read past an index that lies of where they are
    // AVI: the chunks from there on as a decoder takes them, for the last
    // frame's slot.
    int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(context, packet.get()) >= 0) {
        const int64_t time = packet->stream_index == index ? packetTime(*packet) : AV_NOPTS_VALUE;
        const bool whole = Whole(*context, *packet);
        if (time != AV_NOPTS_VALUE && slotted) {
            if (whole)
                slots.Sent(time, packet->data, static_cast<size_t>(packet->size));
            else
                slots.Passed(time, packet->data, static_cast<size_t>(packet->size));
            const size_t size = static_cast<size_t>(packet->size);
            if (whole && judgeKeyFrames && slots.StartsWithKeyFrame(packet->data, size))
                keyFrameSlots.push_back(time);
            if (makeIndex && !indexHeld && packet->pos >= 0)
                placed.push_back(AVIndexEntry{.pos = packet->pos, .timestamp = time, .size = packet->size});
        } else if (time != AV_NOPTS_VALUE && whole) {
            const int64_t packetEnd = time + (packet->duration > 0 ? packet->duration : frameDuration);
            end = end == AV_NOPTS_VALUE ? packetEnd : std::max(end, packetEnd);
        }
        av_packet_unref(packet.get());
    }
    if (slotted) {
        if (makeIndex) {
            PlaceChunks(*context->streams[index], placed);
            JudgeEmptyChunks(*context, index, slots);
            TakeIndex(*context->streams[index], judgeKeyFrames ? &keyFrameSlots : nullptr);
        }
        if (const std::optional<int64_t> last = slots.End(codec ? codec->has_b_frames : 0))
            end = *last;
        if (firstSlot)
            heldAtStart = slots.HeldAtStart(*firstSlot);
        slots.Restart();
    }
    if (end != AV_NOPTS_VALUE)
        times.end = av_rescale_q(end, timeBase, kHundredNanoseconds);
    return times;
}

void VideoDecoder::Impl::TakeIndex(AVStream& read, const std::vector<int64_t>* keyFrameSlots) {
    for (int i = 0; i < avformat_index_get_entries_count(&read); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(&read, i);
        if (!entry)
            continue;
        const bool key = keyFrameSlots
                             ? std::binary_search(keyFrameSlots->begin(), keyFrameSlots->end(), entry->timestamp)
                             : (entry->flags & AVINDEX_KEYFRAME) != 0;
        av_add_index_entry(stream, entry->pos, entry->timestamp, entry->size, entry->min_distance,
                           key ? AVINDEX_KEYFRAME : 0);
    }
}

bool VideoDecoder::Impl::Whole(const AVFormatContext& context, const AVPacket& packet) const {
    if (!CutByTheEnd(context, packet))
        return true;
    return storedTimes == StoredTimes::Slots && slots.DecodesWhole(packet.data, static_cast<size_t>(packet.size));
}

// What the slots of AVI's chunks know of its stream: MPEG-4 Part 2, whether
// its B-frames are packed (the codec's header, or the first chunk, which
// holds it, says so), its clock, and from its first chunks where its
// chunks stand.
void VideoDecoder::Impl::ChooseSlots(const std::vector<AviSlots::ChunkRead>& firstChunks) {
    const AVCodecParameters& parameters = *stream->codecpar;
    if (parameters.codec_id != AV_CODEC_ID_MPEG4 || firstChunks.empty())
        return;
    const size_t headerBytes = parameters.extradata ? static_cast<size_t>(parameters.extradata_size) : 0;
    const std::vector<uint8_t>& first = firstChunks.front().bytes;
    const bool packed = DeclaresPackedBFrames(parameters.extradata, headerBytes) ||
                        DeclaresPackedBFrames(first.data(), first.size());
    Mpeg4Layer layer;
    ReadMpeg4Layer(parameters.extradata, headerBytes, layer);
    slots.SetStream(AviSlots::Stream::Mpeg4AsCoded, packed, layer, videoFormat.frameRateDenominator,
                    videoFormat.frameRateNumerator);
    slots.TakeFirstChunks(firstChunks);
}

// An AVI chunk read: sent to the decoder, or not (cut short by the file's
// end, or read ahead of a draining decoder).
void VideoDecoder::Impl::NoteSlot(const AVPacket& chunk, bool sent) {
    if (storedTimes != StoredTimes::Slots || chunk.dts == AV_NOPTS_VALUE)
        return;
    if (sent)
        slots.Sent(chunk.dts, chunk.data, static_cast<size_t>(chunk.size));
    else
        slots.Passed(chunk.dts, chunk.data, static_cast<size_t>(chunk.size));
}

// A decoder drained before the file's end gives out what it holds where the
// chunks after would have had it (MPEG-4's pictures tell it without them):
// the stream's next chunk is read (not sent), past other streams' packets.
void VideoDecoder::Impl::PassChunksAhead() {
    constexpr int kMostPacketsPassed = 1024;  // a stream's chunk lies among this many packets at most
    if (storedTimes != StoredTimes::Slots)
        return;
    for (int read = 0; read < kMostPacketsPassed && !slots.DrainPlaced(); ++read) {
        if (!std::exchange(packetHeld, false) && av_read_frame(format.get(), packet.get()) < 0)
            return;
        if (packet->stream_index == stream->index)
            NoteSlot(*packet, false);
        av_packet_unref(packet.get());
    }
}

// The next decoded frame into frame: S_OK, or MF_E_END_OF_STREAM.
// With last, no packet is sent after the one the frame needs: the decoder
// gives out what it holds (it drains), so that no frame thread starts on a
// frame nobody will take; only a seek makes it decode further.
HRESULT VideoDecoder::Impl::Decode(AVFrame& frame, bool last) {
    for (;;) {
        const int received = avcodec_receive_frame(codec.get(), &frame);
        if (received == 0) {
            packetsInFlight = std::max(0, packetsInFlight - 1);
            if (owed.Take(Stamp(frame.pts)))
                return S_OK;
            av_frame_unref(&frame);  // decoding once more: given out before, or shown before the frames owed
            continue;
        }
        if (received == AVERROR_EOF) {
            if (fileEnded && DecodeOwedAgain())
                continue;
            return MF_E_END_OF_STREAM;
        }
        if (received != AVERROR(EAGAIN))
            return MF_E_INVALID_STREAM_DATA;
        if (draining)
            return MF_E_END_OF_STREAM;
        if (interrupt.IsRaised())
            return MF_E_SHUTDOWN;
        if (last && packetsInFlight > 0) {
            PassChunksAhead();
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        const int read = std::exchange(packetHeld, false) ? 0 : av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EXIT || (read < 0 && interrupt.IsRaised()))
            return MF_E_SHUTDOWN;  // stopped, not the end: nothing is drained
        if (read < 0) {
            // The end, or a file cut short: what was decoded so far still comes out.
            draining = true;
            fileEnded = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        const bool ours = packet->stream_index == stream->index;
        const bool frame = ours && Whole(*format, *packet);
        if (frame)
            NoteKeyPacket(*packet);
        // AVI: the decoder carries the packet's stamp to the frame it starts,
        // which tells which chunk made each frame it gives out.
        if (frame && storedTimes == StoredTimes::Slots)
            packet->pts = packet->dts;
        // A broken packet is skipped, as players do; the next key frame recovers.
        if (frame && avcodec_send_packet(codec.get(), packet.get()) == 0) {
            ++packetsInFlight;
            NoteSlot(*packet, true);
            owed.Sent(Stamp(packet->pts));
        } else if (ours && !frame) {
            NoteSlot(*packet, false);
        }
        av_packet_unref(packet.get());
    }
}

// At the end of the file, frames the packets sent owe and the decoder never
// gave (OwedFrames) are decoded once more from the key frame before the one
// this decode started at; false when none are owed, the index lists no key
// frame before, or decoding once more gave none of them. AVI's chunks carry
// their slots, not when their frames are shown: its decodes owe nothing.
bool VideoDecoder::Impl::DecodeOwedAgain() {
    const std::optional<int64_t> start = owed.DecodeAgainBefore();
    if (!start || storedTimes == StoredTimes::Slots)
        return false;
    const std::optional<IndexedKeyFrame> before = keyFrames.AtOrBefore(SaturatingSubtract(*start, 1));
    if (!before)
        return false;
    const OwedFrames owing = owed;
    if (FAILED(SeekToIndexTime(before->indexTime, true)))
        return false;
    owed.DecodeAgain(owing);
    return true;
}

AVBufferRef* AllocatePoolBuffer(void*, size_t bytes) { return av_buffer_alloc(bytes); }

// The pool is freed once the last buffer lent from it has come back.
void PoolFreed(void*) { GiveFreedMemoryBack(); }

// A buffer of the pool, shared: the last holder hands it back to the pool.
// A new size starts a new pool; the old one goes once its buffers are back.
std::shared_ptr<uint8_t> FrameConverter::Impl::LendBuffer(size_t bytes) {
    if (!pool || poolBytes != bytes) {
        pool.reset(av_buffer_pool_init2(bytes, nullptr, &AllocatePoolBuffer, &PoolFreed));
        poolBytes = pool ? bytes : 0;
        if (!pool)
            return nullptr;
    }
    AVBufferRef* buffer = av_buffer_pool_get(pool.get());
    if (!buffer)
        return nullptr;
    try {
        return std::shared_ptr<uint8_t>(buffer->data, [buffer](uint8_t*) mutable { av_buffer_unref(&buffer); });
    } catch (...) {  // the shared count could not be allocated; the deleter has handed the buffer back
        return nullptr;
    }
}

// The next decoded frame within the size limits, and its time: S_OK, or
// the failures of Decode.
HRESULT VideoDecoder::Impl::Decoded(AVFrame& frame, int64_t& time, bool last) {
    if (aheadFrame) {
        av_frame_move_ref(&frame, aheadFrame.get());
        aheadFrame.reset();
        time = aheadTime;
        return S_OK;
    }
    const HRESULT hr = Decode(frame, last);
    if (FAILED(hr))
        return hr;
    if (!FrameSizeAllowed(frame.width, frame.height)) {
        av_frame_unref(&frame);
        return MF_E_INVALID_STREAM_DATA;
    }
    int64_t stamp = frame.best_effort_timestamp;
    // AVI: by the chunks that made the frame and gave it out (none as the
    // decoder drains).
    if (storedTimes == StoredTimes::Slots) {
        stamp = slots.Shown(Stamp(frame.pts), Stamp(frame.pkt_dts), codec->has_b_frames).value_or(AV_NOPTS_VALUE);
    }
    if (stamp != AV_NOPTS_VALUE) {
        lastTime = av_rescale_q(stamp, stream->time_base, kHundredNanoseconds);
        lastTimeKnown = true;
    } else if (lastTimeKnown) {
        // A frame the file gives no time: the one after the last.
        if (__builtin_add_overflow(lastTime, FrameInterval(), &lastTime))
            lastTime = std::numeric_limits<int64_t>::max();
    }
    time = lastTime;
    videoFormat.width = frame.width;
    videoFormat.height = frame.height;
    ++decodedFrames;
    return S_OK;
}

HRESULT FrameConverter::Impl::Convert(const AVFrame& source, int64_t time, int width, int height,
                                     VideoFrame& frame) {
    scaler.reset(sws_getCachedContext(scaler.release(), source.width, source.height,
                                      static_cast<AVPixelFormat>(source.format), width, height, AV_PIX_FMT_BGR0,
                                      ConversionFlags(source.width, source.height, width, height), nullptr, nullptr,
                                      nullptr));
    if (!scaler)
        return MF_E_INVALIDMEDIATYPE;
    const int stride = width * 4;
    // The old pixels go first: a buffer that nobody else holds goes back to
    // the pool and is the one converted into.
    frame.pixels.reset();
    frame.pixels = LendBuffer(static_cast<size_t>(stride) * height);
    if (!frame.pixels)
        return E_OUTOFMEMORY;
    frame.width = width;
    frame.height = height;
    uint8_t* planes[4] = {frame.pixels.get(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, planes, strides) != height) {
        frame.pixels.reset();
        return MF_E_INVALID_STREAM_DATA;
    }
    frame.time = time;
    return S_OK;
}

FrameConverter::FrameConverter() : m_impl(std::make_unique<Impl>()) {}

FrameConverter::~FrameConverter() = default;

HRESULT FrameConverter::Convert(const DecodedFrame& decoded, VideoFrame& frame, int width, int height) {
    if (!decoded.picture)
        return E_INVALIDARG;
    if (width <= 0 || height <= 0) {
        width = decoded.picture->width;
        height = decoded.picture->height;
    }
    std::lock_guard lock(m_mutex);
    return m_impl->Convert(*decoded.picture, decoded.time, width, height, frame);
}

int ConversionFlags(int fromWidth, int fromHeight, int toWidth, int toHeight) {
    return toWidth < fromWidth || toHeight < fromHeight ? SWS_AREA : SWS_BILINEAR;
}

void GiveFreedMemoryBack() { malloc_trim(0); }

namespace {

// glibc raises its thresholds as a program frees large blocks, up to 32 MiB
// for blocks mapped for themselves and 64 MiB for giving back the free top
// of a heap. Past that, what FFmpeg's frame threads free stays at the tops
// of their heaps, which malloc_trim leaves alone: a closed 4096 x 4096
// decoder left 20 to 50 MB in the process. From the first video on, blocks
// of 1 MiB and more are mapped for themselves and heaps give back a free top
// of more than 128 KiB, glibc's own starting bound (with 2 MiB, the tops of
// the frame threads' heaps still held 16 to 19 MiB after four plays of a
// 1920 x 1080 MPEG-4 video, with 128 KiB 10 MiB, for the same CPU time).
void FixHeapThresholds() {
    static std::once_flag fixed;
    std::call_once(fixed, [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
    });
}

// The lines FFmpeg still has (the fatal ones) go the layer's way to standard
// error: its own would write there on a decoding thread and wait for it.
void WriteFfmpegLine(void* object, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    WriteStandardError(line);
}

}  // namespace

// What the turns stop: Preempt raises the decoder's interrupt, so that a
// call in progress ends soon, waits for it, and frees the open file.
class VideoDecoder::Gate final : public PreemptibleDecoder {
public:
    explicit Gate(std::shared_ptr<DecodeInterrupt> interrupt) : m_interrupt(std::move(interrupt)) {}

    void Preempt() override {
        m_preempted = true;
        m_interrupt->Raise();
        std::lock_guard lock(mutex);
        if (impl)
            impl->Release();
        GiveFreedMemoryBack();
    }
    bool Preempted() const { return m_preempted.load(); }

    std::mutex mutex;      // held through each call of the decoder
    Impl* impl = nullptr;  // the decoder's, while it lives; guarded by mutex

private:
    const std::shared_ptr<DecodeInterrupt> m_interrupt;
    std::atomic<bool> m_preempted{false};
};

namespace {

const HRESULT kBusy = HRESULT_FROM_WIN32(ERROR_BUSY);

}  // namespace

VideoDecoder::VideoDecoder(std::shared_ptr<DecodeInterrupt> interrupt, DecoderRole role)
    : m_interrupt(std::move(interrupt)),
      m_converter(std::make_shared<FrameConverter>()),
      m_gate(std::make_shared<Gate>(m_interrupt)),
      m_impl(std::make_unique<Impl>(*m_interrupt, role, m_gate)) {
    m_gate->impl = m_impl.get();
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->impl = nullptr;
        m_impl.reset();
    }
    GiveFreedMemoryBack();
}

bool VideoDecoder::Preempted() const { return m_gate->Preempted(); }

void VideoDecoder::Suspend() {
    {
        std::lock_guard lock(m_gate->mutex);
        m_impl->codec.reset();
        m_impl->EndTurn();
    }
    GiveFreedMemoryBack();
}

HRESULT VideoDecoder::Resume() {
    std::lock_guard lock(m_gate->mutex);
    if (m_gate->Preempted())
        return kBusy;
    if (m_interrupt->IsRaised())
        return MF_E_SHUTDOWN;
    Impl& d = *m_impl;
    if (d.codec)
        return S_OK;
    if (!d.format || !d.stream)
        return MF_E_NOT_INITIALIZED;
    HRESULT hr = d.TakeTurn(*d.format);
    if (SUCCEEDED(hr))
        hr = d.OpenDecoder();
    if (SUCCEEDED(hr))
        hr = d.SeekTo(d.videoFormat.startTime);
    if (FAILED(hr)) {
        d.codec.reset();
        d.EndTurn();
    }
    return hr;
}

HRESULT VideoDecoder::Open(const std::wstring& url) {
    std::lock_guard lock(m_gate->mutex);
    const HRESULT hr = m_gate->Preempted() ? kBusy : OpenFile(url);
    return m_gate->Preempted() ? kBusy : hr;
}

HRESULT VideoDecoder::OpenFile(const std::wstring& url) {
    // Broken files are answered with HRESULTs; FFmpeg's own reports would only
    // clutter standard error.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        av_log_set_level(AV_LOG_FATAL);
        av_log_set_callback(WriteFfmpegLine);
    });
    FixHeapThresholds();
    std::wstring path;
    if (!LocalPath(url, path))
        return MF_E_UNSUPPORTED_SCHEME;
    const std::string localPath = WideToNative(path);
    struct stat info {};
    if (stat(localPath.c_str(), &info) != 0)
        return HRESULT_FROM_WIN32(Win32ErrorFromErrnoForPath(errno, localPath.c_str()));
    if (!S_ISREG(info.st_mode))
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    m_impl->Release();  // a file opened before
    HRESULT hr = m_interrupt->IsRaised() ? MF_E_SHUTDOWN : m_impl->OpenContainer(localPath);
    if (SUCCEEDED(hr))
        hr = m_impl->OpenDecoder();
    if (SUCCEEDED(hr)) {
        m_impl->ReadFormat(localPath);
        m_impl->LoadIndex();
    }
    if (m_interrupt->IsRaised())
        hr = MF_E_SHUTDOWN;  // whatever FFmpeg made of its stopped reads
    if (FAILED(hr)) {
        m_impl->Release();
        m_impl->videoFormat = VideoFormat();
    }
    return hr;
}

const VideoFormat& VideoDecoder::Format() const { return m_impl->videoFormat; }

HRESULT VideoDecoder::ReadFrame(VideoFrame& frame) {
    DecodedFrame decoded;
    const HRESULT hr = DecodeFrame(decoded);
    return FAILED(hr) ? hr : ConvertFrame(decoded, frame);
}

HRESULT VideoDecoder::DecodeFrame(DecodedFrame& frame, bool lastBeforeSeek) {
    std::lock_guard lock(m_gate->mutex);
    if (m_gate->Preempted())
        return kBusy;
    if (m_interrupt->IsRaised())
        return MF_E_SHUTDOWN;
    if (!m_impl->codec)
        return MF_E_NOT_INITIALIZED;
    std::shared_ptr<AVFrame> picture(av_frame_alloc(), FrameFreer());
    if (!picture)
        return E_OUTOFMEMORY;
    int64_t time = 0;
    const HRESULT hr = m_impl->Decoded(*picture, time, lastBeforeSeek);
    if (FAILED(hr))
        return m_gate->Preempted() ? kBusy : hr;
    frame.time = time;
    frame.width = picture->width;
    frame.height = picture->height;
    frame.picture = std::move(picture);
    return S_OK;
}

HRESULT VideoDecoder::ConvertFrame(const DecodedFrame& decoded, VideoFrame& frame, int width, int height) {
    return m_converter->Convert(decoded, frame, width, height);
}

HRESULT VideoDecoder::Seek(int64_t position) {
    return Reposition([&](Impl& d) { return d.SeekToFrame(position); });
}

HRESULT VideoDecoder::Reposition(const std::function<HRESULT(Impl&)>& seek) {
    std::lock_guard lock(m_gate->mutex);
    if (m_gate->Preempted())
        return kBusy;
    if (m_interrupt->IsRaised())
        return MF_E_SHUTDOWN;
    if (!m_impl->codec)
        return MF_E_NOT_INITIALIZED;
    const HRESULT hr = seek(*m_impl);
    return FAILED(hr) && m_interrupt->IsRaised() ? MF_E_SHUTDOWN : hr;
}

// Matroska's demuxer reads the file's index of key frames only when it first
// seeks (until then it lists the frames read so far): a seek to the start,
// where reading stands anyway, has it read the index now. (Other demuxers
// read theirs on opening, or have none, and some seek by reading through.)
void VideoDecoder::Impl::LoadIndex() {
    if (av_match_name("matroska", format->iformat->name))
        SeekTo(videoFormat.startTime);
}

std::optional<KeyFrame> VideoDecoder::KeyFrameAtOrBefore(int64_t position) const {
    std::lock_guard lock(m_gate->mutex);
    const Impl& d = *m_impl;
    if (!d.stream)
        return std::nullopt;
    return InHundredNanoseconds(*d.stream,
                                d.keyFrames.AtOrBefore(av_rescale_q(position, kHundredNanoseconds, d.stream->time_base)));
}

std::optional<KeyFrame> VideoDecoder::KeyFrameAfter(int64_t position) const {
    std::lock_guard lock(m_gate->mutex);
    const Impl& d = *m_impl;
    if (!d.stream)
        return std::nullopt;
    // The stream's units may be coarser than 100 ns: after the unit position lies in.
    return InHundredNanoseconds(*d.stream, d.keyFrames.After(av_rescale_q_rnd(position, kHundredNanoseconds,
                                                                             d.stream->time_base, AV_ROUND_DOWN)));
}

HRESULT VideoDecoder::SeekToKeyFrame(const KeyFrame& key) {
    return Reposition([&](Impl& d) { return d.SeekToIndexTime(key.indexTime, true); });
}

bool VideoDecoder::Drained() const { return m_impl->draining; }

uint64_t VideoDecoder::DecodedFrames() const { return m_impl->decodedFrames; }

HRESULT VideoDecoder::Impl::SeekTo(int64_t position) {
    return SeekToIndexTime(
        av_rescale_q(std::max(position, videoFormat.startTime), kHundredNanoseconds, stream->time_base));
}

// Reading goes on from the key frame listed at or before target (the
// stream's units), or with onto from the one listed at target: MP4's demuxer
// places a seek a little before the time asked for, so that a seek back
// from a key frame's own entry lands on the key frame before it, and one
// forward lands on it. Failing that, from the first one.
HRESULT VideoDecoder::Impl::SeekToIndexTime(int64_t target, bool onto) {
    AVFormatContext* context = format.get();
    // The demuxer lands by the index's marks: those it may land on are judged first.
    if (onto)
        keyFrames.JudgeSeek(target, true);
    keyFrames.JudgeSeek(target, false);
    if (!(onto && avformat_seek_file(context, stream->index, target, target, INT64_MAX, 0) >= 0) &&
        avformat_seek_file(context, stream->index, INT64_MIN, target, target, 0) < 0 &&
        av_seek_frame(context, stream->index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(context, stream->index, INT64_MIN, INT64_MIN, INT64_MAX, 0) < 0)
        return E_FAIL;
    if (codec)
        avcodec_flush_buffers(codec.get());
    av_packet_unref(packet.get());
    packetHeld = false;
    aheadFrame.reset();
    draining = false;
    fileEnded = false;
    packetsInFlight = 0;
    owed.Restart();
    lastTime = videoFormat.startTime;
    lastTimeKnown = false;
    slots.Restart();
    return S_OK;
}

// A container places a seek by its index of key frames, and the key frame it
// finds may be shown after position: where frames are stored out of order,
// the frames just before a key frame come after it in the file and refer to
// the frames before it (B-frames of an open group of pictures), MP4 places
// key frames by their decoding times and AVI by their chunks. Decoding from
// such a key frame never gives the frame at position, so the seek goes back
// further until the key frame it lands on is shown at or before position (or
// it lands on the first): steps of a frame interval, doubled each time, since
// the container's placing is its own (a few frames of reordering want few
// steps). So it does where the key frame lies beyond the end of a file cut
// short after its index was written.
HRESULT VideoDecoder::Impl::SeekToFrame(int64_t position) {
    const int64_t start = videoFormat.startTime;
    int64_t at = std::max(position, start);
    int64_t back = FrameInterval();
    for (;;) {
        HRESULT hr = SeekTo(at);
        std::optional<int64_t> key;
        if (SUCCEEDED(hr))
            hr = storedTimes == StoredTimes::Slots ? PeekFrameTime(key) : PeekPacketTime(key);
        // A key frame whose packet the file's end cut short is none.
        const bool held = (packetHeld && Whole(*format, *packet)) || aheadFrame;
        if (FAILED(hr) || at <= start || (held && (!key || *key <= position)))
            return hr;
        if (back <= 0)
            back = key ? *key - position : at - start;  // no frame rate: as far as the key frame lies beyond
        at = at - start > back ? at - back : start;
        back = back > std::numeric_limits<int64_t>::max() / 2 ? back : back * 2;
    }
}

// A key frame's packet, read: in MP4 it tells when the key frame is shown
// beside its decoding time, which the index lists.
void VideoDecoder::Impl::NoteKeyPacket(const AVPacket& keyPacket) {
    if (storedTimes == StoredTimes::Decoding && (keyPacket.flags & AV_PKT_FLAG_KEY) &&
        keyPacket.pts != AV_NOPTS_VALUE && keyPacket.dts != AV_NOPTS_VALUE && keyPacket.pos >= 0)
        keyFrames.Learn(keyPacket.pos, keyPacket.dts, keyPacket.pts);
}

// Reads the stream's next packet ahead, where a seek landed, and holds it
// for Decode: time its presentation time (100-ns), none without one or at
// the end (which Decode meets again); MF_E_SHUTDOWN once the interrupt is
// raised.
HRESULT VideoDecoder::Impl::PeekPacketTime(std::optional<int64_t>& time) {
    time.reset();
    while (!packetHeld) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EXIT || (read < 0 && interrupt.IsRaised()))
            return MF_E_SHUTDOWN;
        if (read < 0)
            return S_OK;
        if (packet->stream_index == stream->index)
            packetHeld = true;
        else
            av_packet_unref(packet.get());
    }
    NoteKeyPacket(*packet);
    if (packet->pts != AV_NOPTS_VALUE)
        time = av_rescale_q(packet->pts, stream->time_base, kHundredNanoseconds);
    return S_OK;
}

// Where packets do not tell when their frames are shown (AVI), the first
// frame decoded where a seek landed does: the key frame's time, held for
// Decode to give out first; none at the end.
HRESULT VideoDecoder::Impl::PeekFrameTime(std::optional<int64_t>& time) {
    time.reset();
    std::optional<int64_t> packetTime;
    HRESULT hr = PeekPacketTime(packetTime);
    if (FAILED(hr) || !packetHeld)
        return hr;
    const int64_t keyPos = packet->pos;
    const int64_t keySlot = packet->dts;
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!frame)
        return E_OUTOFMEMORY;
    int64_t frameTime = 0;
    hr = Decoded(*frame, frameTime, false);
    if (hr == MF_E_END_OF_STREAM)
        return S_OK;
    if (FAILED(hr))
        return hr;
    aheadFrame = std::move(frame);
    aheadTime = frameTime;
    time = frameTime;
    if (keyPos >= 0 && keySlot != AV_NOPTS_VALUE)
        keyFrames.Learn(keyPos, keySlot, av_rescale_q(frameTime, kHundredNanoseconds, stream->time_base));
    return S_OK;
}

}  // namespace platform::media
