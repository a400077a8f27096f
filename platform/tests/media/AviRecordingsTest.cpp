// The frames of AVI recordings whose MPEG-4 B-frames libxvid packed, read
// as the Video box reads them, whatever the recording went through: frames
// the camera never recorded, recordings joined end to end, a recording cut
// short before its index was written or inside its last frame, a small
// picture, and a copy whose B-frames were unpacked. Each picture shows its
// frame number, so that a frame shown at another frame's time, or a picture
// decoded from the wrong frames, reads as what it is. What FFmpeg's own
// decode of the file gives out is the measure: each frame it gives out
// shows at its own time, and a time where it gives none out shows the frame
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AviFiles.h"
#include "MediaFiles.h"
#include "platform/media/internal/frame_timeline.h"

namespace platform_avi_recordings_test {

namespace {

using namespace media_test;
using platform::media::FrameTimeline;
using platform::media::testing::DecodeTestFrameNumbers;
using platform::media::testing::ReadTestFrameNumber;

constexpr int kRate = 25;  // frames a second: each frame's time exact in 100-ns units
constexpr LONGLONG kFrame = kSecond / kRate;

int ShownNumber(const FrameTimeline& timeline) {
    const auto& frame = timeline.Current();
    return ReadTestFrameNumber(frame.pixels.get(), frame.width, frame.height);
}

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

struct Recording {
    const char* name;
    int frames = 300;
    int bFrames = 2;
    std::function<bool(int)> neverRecorded;
    int parts = 1;
    Cut cut = Cut::None;
    std::function<char(int)> pictureType;
    // Else closed: with open groups and B-frames two in a row, FFmpeg's own
    // decode breaks some B-frames before a key frame.
    bool openGroups = false;
    bool unpacked = false;
    int width = 416;
    int height = 312;
};

// Held back anew: three B-frames in a row where two were the most so far
// (libxvid then writes an empty chunk for a frame it holds with nothing
// to write), and frames never recorded at 100 to 102 and 200.
char ThreeBFramesAt60(int frame) { return frame >= 60 && frame <= 62 ? 'B' : frame == 63 ? 'P' : 0; }
bool LostAt100And200(int frame) { return (frame >= 100 && frame <= 102) || frame == 200; }

// Positions walked: backward one frame at a time, each a seek; forward one
// frame at a time, decoding on; and scattered, near and far both ways.
std::vector<int> Walk(int frames) {
    constexpr int kScattered = 100;
    std::vector<int> walk;
    for (int frame = frames - 1; frame >= 0; --frame)
        walk.push_back(frame);
    for (int frame = 0; frame < frames; ++frame)
        walk.push_back(frame);
    for (int i = 0; i < kScattered; ++i)
        walk.push_back(i * 97 % frames);
    return walk;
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
        TestVideoOptions options;
        options.encoder = "libxvid";
        options.container = "avi";
        options.numbered = true;
        options.width = r.width;
        options.height = r.height;
        options.frames = r.frames;
        options.framesPerSecond = kRate;
        options.firstFrameTenths = 0;
        options.bFrames = r.bFrames;
        options.keyFrameInterval = 25;
        options.closedGroups = !r.openGroups;
        options.neverRecorded = r.neverRecorded;
        options.parts = r.parts;
        options.pictureType = r.pictureType;
        options.unpackBFrames = r.unpacked;
        folder.Video(r.name, options);
        const std::string path = folder.Path(r.name);
        if (r.cut == Cut::AtTheIndex)
            ASSERT_NO_FATAL_FAILURE(CutAtTheIndex(path));
        if (r.cut == Cut::InsideTheLastBFrame)
            ASSERT_NO_FATAL_FAILURE(CutInsideTheLastBFrame(path));

        // FFmpeg's own decode: whole pictures, in the order of their frames.
        const std::vector<int> given = DecodeTestFrameNumbers(path);
        ASSERT_GT(given.size(), static_cast<size_t>(r.frames / 2));
        ASSERT_EQ(std::count(given.begin(), given.end(), -1), 0) << "FFmpeg decodes every picture whole";
        ASSERT_TRUE(std::is_sorted(given.begin(), given.end()));

        FrameTimeline timeline;
        ASSERT_EQ(timeline.Open(folder.WidePath(r.name)), S_OK);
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
        for (const int frame : Walk(r.frames)) {
            ASSERT_EQ(timeline.SeekTo(frame * kFrame), S_OK) << frame;
            walking.Check(frame, FrameAt(given, frame), timeline.Current().time, ShownNumber(timeline));
        }
        EXPECT_EQ(walking.Report(), "") << "walked";
    }
}

}  // namespace

}  // namespace platform_avi_recordings_test

