// Which frame a frame time names, when the container rounded the frames'
// times to its time base: a 30-a-second video in Matroska keeps whole
// milliseconds, so frame 2 (66.667 ms) is stored at 67 ms and frame 1
// (33.333 ms) at 33 ms, while a trace names each frame by its own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AviFiles.h"
#include "MediaFiles.h"
#include "platform/media/frame_times.h"
#include "platform/media/internal/frame_timeline.h"

namespace platform_frame_times_test {

namespace {

using namespace media_test;
using platform::media::FrameIntervalAt;
using platform::media::FrameTimeline;
using platform::media::FrameTimeTolerance;

constexpr int kRate = 30;  // frames a second
constexpr int kFrames = 30;

// Frame k's own time, as a trace names it: k / 30 s in 100-ns units, rounded
// as the Video box and the video row round a frame time.
LONGLONG OwnTime(int frame) { return std::llround(static_cast<double>(frame) / kRate * kSecond); }

TEST(FrameTimes, AFrameTimeNamesAFrameWithinOneStepOfItsTimeBaseAndLessThanHalfAnInterval) {
    const struct {
        const char* name;
        int64_t step;
        int64_t interval;
        int64_t tolerance;
    } cases[] = {
        {"Matroska's milliseconds at 30 a second", 10000, FrameIntervalAt(30, 1), 10000},
        {"MPEG's 90 kHz", 112, FrameIntervalAt(25, 1), 112},
        {"a time base as coarse as the frames", 333334, FrameIntervalAt(30, 1), 166666},
        {"NTSC's 30000/1001", 10000, FrameIntervalAt(30000, 1001), 10000},
        {"100-ns counts round too", 0, FrameIntervalAt(30, 1), 1},
        {"no frame rate: the step alone", 10000, 0, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameTimeTolerance(c.step, c.interval), c.tolerance) << c.name;
    EXPECT_EQ(FrameIntervalAt(30000, 1001), 333666);
    EXPECT_EQ(FrameIntervalAt(0, 1), 0) << "unknown";
}

class FrameTimesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        TestVideoOptions options;
        options.frames = kFrames;
        options.framesPerSecond = kRate;
        options.keyFrameInterval = 10;
        options.firstFrameTenths = 0;
        s_folder->Video("thirty.mkv", options);
    }
    static void TearDownTestSuite() { delete s_folder; }

    // The time stamps the file gives its frames, in order.
    static std::vector<LONGLONG> StoredTimes() {
        FrameTimeline timeline;
        std::vector<LONGLONG> times;
        if (FAILED(timeline.Open(s_folder->WidePath("thirty.mkv"))))
            return times;
        while (SUCCEEDED(timeline.DecodeAhead()) && timeline.AheadTime()) {
            times.push_back(*timeline.AheadTime());
            timeline.PresentAhead();
        }
        return times;
    }

    static uint32_t MiddleColour(const FrameTimeline& timeline) {
        const auto& frame = timeline.Current();
        const uint8_t* p = &frame.pixels.get()[(static_cast<size_t>(frame.height / 2) * frame.width + frame.width / 2) * 4];
        return p[0] | p[1] << 8 | p[2] << 16;
    }

