// When the key frames a container's index lists are shown. The index keeps
// each key frame's time as the container stores it: its presentation time in
// most containers, but its decoding time in MP4, which is earlier by the
// frames stored out of order before it, and its chunk's slot in AVI. A key
// frame's own presentation time is known once its packet was read (or, in
// AVI, its frame decoded); until then it is taken to lie as far from its
// index time as the key frame learnt last (at first the file's first frame
// from the first key frame). A key frame whose packet lies beyond the end of
// a file cut short is none. Where a muxer's marks cannot be trusted (MPEG-4
// in AVI), they are no more than that: every packet the index lists is a
// candidate, judged by its own bytes before it is first used, so that an
// index that marks none or only the wrong ones still finds its key frames.
// Times here are in the stream's own units.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

struct AVIndexEntry;
struct AVStream;

namespace platform::media {

// A key frame of the index: when it is shown (learnt or taken as above), and
// the index time by which a seek lands on it.
struct IndexedKeyFrame {
    int64_t shown = 0;
    int64_t indexTime = 0;
};

// Whether a packet the index lists is a key frame, told by its own bytes
// where the marks cannot be trusted (null: by its mark).
using KeyFrameJudge = std::function<bool(const AVIndexEntry& entry)>;

// The index's last key frame whose packet the file holds whole: the last one
// marked (with a judge: the last packet it holds for one), unless the file
// was cut short after its index was written (fileSize -1: unknown).
const AVIndexEntry* LastKeyFrameHeld(const AVStream* stream, int64_t fileSize, const KeyFrameJudge& judge = {});

// Whether the file holds whole every packet the stream's index lists
// (fileSize -1: unknown): one that sends a packet past the file's end lies
// about where its packets are.
bool IndexHeldWhole(const AVStream* stream, int64_t fileSize);

class KeyFrameTimes {
public:
    // The index's key frames are shown at their index time plus offset
    // until one is learnt; the file holds fileSize bytes (-1: unknown).
    // With a judge, each packet is judged when a search first passes it,
    // and the stream's index marks those it holds for key frames and no
    // others.
    void Reset(AVStream* stream, int64_t offset, int64_t fileSize = -1, KeyFrameJudge judge = {});
    // Before a seek of the stream's demuxer to indexTime: the packets from
    // there back (after: on) to a key frame are judged, so that the seek
    // lands on that one.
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
    // Whether the index's i-th packet is a key frame, by the judge.
    bool JudgedKey(int i) const;

    AVStream* m_stream = nullptr;
    int64_t m_fileSize = -1;
    int64_t m_offset = 0;        // of the key frame learnt last
    int64_t m_lowestOffset = 0;  // of all learnt and taken: how far past t an index time may lie
    std::map<int64_t, int64_t> m_learnt;  // file position -> shown less index time
    KeyFrameJudge m_judge;
    // The packets judged, by file position: a key frame or not. Judging
    // reads the file and marks the stream's index: the callers' lock guards
    // both.
    mutable std::unordered_map<int64_t, bool> m_judged;
};

}  // namespace platform::media
