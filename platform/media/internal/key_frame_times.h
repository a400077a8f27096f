// When the key frames a container's index lists are shown. The index keeps
// each key frame's time as the container stores it: its presentation time in
// most containers, but its decoding time in MP4, which is earlier by the
// frames stored out of order before it, and its chunk's slot in AVI. A key
// frame's own presentation time is known once its packet was read (or, in
// AVI, its frame decoded); until then it is taken to lie as far from its
// index time as the key frame learnt last (at first the file's first frame
// from the first key frame). A key frame whose packet lies beyond the end of
// a file cut short is none. Times here are in the stream's own units.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

struct AVIndexEntry;
struct AVStream;

namespace platform::media {

// A key frame of the index: when it is shown (learnt or taken as above), and
// the index time by which a seek lands on it.
struct IndexedKeyFrame {
    int64_t shown = 0;
    int64_t indexTime = 0;
};

// The index's last key frame whose packet the file holds whole: the last
// one listed, unless the file was cut short after its index was written
// (fileSize -1: unknown).
const AVIndexEntry* LastKeyFrameHeld(const AVStream* stream, int64_t fileSize);

class KeyFrameTimes {
public:
    // The index's key frames are shown at their index time plus offset
    // until one is learnt; the file holds fileSize bytes (-1: unknown).
    void Reset(const AVStream* stream, int64_t offset, int64_t fileSize = -1);
    // The key frame at file position pos, listed at indexTime, is shown at shown.
    void Learn(int64_t pos, int64_t indexTime, int64_t shown);

    // The last key frame shown at or before t; none when the index lists none there.
    std::optional<IndexedKeyFrame> AtOrBefore(int64_t t) const;
    // The first key frame shown after t.
    std::optional<IndexedKeyFrame> After(int64_t t) const;

private:
    int64_t OffsetAt(int64_t pos) const;

    const AVStream* m_stream = nullptr;
    int64_t m_fileSize = -1;
    int64_t m_offset = 0;        // of the key frame learnt last
    int64_t m_lowestOffset = 0;  // of all learnt and taken: how far past t an index time may lie
    std::map<int64_t, int64_t> m_learnt;  // file position -> shown less index time
};

}  // namespace platform::media