    static MediaFolder* s_folder;
};

MediaFolder* FrameTimesTest::s_folder = nullptr;

// The players' positioning: the frame a time names shows, whether the time
// is the frame's own or the one the file stored, forward within a key-frame
// interval, across one and back; a time between two frames shows the one
// before it, as before.
TEST_F(FrameTimesTest, EachFrameTimeShowsItsOwnFrameWhereverTheFileRoundedIt) {
    const std::vector<LONGLONG> stored = StoredTimes();
    ASSERT_EQ(stored.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(stored[1], 330000) << "the file keeps milliseconds: 33.333 ms rounds down";
    ASSERT_EQ(stored[2], 670000) << "and 66.667 ms up, past the frame's own time";

    FrameTimeline timeline;
    ASSERT_EQ(timeline.Open(s_folder->WidePath("thirty.mkv")), S_OK);
    EXPECT_EQ(timeline.FrameTimeTolerance(), 10000) << "one millisecond";
    const struct {
        const char* name;
        int frame;       // the frame named
        LONGLONG time;   // 100-ns; -1: the frame's own time
    } cases[] = {
        {"the first frame", 0, -1},
        {"rounded up", 2, -1},
        {"rounded down", 4, -1},
        {"a key frame's interval on, rounded up", 14, -1},
        {"exact", 15, -1},
        {"the last, rounded up", 29, -1},
        {"back across key frames, rounded up", 5, -1},
        {"the time the file stored, rounded up", 8, stored[8]},
        {"the time the file stored, rounded down", 7, stored[7]},
        {"half-way to the next frame", 11, (OwnTime(11) + OwnTime(12)) / 2},
        {"just before a frame's own time beyond the rounding", 19, OwnTime(20) - 20000},
    };
    for (const auto& c : cases) {
        const LONGLONG time = c.time < 0 ? OwnTime(c.frame) : c.time;
        ASSERT_EQ(timeline.SeekTo(time), S_OK) << c.name;
        EXPECT_EQ(timeline.Current().time, stored[static_cast<size_t>(c.frame)]) << c.name;
        EXPECT_TRUE(ColourNear(MiddleColour(timeline), TestFrameColour(c.frame))) << c.name;
    }
}

// How many MPEG-4 Part 2 pictures (VOPs, start code 00 00 01 B6) a file
// holds: more than its frames where B-frames are packed behind the frame
// before them, with a placeholder picture in the chunk after.
int CountVops(const std::string& bytes) {
    int count = 0;
    for (size_t at = bytes.find(kPictureStart); at != std::string::npos;
         at = bytes.find(kPictureStart, at + kPictureStart.size()))
        ++count;
    return count;
}

// Whether libxvid left a chunk empty (a frame held back with nothing to
// write) after the start of its second group of pictures.
bool HoldsFramesBackAnew(const std::string& path) {
    const std::vector<AviChunk> chunks = AviVideoChunks(ReadBytes(path));
    int keys = 0;
    for (const AviChunk& chunk : chunks) {
        keys += chunk.key ? 1 : 0;
        if (keys >= 2 && chunk.size == 0)
            return true;
    }
    return false;
}

// Cuts an MP4 whose index comes first after half the frames' data.
void CutHalfTheData(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    const size_t data = bytes.find("mdat");
    ASSERT_NE(data, std::string::npos);
    ASSERT_LT(bytes.find("moov"), data) << "the index comes first";
    std::filesystem::resize_file(path, data + (bytes.size() - data) / 2);
}

// Files that store frames out of order: a B-frame follows the later frame
// it refers to, and in a group of pictures that starts open (MPEG-4 Part 2's
// with B-frames, H.264's where asked) the B-frames just before a key frame
// follow the key frame and refer to the frame before it too. MP4 places a
// seek by decoding times, so that a seek to those frames found the key frame
// after them, and they showed it. AVI keeps no presentation times at all:
// FFmpeg gives its frames the times of the chunks they come out at, a frame
// late, and a packed bitstream (libxvid's: a B-frame stored behind the frame
// after it, a placeholder in the chunk after) holds frames back more, with a
// chunk left empty wherever libxvid held one back anew (each new group after
// a scene cut may). The frames a decoder holds come out at the end after the
// B-frames of the chunk the file's end cut short and the packed one its
// decoder keeps (neither is decoded). A file cut short after its index was
// written ends with the last frame it holds whole. Each frame shows itself
// walking back from the last (each step a seek, onto every frame just before
// a key frame) and forward again (decoding on); where the file lost a frame,
// the one before it shows. In a file cut short, a step from the middle onto
// the frame after the last it holds (the cut one) shows that last one.
TEST_F(FrameTimesTest, EachFrameShowsItselfWhereTheFileStoresFramesOutOfOrder) {
    constexpr int kFrames = 60;
    constexpr int kRate = 25;  // frames a second: times exact in each container
    constexpr LONGLONG kFrame = kSecond / kRate;
    enum class Cut { None, HalfTheData, InsideTheLastBFrame };
    const struct {
        const char* file;
        const char* encoder;
        const char* container;
        int bFrames;
        bool openGroups;
        // H.264's frames come in fours (three B-frames and their reference):
        // 26 leaves a B-frame just before each key frame.
        int keyFrameInterval;
        // libxvid: on a bigger picture whose middle alone changes (it makes
        // each new picture a key frame).
        bool packed = false;
        Cut cut = Cut::None;
        int sceneFrames = 0;
        // Frames libxvid holds at the end, which FFmpeg never writes: written
        // beyond the frames walked, or lost from the end.
        int extraFrames = 0;
    } cases[] = {
        {"mpeg4-b.mp4", "mpeg4", "mp4", 2, false, 25},  // groups that start open: key frames 27 and 51
        {"mpeg4-b.mkv", "mpeg4", "matroska", 2, false, 25},
        {"h264-b.mp4", "libx264", "mp4", 3, false, 26},  // in pyramid, closed groups
        {"h264-open.mp4", "libx264", "mp4", 3, true, 26},
        {"mpeg4-b.avi", "mpeg4", "avi", 2, false, 25},
        {"xvid-packed.avi", "libxvid", "avi", 2, false, 25, true, Cut::None, 0, 2},
        // Scenes cut every seven frames, key frames at the cuts only; libxvid
        // codes a B-frame just before a cut coarsely (a colour 77 off), yet
        // nearer its own colour than any other frame's (127 apart at least).
        {"xvid-scenes.avi", "libxvid", "avi", 2, false, 250, true, Cut::None, 7},
        {"xvid-scenes-cut.avi", "libxvid", "avi", 2, false, 250, true, Cut::InsideTheLastBFrame, 7},
        {"mpeg4-b-cut.avi", "mpeg4", "avi", 2, false, 25, false, Cut::InsideTheLastBFrame},
        {"h264-b.avi", "libx264", "avi", 3, false, 26},
        {"h264-cut.mp4", "libx264", "mp4", 3, false, 26, false, Cut::HalfTheData},
        {"keys-cut.mp4", "mpeg4", "mp4", 0, false, 1, false, Cut::HalfTheData},  // cut in the middle of a key frame
    };
    std::vector<int> walk;
    for (int frame = kFrames - 1; frame >= 0; --frame)
        walk.push_back(frame);
    for (int frame = 1; frame < kFrames; ++frame)
        walk.push_back(frame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestVideoOptions options;
        options.frames = kFrames + c.extraFrames;
        options.framesPerSecond = kRate;
        options.keyFrameInterval = c.keyFrameInterval;
        options.firstFrameTenths = 0;
        options.encoder = c.encoder;
        options.container = c.container;
        options.bFrames = c.bFrames;
        options.openGroups = c.openGroups;
        options.indexFirst = c.cut == Cut::HalfTheData;
        options.sceneFrames = c.sceneFrames;
        const int tolerance = c.sceneFrames > 0 ? 100 : 24;
        if (c.packed) {
            options.width = 128;
            options.height = 96;
            options.colourSquare = 16;
        }
        s_folder->Video(c.file, options);
        const std::string path = s_folder->Path(c.file);
        if (c.packed)
            ASSERT_GT(CountVops(ReadBytes(path)), options.frames) << "B-frames packed";
        if (c.sceneFrames > 0)
            ASSERT_TRUE(HoldsFramesBackAnew(path)) << "an empty chunk after the first group";
        if (c.cut == Cut::HalfTheData)
            ASSERT_NO_FATAL_FAILURE(CutHalfTheData(path));
        if (c.cut == Cut::InsideTheLastBFrame)
            ASSERT_NO_FATAL_FAILURE(CutInsideTheLastBFrame(path));
        // The frames the file holds, by decoding on from the start.
        std::vector<bool> held(kFrames, false);
        int lastHeld = -1;
        int lastDecoded = -1;
        {
            FrameTimeline timeline;
            ASSERT_EQ(timeline.Open(s_folder->WidePath(c.file)), S_OK);
            while (SUCCEEDED(timeline.DecodeAhead()) && timeline.AheadTime()) {
                const LONGLONG time = *timeline.AheadTime();
                timeline.PresentAhead();
                const int frame = static_cast<int>(time / kFrame);
                ASSERT_EQ(time, frame * kFrame) << "a frame's own time";
                ASSERT_TRUE(frame > lastDecoded && frame < options.frames) << frame;
                lastDecoded = frame;
                if (frame < kFrames) {
                    held[static_cast<size_t>(frame)] = true;
                    lastHeld = frame;
                    EXPECT_TRUE(ColourNear(MiddleColour(timeline), TestFrameColour(frame), tolerance)) << frame;
                }
            }
        }
        const int heldCount = static_cast<int>(std::count(held.begin(), held.end(), true));
        if (c.cut == Cut::HalfTheData) {
            EXPECT_GT(heldCount, kFrames / 4);
            EXPECT_LT(lastHeld, kFrames * 3 / 4);
        } else if (c.cut == Cut::InsideTheLastBFrame) {
            EXPECT_GT(heldCount, kFrames * 3 / 4);
            EXPECT_GT(lastHeld, kFrames * 3 / 4);
        } else if (c.packed && c.extraFrames == 0) {
            // The last few lost: those libxvid holds at the end, and the
            // packed one its decoder keeps.
            EXPECT_GE(heldCount, kFrames - 3);
            EXPECT_GE(lastHeld, kFrames - 3);
        } else {
            EXPECT_EQ(heldCount, kFrames);
        }
        FrameTimeline timeline;
        ASSERT_EQ(timeline.Open(s_folder->WidePath(c.file)), S_OK);
        EXPECT_EQ(timeline.EndTime(), (lastDecoded + 1) * kFrame) << "the end of the last frame held";
        std::vector<int> steps = walk;
        if (c.cut != Cut::None) {
            steps.push_back(lastDecoded / 2);
            steps.push_back(lastDecoded + 1);
        }
        for (const int frame : steps) {
            int shown = frame;
            while (shown > 0 && (shown >= kFrames || !held[static_cast<size_t>(shown)]))
                --shown;
            ASSERT_EQ(timeline.SeekTo(frame * kFrame), S_OK) << frame;
            EXPECT_EQ(timeline.Current().time, shown * kFrame) << frame;
            EXPECT_TRUE(ColourNear(MiddleColour(timeline), TestFrameColour(shown), tolerance))
                << frame << std::hex << " shows " << MiddleColour(timeline);
        }
    }
}

// Playback that jumps ahead decodes the last frame before the jump as the
// decoder drains: in AVI with B-frames the frame it holds back then comes
// out without the chunks after it, which hold the B-frames shown before it
// (and, packed, the one the decoder keeps). It shows at its own time
// wherever playback jumps, and so do the frames the decoder gives out after it.
TEST_F(FrameTimesTest, AFrameDecodedLastBeforeAJumpShowsAtItsOwnTime) {
    constexpr int kFrames = 40;
    constexpr int kRate = 25;
    constexpr LONGLONG kFrame = kSecond / kRate;
    const struct {
        const char* file;
        const char* encoder;
        int sceneFrames;
    } cases[] = {
        {"jump-mpeg4-b.avi", "mpeg4", 0},
        {"jump-xvid-scenes.avi", "libxvid", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestVideoOptions options;
        options.frames = kFrames;
        options.framesPerSecond = kRate;
        options.keyFrameInterval = 250;
        options.firstFrameTenths = 0;
        options.encoder = c.encoder;
        options.container = "avi";
        options.bFrames = 2;
        options.sceneFrames = c.sceneFrames;
        if (c.sceneFrames > 0) {
            options.width = 128;
            options.height = 96;
            options.colourSquare = 16;
        }
        s_folder->Video(c.file, options);
        const int tolerance = c.sceneFrames > 0 ? 100 : 24;  // as where the scenes cut above
        for (int last = 1; last < kFrames - 3; ++last) {
            SCOPED_TRACE(last);
            FrameTimeline timeline;
            ASSERT_EQ(timeline.Open(s_folder->WidePath(c.file)), S_OK);
            ASSERT_EQ(timeline.ShowFirstFrame(), S_OK);
            while (timeline.Current().time < last * kFrame) {
                ASSERT_EQ(timeline.DecodeAhead(), S_OK);
                ASSERT_EQ(timeline.PresentAhead(), S_OK);
            }
            LONGLONG shown = timeline.Current().time;
            while (SUCCEEDED(timeline.DecodeAhead(true)) && timeline.AheadTime()) {
                const LONGLONG time = *timeline.AheadTime();
                ASSERT_GT(time, shown);
                ASSERT_EQ(timeline.PresentAhead(), S_OK);
                const int frame = static_cast<int>(time / kFrame);
                EXPECT_EQ(time, frame * kFrame);
                EXPECT_TRUE(ColourNear(MiddleColour(timeline), TestFrameColour(frame), tolerance))
                    << frame << std::hex << " shows " << MiddleColour(timeline);
                shown = time;
            }
            EXPECT_TRUE(timeline.Drained() || timeline.Ended());
        }
    }
}

// A player's positions count from its start, the time of the file's first
// frame, which it knows before it decodes one: in each container, and for
// H.264 (whose analysis on opening decodes its first key frame only) too.
TEST_F(FrameTimesTest, TheStartIsTheFirstFramesTimeBeforeAFrameIsDecoded) {
    const struct {
        const char* file;
        const char* encoder;
        const char* container;
    } cases[] = {
        {"late.mkv", "mpeg4", "matroska"},
        {"late-h264.mkv", "libx264", "matroska"},
        {"late.mp4", "libx264", "mp4"},
        {"late.ts", "mpeg4", "mpegts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestVideoOptions options;
        options.encoder = c.encoder;
        options.container = c.container;
        options.firstFrameTenths = 20;
        s_folder->Video(c.file, options);
        FrameTimeline timeline;
        ASSERT_EQ(timeline.Open(s_folder->WidePath(c.file)), S_OK);
        const int64_t start = timeline.StartTime();
        EXPECT_GE(start, 2 * kSecond);
        ASSERT_EQ(timeline.ShowFirstFrame(), S_OK);
        EXPECT_EQ(timeline.Current().time, start);
        EXPECT_EQ(timeline.EndTime() - start, kSecond) << "ten frames at 10 a second";
    }
}

// The video row's source reader tells the step of the file's time stamps
// beside the frame rate, for its reader to name frames alike.
TEST_F(FrameTimesTest, TheSourceReadersTypeTellsTheStepOfTheFilesTimeStamps) {
    TestVideoOptions options;
    options.container = "mpegts";
    s_folder->Video("ninety.ts", options);
    const struct {
        const char* file;
        UINT64 step;
    } cases[] = {{"thirty.mkv", 10000}, {"ninety.ts", 112}};  // 1 ms; 1/90000 s rounded up
    for (const auto& c : cases) {
        IMFSourceReader* reader = nullptr;
        ASSERT_EQ(MFCreateSourceReaderFromURL(s_folder->WidePath(c.file).c_str(), nullptr, &reader), S_OK) << c.file;
        IMFMediaType* type = nullptr;
        ASSERT_EQ(reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type), S_OK);
        UINT64 step = 0;
        EXPECT_EQ(type->GetUINT64(platform::media::kMediaTypeTimeStampStep, &step), S_OK) << c.file;
        EXPECT_EQ(step, c.step) << c.file;
        type->Release();
        reader->Release();
    }
}

}  // namespace

}  // namespace platform_frame_times_test
