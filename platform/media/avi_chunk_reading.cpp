#include "platform/media/internal/avi_chunk_reading.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "platform/media/internal/saturating.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::media {
namespace {

// Chunks before a run that reach back to its last reference and the one
// before that: past a queue of the encoder's (a group's B-frames and its
// placeholder each), twice over.
constexpr size_t kChunksBefore = 24;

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
            }
            av_packet_unref(packet.get());
        }
        if (ended && context.interrupt_callback.callback &&
            context.interrupt_callback.callback(context.interrupt_callback.opaque))
            return;
        std::vector<AviSlots::ChunkRead> around;
        for (const AviSlots::ChunkRead& chunk : recent)
            if (chunk.slot >= windowStart)
                around.push_back(chunk);
        slots.JudgeEmptyChunks(run.first, run.count, around);
    }
}

}  // namespace platform::media
