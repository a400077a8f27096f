// When the key frames a container's index lists are shown. The index keeps
// each key frame's time as the container stores it: its presentation time in
// most containers, but its decoding time in MP4, which is earlier by the
// frames stored out of order before it, and its chunk's slot in AVI. A key
// frame's own presentation time is known once its packet was read (or, in
// AVI, its frame decoded); until then it is taken to lie as far from its
// index time as the key frame learnt last (at first the file's first frame
// from the first key frame). A key frame whose packet lies beyond the end of
// a file cut short is none. Where a muxer's marks cannot be trusted (MPEG-4
// in AVI), each key frame is judged by its packet's own bytes before it is
// first used. Times here are in the stream's own units.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

struct AVIndexEntry;
struct AVStream;

namespace platform::media {

// A key frame of the index: when it is shown (learnt or taken as above), and
// the index time by which a seek lands on it.
struct IndexedKeyFrame {
    int64_t shown = 0;
    int64_t indexTime = 0;
};

// Whether a key frame the index marks is one, told by its packet's own
// bytes where the marks cannot be trusted (null: by its mark).
using KeyFrameJudge = std::function<bool(const AVIndexEntry& entry)>;

// The index's last key frame whose packet the file holds whole (and the
// judge holds for one): the last one listed, unless the file was cut short
// after its index was written (fileSize -1: unknown).
const AVIndexEntry* LastKeyFrameHeld(const AVStream* stream, int64_t fileSize, const KeyFrameJudge& judge = {});

class KeyFrameTimes {
public:
    // The index's key frames are shown at their index time plus offset
    // until one is learnt; the file holds fileSize bytes (-1: unknown).
    // Each key frame is judged before it is first given out (or sought):
    // one the judge does not hold for one loses its mark in the stream's
    // index.
    void Reset(AVStream* stream, int64_t offset, int64_t fileSize = -1, KeyFrameJudge judge = {});
    // Before a seek of the stream's demuxer to indexTime: the key frame it
    // lands on, at or before indexTime (after: at or after it), is judged
    // first, and those not held for one before it lose their marks.
    void JudgeSeek(int64_t indexTime, bool after) const;
    // The key frame at file position pos, listed at indexTime, is shown at shown.
    void Learn(int64_t pos, int64_t indexTime, int64_t shown);

    // The last key frame shown at or before t; none when the index lists none there.
    std::optional<IndexedKeyFrame> AtOrBefore(int64_t t) const;
    // The first key frame shown after t.
    std::optional<IndexedKeyFrame> After(int64_t t) const;

private:
    int64_t OffsetAt(int64_t pos) const;
    // The key frame listed at or before time (flags AVSEEK_FLAG_BACKWARD),
    // or at or after it (0), judged; null when the index lists none there.
    const AVIndexEntry* KeyEntry(int64_t time, int flags) const;

    AVStream* m_stream = nullptr;
    int64_t m_fileSize = -1;
    int64_t m_offset = 0;        // of the key frame learnt last
    int64_t m_lowestOffset = 0;  // of all learnt and taken: how far past t an index time may lie
    std::map<int64_t, int64_t> m_learnt;  // file position -> shown less index time
    KeyFrameJudge m_judge;
    // The file positions of the key frames judged to be ones. Judging reads
    // the file, and unmarks in the stream's index: the callers' lock
    // guards both.
    mutable std::set<int64_t> m_judged;
};

}  // namespace platform::media
