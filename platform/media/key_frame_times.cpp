#include "platform/media/internal/key_frame_times.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/media/internal/saturating.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::media {
namespace {

// Key frames passed over looking for one shown at or before a time: the
// offsets differ by a few frames, so that one or two lie between.
constexpr int kMostSteps = 16;

// Whether a file of fileSize bytes (-1: unknown) holds the packet at pos
// (-1: unknown), size bytes long, whole.
bool HeldWhole(int64_t pos, int64_t size, int64_t fileSize) {
    return fileSize < 0 || pos < 0 || pos + size <= fileSize;
}

}  // namespace

const AVIndexEntry* LastKeyFrameHeld(const AVStream* stream, int64_t fileSize, const KeyFrameJudge& judge) {
    for (int i = avformat_index_get_entries_count(stream) - 1; i >= 0; --i) {
        const AVIndexEntry* entry = avformat_index_get_entry(const_cast<AVStream*>(stream), i);
        // Judged, every chunk is a candidate: its mark tells nothing.
        if (entry && (judge || (entry->flags & AVINDEX_KEYFRAME)) && entry->timestamp != AV_NOPTS_VALUE &&
            entry->pos >= 0 && HeldWhole(entry->pos, entry->size, fileSize) && (!judge || judge(*entry)))
            return entry;
    }
    return nullptr;
}

bool IndexHeldWhole(const AVStream* stream, int64_t fileSize) {
    for (int i = 0; i < avformat_index_get_entries_count(stream); ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(const_cast<AVStream*>(stream), i);
        if (entry && !HeldWhole(entry->pos, entry->size, fileSize))
            return false;
    }
    return true;
}

void KeyFrameTimes::Reset(AVStream* stream, int64_t offset, int64_t fileSize, KeyFrameJudge judge) {
    m_stream = stream;
    m_fileSize = fileSize;
    m_offset = offset;
    m_lowestOffset = std::min<int64_t>(0, offset);
    m_learnt.clear();
    m_judge = std::move(judge);
    m_judged.clear();
}

void KeyFrameTimes::JudgeSeek(int64_t indexTime, bool after) const {
    if (m_stream)
        KeyEntry(indexTime, after ? 0 : AVSEEK_FLAG_BACKWARD);
}

const AVIndexEntry* KeyFrameTimes::KeyEntry(int64_t time, int flags) const {
    if (!m_judge) {
        const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(m_stream, time, flags);
        if (!entry || !(entry->flags & AVINDEX_KEYFRAME) || entry->timestamp == AV_NOPTS_VALUE)
            return nullptr;
        return entry;
    }
    // Every entry from time on, the way flags looks, until a key frame.
    const int step = (flags & AVSEEK_FLAG_BACKWARD) ? -1 : 1;
    const int count = avformat_index_get_entries_count(m_stream);
    for (int i = av_index_search_timestamp(m_stream, time, flags | AVSEEK_FLAG_ANY); i >= 0 && i < count;
         i += step) {
        if (JudgedKey(i))
            return avformat_index_get_entry(m_stream, i);
    }
    return nullptr;
}

bool KeyFrameTimes::JudgedKey(int i) const {
    const AVIndexEntry* entry = avformat_index_get_entry(m_stream, i);
    if (!entry || entry->timestamp == AV_NOPTS_VALUE)
        return false;
    const auto judged = m_judged.find(entry->pos);
    if (judged != m_judged.end())
        return judged->second;
    const bool key = m_judge(*entry);
    m_judged.emplace(entry->pos, key);
    // The stream's index says so too, so that the demuxer's seeks land
    // where the judgement does. (The entry is changed in place.)
    if (key != ((entry->flags & AVINDEX_KEYFRAME) != 0))
        av_add_index_entry(m_stream, entry->pos, entry->timestamp, entry->size, entry->min_distance,
                           key ? AVINDEX_KEYFRAME : 0);
    return key;
}

void KeyFrameTimes::Learn(int64_t pos, int64_t indexTime, int64_t shown) {
    const int64_t offset = SaturatingSubtract(shown, indexTime);
    m_learnt[pos] = offset;
    m_offset = offset;
    m_lowestOffset = std::min(m_lowestOffset, offset);
}

int64_t KeyFrameTimes::OffsetAt(int64_t pos) const {
    const auto learnt = m_learnt.find(pos);
    return learnt != m_learnt.end() ? learnt->second : m_offset;
}

std::optional<IndexedKeyFrame> KeyFrameTimes::AtOrBefore(int64_t t) const {
    if (!m_stream)
        return std::nullopt;
    // A key frame shown before its index time (a negative offset) is listed
    // up to that far after t.
    int64_t probe = SaturatingSubtract(t, m_lowestOffset);
    for (int step = 0; step < kMostSteps; ++step) {
        const AVIndexEntry* entry = KeyEntry(probe, AVSEEK_FLAG_BACKWARD);
        if (!entry)
            return std::nullopt;
        const int64_t shown = SaturatingAdd(entry->timestamp, OffsetAt(entry->pos));
        if (shown <= t && HeldWhole(entry->pos, entry->size, m_fileSize))
            return IndexedKeyFrame{shown, entry->timestamp};
        if (entry->timestamp == std::numeric_limits<int64_t>::min())
            return std::nullopt;
        probe = entry->timestamp - 1;
    }
    return std::nullopt;
}

std::optional<IndexedKeyFrame> KeyFrameTimes::After(int64_t t) const {
    if (!m_stream)
        return std::nullopt;
    const std::optional<IndexedKeyFrame> before = AtOrBefore(t);
    int64_t probe = before ? before->indexTime + 1 : std::numeric_limits<int64_t>::min();
    for (int step = 0; step < kMostSteps; ++step) {
        const AVIndexEntry* entry = KeyEntry(probe, 0);
        if (!entry || !HeldWhole(entry->pos, entry->size, m_fileSize))
            return std::nullopt;
        const int64_t shown = SaturatingAdd(entry->timestamp, OffsetAt(entry->pos));
        if (shown > t)
            return IndexedKeyFrame{shown, entry->timestamp};
        if (entry->timestamp == std::numeric_limits<int64_t>::max())
            return std::nullopt;
        probe = entry->timestamp + 1;
    }
    return std::nullopt;
}

}  // namespace platform::media
