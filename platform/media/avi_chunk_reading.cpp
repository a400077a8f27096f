#include "platform/media/internal/avi_chunk_reading.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/media/internal/saturating.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace platform::media {
namespace {

// Chunks before a run that reach back to its last reference and the one
// before that: past a queue of the encoder's (a group's B-frames and its
// placeholder each), twice over.
constexpr size_t kChunksBefore = 24;

// A chunk's header: its id (a stream's two digits, then "dc" or "db" for
// video) and its size, 32 bits little-endian.
constexpr size_t kChunkHeaderBytes = 8;
// What is read of a chunk marked as a key frame: enough for the headers
// encoders write before a key frame's picture (the sequence's, the layer's
// and user data, a few dozen bytes) and the picture's own header.
constexpr size_t kKeyFrameHeadBytes = 1024;

// A run of empty chunks, and the index entry of the chunk after it.
struct EmptyRun {
    int64_t first = 0;
    int64_t count = 0;
    int after = 0;
};

std::vector<EmptyRun> EmptyRuns(AVStream& stream) {
    std::vector<EmptyRun> runs;
    std::optional<int64_t> previous;
    for (int i = 0; i < avformat_index_get_entries_count(&stream); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, i);
        if (!entry || entry->timestamp == AV_NOPTS_VALUE)
            continue;
        if (previous && entry->timestamp > SaturatingAdd(*previous, 1))
            runs.push_back({*previous + 1, SaturatingSubtract(entry->timestamp, *previous) - 1, i});
        previous = entry->timestamp;
    }
    return runs;
}

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

bool Interrupted(const AVFormatContext& context) {
    const AVIOInterruptCB& interrupt = context.interrupt_callback;
    return interrupt.callback && interrupt.callback(interrupt.opaque);
}

}  // namespace

AviSlots::ChunkRead ChunkOf(const AVPacket& packet) {
    AviSlots::ChunkRead chunk;
    chunk.slot = packet.dts;
    if (packet.data && packet.size > 0)
        chunk.bytes.assign(packet.data, packet.data + packet.size);
    return chunk;
}

// Runs close together are read in one pass, each chunk once.
void JudgeEmptyChunks(AVFormatContext& context, int index, AviSlots& slots) {
    AVStream& stream = *context.streams[index];
    const std::vector<EmptyRun> runs = EmptyRuns(stream);
    if (slots.Kind() != AviSlots::Stream::Mpeg4AsCoded) {
        for (const EmptyRun& run : runs)
            slots.AddEmptyChunks(run.first, run.count);
        return;
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet)
        return;
    std::deque<AviSlots::ChunkRead> recent;  // the chunks read last, in order
    std::optional<int64_t> lastRead;         // the slot of the last chunk read
    bool ended = false;
    for (const EmptyRun& run : runs) {
        const int from = run.after - 1 - static_cast<int>(std::min<size_t>(kChunksBefore, run.after - 1));
        const int64_t windowStart = avformat_index_get_entry(&stream, from)->timestamp;
        if (!lastRead || *lastRead < windowStart) {
            recent.clear();
            ended =
                avformat_seek_file(&context, index, windowStart, windowStart, windowStart, AVSEEK_FLAG_ANY) < 0;
        }
        const int64_t last = SaturatingAdd(run.first, run.count - 1);
        // The chunks of the run that hold data, which the index lists as
        // empty: what a chunk holds decides.
        std::vector<int64_t> holding;
        while (!ended && !(lastRead && *lastRead > last)) {
            if (av_read_frame(&context, packet.get()) < 0) {
                ended = true;
                break;
            }
            if (packet->stream_index == index && packet->dts != AV_NOPTS_VALUE) {
                recent.push_back(ChunkOf(*packet));
                lastRead = packet->dts;
                if (recent.size() > kChunksBefore + 2)
                    recent.pop_front();
                if (packet->dts >= run.first && packet->dts <= last && packet->size > 0)
                    holding.push_back(packet->dts);
            }
            av_packet_unref(packet.get());
        }
        if (ended && Interrupted(context))
            return;
        std::vector<AviSlots::ChunkRead> around;
        for (const AviSlots::ChunkRead& chunk : recent)
            if (chunk.slot >= windowStart)
                around.push_back(chunk);
        holding.push_back(SaturatingAdd(last, 1));
        int64_t empty = run.first;
        for (const int64_t held : holding) {
            if (held > empty)
                slots.JudgeEmptyChunks(empty, held - empty, around);
            empty = std::max(empty, SaturatingAdd(held, 1));
        }
    }
}

void PlaceChunks(AVStream& stream, const std::vector<AVIndexEntry>& placed) {
    for (const AVIndexEntry& chunk : placed) {
        const int listed = av_index_search_timestamp(&stream, chunk.timestamp, AVSEEK_FLAG_ANY);
        const AVIndexEntry* entry = listed >= 0 ? avformat_index_get_entry(&stream, listed) : nullptr;
        const int flags = entry && entry->timestamp == chunk.timestamp ? entry->flags : 0;
        // The index lists a chunk by its header.
        av_add_index_entry(&stream, chunk.pos - static_cast<int64_t>(kChunkHeaderBytes), chunk.timestamp, chunk.size,
                           0, flags);
    }
}

ChunkStarts::~ChunkStarts() { Close(); }

bool ChunkStarts::Open(const AVFormatContext& context) {
    Close();
    if (!context.url)
        return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", context.protocol_whitelist, 0);
    const int opened = avio_open2(&m_file, context.url, AVIO_FLAG_READ, &context.interrupt_callback, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;
    // Each chunk's start alone is read: a buffer's worth would read most of
    // each key frame.
    m_file->direct = 1;
    return true;
}

void ChunkStarts::Close() { avio_closep(&m_file); }

bool ChunkStarts::StartsWithIntraPicture(int64_t pos, const AviSlots& slots) {
    m_head.resize(kChunkHeaderBytes + kKeyFrameHeadBytes);
    if (!m_file || pos < 0 || avio_seek(m_file, pos, SEEK_SET) < 0)
        return false;
    const int read = avio_read(m_file, m_head.data(), static_cast<int>(m_head.size()));
    if (read < static_cast<int>(kChunkHeaderBytes) || m_head[2] != 'd' || (m_head[3] != 'c' && m_head[3] != 'b'))
        return false;
    // The chunk's own size, or as much of it as was read.
    const size_t data = static_cast<size_t>(read) - kChunkHeaderBytes;
    const size_t size = std::min<size_t>(AV_RL32(m_head.data() + 4), data);
    return slots.StartsWithKeyFrame(m_head.data() + kChunkHeaderBytes, size);
}

}  // namespace platform::media
