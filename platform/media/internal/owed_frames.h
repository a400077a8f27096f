// OwedFrames keeps, for a decode that started at a key frame, the frames its
// packets should have given and did not, so that at the end of the file they
// can be decoded once more from an earlier key frame. FFmpeg's H.264 decoder
// (Debian's 5.1), started on a key frame that is no IDR picture (an open
// group's), counts the frames it decoded before it first gave one out as not
// recovered: later frames push them out whole, but as it drains at the end
// of the stream it drops them, and the first one dropped ends its drain. A
// jump onto a key frame among a file's last frames (a cut's end) so lost the
// frames after it, and the key frame itself where the group's leading
// B-frames followed it. The frames shown before the key frame a decode
// started at refer to frames before it: they go, and nothing owes them.
// Frames sent after the decoder first gave one out are whole and owe
// nothing, and a frame owed before the last one given could not be given
// once more: a long decode that lost a frame is not decoded again. From an
// earlier key frame the decoder gives the frames whole, and only those
// still owed are given out then, each after the last one given. Stamps are
// the packets' presentation times in the stream's units.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace platform::media {

class OwedFrames {
public:
    // A seek: decoding starts anew from the next packet sent, nothing owed.
    void Restart();
    // A packet of that presentation stamp (none: not known) went to the decoder.
    void Sent(std::optional<int64_t> stamp);
    // A frame of that stamp came out of the decoder: whether it is given out
    // (decoding once more, only an owed one is).
    bool Take(std::optional<int64_t> stamp);
    // At the end of the file: the stamp of the packet this decode started
    // at (its key frame), when frames are owed that a decode from an earlier
    // key frame may give; none when nothing is owed, or decoding once more
    // gave none of them.
    std::optional<int64_t> DecodeAgainBefore() const;
    // Decoding goes on once more from an earlier key frame (after a seek's
    // Restart, with what was owed before it).
    void DecodeAgain(const OwedFrames& before);

private:
    std::set<int64_t> m_owed;
    std::optional<int64_t> m_start;      // the first packet's stamp since the decode started
    std::optional<int64_t> m_lastGiven;  // the stamp of the frame given out last
    bool m_again = false;                // decoding once more: only owed frames are given out
    bool m_gaveAgain = false;            // decoding once more gave an owed frame
};

}  // namespace platform::media
