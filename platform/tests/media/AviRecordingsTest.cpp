// The frames of AVI recordings whose MPEG-4 B-frames libxvid packed, read
// as the Video box reads them, whatever the recording went through: frames
// the camera never recorded, recordings joined end to end, a recording cut
// short before its index was written or inside its last frame, a small
// picture, a copy whose B-frames were unpacked; copies and joins made as
// FFmpeg's tool makes them with the streams copied, whose index marks
// placeholders and B-frames as key frames; and forged files whose headers
// or index say otherwise than their chunks hold. Each picture shows its
// frame number, so that a frame shown at another frame's time, or a picture
// decoded from the wrong frames, reads as what it is. What FFmpeg's own
// decode of the file gives out is the measure: each frame it gives out
// shows at its own time, and a time where it gives none out shows the frame
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AviFiles.h"
#include "MediaFiles.h"
#include "TimelineFrames.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/testing/avi_index_marks.h"
#include "platform/media/testing/video_copies.h"

namespace platform_avi_recordings_test {

namespace {

using namespace media_test;
using platform::media::FrameTimeline;
using platform::media::testing::CopyVideo;
using platform::media::testing::DecodeTestFrameNumbers;
using platform::media::testing::JoinVideos;
using platform::media::testing::MarkAviKeyFrames;

constexpr int kRate = 25;  // frames a second: each frame's time exact in 100-ns units
constexpr LONGLONG kFrame = kSecond / kRate;

// The frame a time names where the decode gives out the frames given: its
// own, else the last one before it (the first before any).
int FrameAt(const std::vector<int>& given, int frame) {
    const auto after = std::upper_bound(given.begin(), given.end(), frame);
    return after == given.begin() ? given.front() : *(after - 1);
}

// The positions where a frame other than the one expected showed, or at
// another time than its own.
class Mismatches {
public:
    void Check(int position, int expected, LONGLONG time, int shown) {
        if (shown == expected && time == expected * kFrame)
            return;
        if (m_count++ < 8)
            m_text += " at " + std::to_string(position) + ": " + std::to_string(shown) + " at time of " +
                      std::to_string(static_cast<double>(time) / kFrame) + ";";
    }
    // The first few, and how many in all; empty when none.
    std::string Report() const { return m_count == 0 ? "" : std::to_string(m_count) + " wrong" + m_text; }

private:
    int m_count = 0;
    std::string m_text;
};

enum class Cut { None, AtTheIndex, InsideTheLastBFrame };
// A copy made afterwards as FFmpeg's tool makes one with the streams
// copied: as they are, or with the packed B-frames unpacked.
enum class Copy { None, AsTheToolCopies, UnpackedByTheTool };
// How the parts of a recording are joined: encoded one after the other into
// one file, or each into a file of its own (its clock from zero, its frames
// numbered on from the part before) and joined as FFmpeg's tool joins them.
enum class Join { InOneFile, ByTheTool };

struct Recording {
    const char* name;
    int frames = 300;
    int bFrames = 2;
    std::function<bool(int)> neverRecorded;
    int parts = 1;
    Join join = Join::InOneFile;
    Cut cut = Cut::None;
    Copy copy = Copy::None;
    std::function<char(int)> pictureType;
    // Else closed: with open groups and B-frames two in a row, FFmpeg's own
    // decode breaks some B-frames before a key frame.
    bool openGroups = false;
    bool unpacked = false;
    int width = 416;
    int height = 312;
    int keyFrameInterval = 25;
    int sceneFrames = 0;  // libxvid makes a key frame where the scene cuts
    const char* encoder = "libxvid";
    std::function<void(int frame, std::vector<uint8_t>& bytes)> rewriteFrame;
};

// Held back anew: three B-frames in a row where two were the most so far
// (libxvid then writes an empty chunk for a frame it holds with nothing
// to write), and frames never recorded at 100 to 102 and 200.
char ThreeBFramesAt60(int frame) { return frame >= 60 && frame <= 62 ? 'B' : frame == 63 ? 'P' : 0; }
bool LostAt100And200(int frame) { return (frame >= 100 && frame <= 102) || frame == 200; }

// Positions walked: backward one frame at a time, each a seek; forward one
// frame at a time, decoding on; scattered, near and far both ways; and each
// frame after a jump from one half the video away.
std::vector<int> Walk(int frames) {
    constexpr int kScattered = 100;
    std::vector<int> walk;
    for (int frame = frames - 1; frame >= 0; --frame)
        walk.push_back(frame);
    for (int frame = 0; frame < frames; ++frame)
        walk.push_back(frame);
    for (int i = 0; i < kScattered; ++i)
        walk.push_back(i * 97 % frames);
    for (int frame = 0; frame < frames; ++frame) {
        walk.push_back((frame + frames / 2) % frames);
        walk.push_back(frame);
    }
    return walk;
}

TestVideoOptions OptionsOf(const Recording& r) {
    TestVideoOptions options;
    options.encoder = r.encoder;
    options.container = "avi";
    options.numbered = true;
    options.width = r.width;
    options.height = r.height;
    options.frames = r.frames;
    options.framesPerSecond = kRate;
    options.firstFrameTenths = 0;
    options.bFrames = r.bFrames;
    options.keyFrameInterval = r.keyFrameInterval;
    options.sceneFrames = r.sceneFrames;
    options.closedGroups = !r.openGroups;
    options.neverRecorded = r.neverRecorded;
    options.parts = r.parts;
    options.pictureType = r.pictureType;
    options.unpackBFrames = r.unpacked;
    options.rewriteFrame = r.rewriteFrame;
    return options;
}

// Writes the recording's file at path, with what it went through.
void Make(const MediaFolder& folder, const Recording& r, std::string& path) {
    path = folder.Path(r.name);
    TestVideoOptions options = OptionsOf(r);
    const std::string written = r.copy != Copy::None ? std::string("original-") + r.name : r.name;
    std::string error;
    if (r.join == Join::ByTheTool) {
        std::vector<std::string> parts;
        options.parts = 1;
        options.frames = r.frames / r.parts;
        for (int part = 0; part < r.parts; ++part) {
            options.firstNumber = part * options.frames;
            parts.push_back(folder.Path(folder.Video(written + ".part" + std::to_string(part), options)));
        }
        ASSERT_TRUE(JoinVideos(parts, folder.Path(written), &error)) << error;
    } else {
        folder.Video(written, options);
    }
    if (r.copy != Copy::None)
        ASSERT_TRUE(CopyVideo(folder.Path(written), path, r.copy == Copy::UnpackedByTheTool, &error)) << error;
    if (r.cut == Cut::AtTheIndex)
        ASSERT_NO_FATAL_FAILURE(CutAtTheIndex(path));
    if (r.cut == Cut::InsideTheLastBFrame)
        ASSERT_NO_FATAL_FAILURE(CutInsideTheLastBFrame(path));
}

// Played from the start and walked, each frame FFmpeg gives out at its own
// time; the end where the last frame ends.
void CheckEveryFrame(const std::string& path, int frames) {
    // FFmpeg's own decode: whole pictures, each of its own frame, in order.
    const std::vector<int> given = DecodeTestFrameNumbers(path);
    ASSERT_GT(given.size(), static_cast<size_t>(frames / 2));
    ASSERT_EQ(std::count(given.begin(), given.end(), -1), 0) << "FFmpeg decodes every picture whole";
    ASSERT_EQ(std::adjacent_find(given.begin(), given.end(), std::greater_equal<int>()), given.end());

    FrameTimeline timeline;
    ASSERT_EQ(timeline.Open(platform::NativeToWide(path)), S_OK);
    EXPECT_EQ(timeline.EndTime(), (given.back() + 1) * kFrame) << "the end of the last frame";
    // Played from the start: FFmpeg's frames, each at its own time.
    std::vector<int> played;
    Mismatches playing;
    while (SUCCEEDED(timeline.DecodeAhead()) && timeline.AheadTime()) {
        const LONGLONG time = *timeline.AheadTime();
        ASSERT_EQ(timeline.PresentAhead(), S_OK);
        played.push_back(ShownNumber(timeline));
        playing.Check(played.back(), played.back(), time, played.back());
    }
    EXPECT_EQ(played, given);
    EXPECT_EQ(playing.Report(), "") << "played";
    Mismatches walking;
    for (const int frame : Walk(frames)) {
        ASSERT_EQ(timeline.SeekTo(frame * kFrame), S_OK) << frame;
        walking.Check(frame, FrameAt(given, frame), timeline.Current().time, ShownNumber(timeline));
    }
    EXPECT_EQ(walking.Report(), "") << "walked";

    // Playback that falls behind jumps on to the next key frame the index
    // lists: each whole, at its own time.
    FrameTimeline jumping;
    ASSERT_EQ(jumping.Open(platform::NativeToWide(path)), S_OK);
    ASSERT_EQ(jumping.ShowFirstFrame(), S_OK);
    Mismatches jumped;
    int jumps = 0;
    for (auto key = jumping.NextKeyFrame(); key; key = jumping.NextKeyFrame(), ++jumps) {
        ASSERT_EQ(jumping.JumpAhead(*key), S_OK);
        if (!jumping.AheadTime())
            break;
        const LONGLONG time = *jumping.AheadTime();
        ASSERT_EQ(jumping.PresentAhead(), S_OK);
        const int frame = static_cast<int>(time / kFrame);
        jumped.Check(frame, FrameAt(given, frame), time, ShownNumber(jumping));
    }
    EXPECT_GT(jumps, 0);
    EXPECT_EQ(jumped.Report(), "") << "jumped on to key frames";
}

TEST(AviRecordings, EachFrameShowsAtItsOwnTimeWhateverTheRecordingWentThrough) {
    MediaFolder folder;
    const Recording recordings[] = {
        {.name = "lost.avi", .bFrames = 3, .neverRecorded = LostAt100And200, .pictureType = ThreeBFramesAt60},
        {.name = "lost-unpacked.avi",
         .bFrames = 3,
         .neverRecorded = LostAt100And200,
         .pictureType = ThreeBFramesAt60,
         .unpacked = true},
        {.name = "paused.avi", .neverRecorded = [](int frame) { return frame >= 100 && frame < 140; }},
        {.name = "joined.avi", .parts = 10},
        // Each key frame packed with the B-frame before it and a placeholder
        // after, which a scan of the chunks takes for a key frame too.
        {.name = "cut-at-index.avi",
         .bFrames = 1,
         .cut = Cut::AtTheIndex,
         .pictureType = [](int frame) { return frame % 25 == 24 ? 'B' : frame % 25 == 23 ? 'P' : '\0'; },
         .openGroups = true},
        // Its last chunk a B-frame alone: the decoder decodes the B-frame it
        // kept from the chunk before in its place, whole.
        {.name = "cut-in-b.avi", .bFrames = 3, .cut = Cut::InsideTheLastBFrame},
        // Its last chunks: a key frame with the B-frame before it, the
        // placeholder after, and a P-frame with the B-frame before it, which
        // the decoder keeps and never gives out.
        {.name = "small.avi",
         .bFrames = 1,
         .pictureType =
             [](int frame) {
                 return frame == 297 ? 'I' : frame == 296 || frame == 298 ? 'B' : frame > 294 ? 'P' : '\0';
             },
         .openGroups = true,
         .width = 64,
         .height = 48},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        std::string path;
        ASSERT_NO_FATAL_FAILURE(Make(folder, r, path));
        CheckEveryFrame(path, r.frames);
    }
}

// Whether the index marks as a key frame a chunk whose picture is none:
// a placeholder (a few bytes), or one that starts with a B-frame.
bool MarksPlaceholderAsKeyFrame(const std::string& path) {
    constexpr size_t kMostPlaceholderBytes = 19;
    const std::vector<AviChunk> chunks = AviVideoChunks(ReadBytes(path));
    return std::any_of(chunks.begin(), chunks.end(), [](const AviChunk& chunk) {
        return chunk.key && chunk.size > 0 && chunk.size <= kMostPlaceholderBytes;
    });
}
bool MarksBFrameAsKeyFrame(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    const std::vector<AviChunk> chunks = AviVideoChunks(bytes);
    return std::any_of(chunks.begin(), chunks.end(),
                       [&](const AviChunk& chunk) { return chunk.key && FirstPictureType(bytes, chunk) == 'B'; });
}

// A scene that cuts every 7 frames (libxvid makes a key frame there, packed
// with the B-frame before it where its group is open) and a key frame at
// least every 50, as a camera's recording has them.
constexpr int kSceneFrames = 7;
constexpr int kKeyFrameInterval = 50;
bool NeverRecordedAt24(int frame) { return frame == 24; }

TEST(AviRecordings, EachFrameShowsAtItsOwnTimeAfterTheRecordingWasCopiedOrJoined) {
    MediaFolder folder;
    const auto scenes = [](Recording r) {
        r.sceneFrames = kSceneFrames;
        r.keyFrameInterval = kKeyFrameInterval;
        r.openGroups = true;
        return r;
    };
    const struct {
        Recording recording;
        std::function<bool(const std::string& path)> shape;
        const char* what;
    } cases[] = {
        {scenes({.name = "copied.avi", .copy = Copy::AsTheToolCopies}), MarksPlaceholderAsKeyFrame,
         "its index marks the placeholder after a packed key frame as a key frame"},
        {scenes({.name = "copied-unpacked.avi", .copy = Copy::UnpackedByTheTool}), MarksBFrameAsKeyFrame,
         "its index marks the B-frame moved into such a placeholder's chunk as a key frame"},
        {scenes({.name = "two-joined.avi", .frames = 60, .parts = 2, .join = Join::ByTheTool}),
         MarksPlaceholderAsKeyFrame, "its index marks a placeholder as a key frame"},
        // With two B-frames in a row, FFmpeg's own decode of these parts
        // breaks the first B-frame after some key frames.
        {scenes({.name = "ten-joined.avi", .bFrames = 1, .parts = 10, .join = Join::ByTheTool}),
         MarksPlaceholderAsKeyFrame, "its index marks a placeholder as a key frame"},
        // Two B-frames in a row in ten recordings joined: a part ends with a
        // reference whose B-frames its encoder held and never wrote (FFmpeg
        // gives out none of them), so that its time stamps, not the B-frames
        // the stream has after it, tell its group.
        {{.name = "ten-joined-two-b.avi", .parts = 10, .join = Join::ByTheTool, .keyFrameInterval = 50,
          .sceneFrames = 9},
         [](const std::string& path) {
             constexpr int kPartFrames = 30;
             const std::vector<int> given = DecodeTestFrameNumbers(path);
             for (size_t i = 1; i < given.size(); ++i)
                 if (given[i] % kPartFrames == kPartFrames - 1 && given[i] - given[i - 1] == 3)
                     return true;
             return false;
         },
         "FFmpeg gives a part's last frame right after the third before it"},
        // libxvid's own empty chunk at 23 (a frame it held with nothing to
        // write), frame 24 never recorded beside it.
        {scenes({.name = "lost-beside-held.avi", .frames = 60, .neverRecorded = NeverRecordedAt24}),
         [](const std::string& path) {
             const std::vector<AviChunk> chunks = AviVideoChunks(ReadBytes(path));
             return chunks.size() > 25 && chunks[22].size > 0 && chunks[23].size == 0 && chunks[24].size == 0 &&
                    chunks[25].size > 0;
         },
         "two empty chunks at 23 and 24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording.name);
        std::string path;
        ASSERT_NO_FATAL_FAILURE(Make(folder, c.recording, path));
        ASSERT_TRUE(c.shape(path)) << c.what;
        CheckEveryFrame(path, c.recording.frames);
    }
}

// Where a chunk's first picture starts; a forged chunk has one.
size_t FirstPictureStart(const std::vector<uint8_t>& bytes) {
    const size_t picture = std::string(bytes.begin(), bytes.end()).find(kPictureStart);
    if (picture == std::string::npos || picture + kPictureStart.size() >= bytes.size()) {
        ADD_FAILURE() << "no picture to forge in a chunk of " << bytes.size() << " bytes";
        return std::string::npos;
    }
    return picture;
}

// Forged headers: the bytes of a chunk with a user data string inserted
// before its first picture.
void InsertUserData(std::vector<uint8_t>& bytes, const std::string& text) {
    const size_t picture = FirstPictureStart(bytes);
    if (picture == std::string::npos)
        return;
    const std::string userData = std::string("\0\0\1\xB2", 4) + text;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(picture), userData.begin(), userData.end());
}

// Puts extraBytes * 8 more seconds into the time stamp of a chunk's first
// picture: a run of ones in its modulo_time_base, after its two bits of
// coding type. The rest of the picture moves on by whole bytes.
void LengthenTheSeconds(std::vector<uint8_t>& bytes, int extraBytes) {
    const size_t picture = FirstPictureStart(bytes);
    if (picture == std::string::npos)
        return;
    const size_t header = picture + kPictureStart.size();
    const uint8_t first = bytes[header];
    // The coding type and six ones; whole bytes of ones; two more ones and
    // the first byte's own six bits after its coding type.
    std::vector<uint8_t> inserted(static_cast<size_t>(extraBytes), 0xFF);
    inserted.front() = static_cast<uint8_t>((first & 0xC0) | 0x3F);
    bytes[header] = static_cast<uint8_t>(0xC0 | (first & 0x3F));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(header), inserted.begin(), inserted.end());
}

TEST(AviRecordings, WhatTheChunksHoldDecidesWhereTheirHeadersOrTheIndexSayOtherwise) {
    MediaFolder folder;
    // Rows whose shape needs no more than a few scenes, at a small size.
    constexpr int kSmallFrames = 120;
    constexpr int kSmallWidth = 176;
    constexpr int kSmallHeight = 144;
    constexpr int kListedAsEmpty = 101;  // a P-frame packed with a B-frame, its placeholder after
    constexpr int kLengthened = 150;     // three packets, a P-frame and placeholders among them
    const struct {
        Recording recording;
        std::function<void(const std::string& path)> forge;
    } cases[] = {
        // FFmpeg's encoder writes its B-frames each in a chunk of its own,
        // after their references; user data as DivX writes it claims them
        // packed.
        {{.name = "claims-packed.avi",
          .encoder = "mpeg4",
          .rewriteFrame =
              [](int frame, std::vector<uint8_t>& bytes) {
                  if (frame == 0)
                      InsertUserData(bytes, "DivX503b1393p");
              }},
         {}},
        // The index lists three chunks as empty, which hold pictures.
        {{.name = "listed-empty.avi", .openGroups = true, .keyFrameInterval = kKeyFrameInterval,
          .sceneFrames = kSceneFrames},
         [](const std::string& path) { ListAsEmpty(path, kListedAsEmpty - 1, 3); }},
        // The index marks every chunk as a key frame: P- and B-frames,
        // placeholders and empty chunks.
        {{.name = "all-marked.avi", .openGroups = true, .keyFrameInterval = kKeyFrameInterval,
          .sceneFrames = kSceneFrames},
         MarkEveryChunkAsKeyFrame},
        // A copy whose index marks every chunk but the intra ones as a key
        // frame: P- and B-frames, placeholders and empty chunks.
        {{.name = "marks-all-but-intra.avi", .frames = kSmallFrames, .copy = Copy::AsTheToolCopies,
          .openGroups = true, .width = kSmallWidth, .height = kSmallHeight,
          .keyFrameInterval = kKeyFrameInterval, .sceneFrames = kSceneFrames},
         [](const std::string& path) { ASSERT_TRUE(MarkAviKeyFrames(path, [](char type) { return type != 'I'; })); }},
        // A copy whose index marks nothing as a key frame.
        {{.name = "marks-nothing.avi", .frames = kSmallFrames, .copy = Copy::AsTheToolCopies,
          .openGroups = true, .width = kSmallWidth, .height = kSmallHeight,
          .keyFrameInterval = kKeyFrameInterval, .sceneFrames = kSceneFrames},
         [](const std::string& path) { ASSERT_TRUE(MarkAviKeyFrames(path, [](char) { return false; })); }},
        // A copy whose index sends its intra chunks but the first past the
        // file's end: the index tells nothing of where they lie.
        {{.name = "intra-past-end.avi", .frames = kSmallFrames, .copy = Copy::AsTheToolCopies,
          .openGroups = true, .width = kSmallWidth, .height = kSmallHeight,
          .keyFrameInterval = kKeyFrameInterval, .sceneFrames = kSceneFrames},
         [](const std::string& path) { PointPastTheEnd(path, [](char type) { return type == 'I'; }); }},
        // A run of 256 seconds in the time stamps of three chunks' pictures.
        {{.name = "long-seconds.avi",
          .openGroups = true,
          .keyFrameInterval = kKeyFrameInterval,
          .sceneFrames = kSceneFrames,
          .rewriteFrame =
              [](int frame, std::vector<uint8_t>& bytes) {
                  if (frame >= kLengthened && frame < kLengthened + 3)
                      LengthenTheSeconds(bytes, 32);
              }},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording.name);
        std::string path;
        ASSERT_NO_FATAL_FAILURE(Make(folder, c.recording, path));
        if (c.forge)
            ASSERT_NO_FATAL_FAILURE(c.forge(path));
        CheckEveryFrame(path, c.recording.frames);
    }
}

}  // namespace

}  // namespace platform_avi_recordings_test
