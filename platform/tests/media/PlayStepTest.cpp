// Playback against a clock, one step at a time, on one thread: a clock that
// moves only when playback waits for it or decodes (each frame's decode
// costing a set time) makes decoding as slow as wanted, deterministically.
// Slower than the video, the frame shown stays within a frame and a decode of
// the position, and frames are left out up to a key frame once playback runs
// a key-frame interval behind real time; faster, every frame shows at its
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "MediaFiles.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/internal/play_step.h"

namespace platform_play_step_test {

namespace {

using namespace media_test;
using platform::media::FrameTimeline;
using platform::media::MediaClock;
using platform::media::PlaybackHold;
using platform::media::PlaybackPosition;
using platform::media::PlayStep;
using platform::media::PlayStepResult;

// Time passes when playback waits for it, and with each frame decoded.
class StepClock final : public MediaClock {
public:
    explicit StepClock(int64_t decodeTime) : m_decodeTime(decodeTime) {}
    int64_t Now() override { return m_now; }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t deadline) override {
        m_now = std::max(m_now, deadline);
    }
    void FramesDecoded(uint64_t count) override { m_now += static_cast<int64_t>(count) * m_decodeTime; }

private:
    const int64_t m_decodeTime;
    int64_t m_now = 7 * kSecond;
};

// What a play-through showed.
struct Played {
    std::set<int64_t> shown;    // the frames' times
    std::vector<int64_t> order;  // the frames' times as each became current
    int64_t worstLag = 0;       // position - shown frame, at its worst
    int64_t worstBehind = 0;    // real position - position, at its worst
    int64_t clockTime = 0;      // from Play to the end
    int64_t endPosition = 0;
};

Played PlayThrough(const std::string& path, int64_t decodeTime) {
    Played played;
    StepClock clock(decodeTime);
    FrameTimeline timeline;
    if (FAILED(timeline.Open(platform::Utf8ToWide(path))) || FAILED(timeline.ShowFirstFrame()))
        return played;
    std::mutex mutex;
    std::condition_variable wake;
    std::unique_lock lock(mutex);
    PlaybackPosition position;
    position.SetEnd(timeline.EndTime());
    position.Reset(timeline.StartTime(), clock.Now());
    position.Play(clock.Now());
    position.HoldAt(PlaybackHold(timeline));
    const int64_t started = clock.Now();
    played.shown.insert(timeline.Current().time);
    played.order.push_back(timeline.Current().time);
    for (int steps = 0; steps < 10000; ++steps) {
        const PlayStepResult result = PlayStep(lock, wake, clock, timeline, position, [] {});
        const int64_t now = clock.Now();
        played.shown.insert(timeline.Current().time);
        if (result == PlayStepResult::Presented)
            played.order.push_back(timeline.Current().time);
        played.worstLag = std::max(played.worstLag, position.At(now) - timeline.Current().time);
        played.worstBehind = std::max(played.worstBehind, position.RealAt(now) - position.At(now));
        if (result == PlayStepResult::Ended)
            break;
    }
    played.clockTime = clock.Now() - started;
    played.endPosition = position.At(clock.Now());
    return played;
}

constexpr int64_t kFrame = kTenth;  // the videos' frame interval
constexpr int kKeyFrameInterval = 20;  // of the B-frame video

class PlayStepTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new MediaFolder;
        // 40 frames at 10 a second (4 s), a key frame at every tenth.
        TestVideoOptions options;
        options.frames = 40;
        options.keyFrameInterval = 10;
        options.firstFrameTenths = 0;
        s_folder->Video("indexed.mkv", options);
        // MPEG transport streams have no index of key frames.
        options.container = "mpegts";
        s_folder->Video("unindexed.ts", options);
        // H.264 with B-frames in MP4, whose index lists key frames at their
        // decoding times, frames before the times they are shown: 80 frames,
        // a key frame at every twentieth.
        options.frames = 80;
        options.keyFrameInterval = kKeyFrameInterval;
        options.encoder = "libx264";
        options.container = "mp4";
        options.bFrames = 3;
        s_folder->Video("b-frames.mp4", options);
    }
    static void TearDownTestSuite() { delete s_folder; }

    static MediaFolder* s_folder;
};

MediaFolder* PlayStepTest::s_folder = nullptr;


TEST_F(PlayStepTest, ADecoderFasterThanTheVideoShowsEveryFrameAtItsTime) {
    const Played played = PlayThrough(s_folder->Path("indexed.mkv"), kFrame / 4);
    EXPECT_EQ(played.shown.size(), 40u);
    EXPECT_LE(played.worstLag, kFrame + kFrame / 4);
    EXPECT_EQ(played.worstBehind, 0) << "the position never waited";
    EXPECT_EQ(played.clockTime, 40 * kFrame) << "the video's own length";
    EXPECT_EQ(played.endPosition, 4 * kSecond);
}

TEST_F(PlayStepTest, ADecoderSlowerThanTheVideoLeavesFramesOutAndKeepsTheFrameShownAtThePosition) {
    const int64_t decode = kFrame * 5 / 2;  // 4 frames a second against the video's 10
    const Played played = PlayThrough(s_folder->Path("indexed.mkv"), decode);
    EXPECT_LE(played.worstLag, kFrame + decode);
    EXPECT_LT(played.shown.size(), 40u) << "frames are left out";
    // No further behind real time than a key-frame interval and the decodes
    // of a key frame and the frame after it.
    EXPECT_LE(played.worstBehind, kSecond + 2 * decode);
    // As many frames shown as the decoder decodes in the time, within a tenth.
    const double shownPerSecond = static_cast<double>(played.shown.size()) * kSecond / played.clockTime;
    EXPECT_GE(shownPerSecond, 0.9 * kSecond / decode);
    EXPECT_EQ(played.endPosition, 4 * kSecond);
}

TEST_F(PlayStepTest, WithoutAnIndexOfKeyFramesASlowDecoderShowsEveryFrameAtItsOwnPace) {
    const int64_t decode = kFrame * 5 / 2;
    const Played played = PlayThrough(s_folder->Path("unindexed.ts"), decode);
    EXPECT_EQ(played.shown.size(), 40u);
    EXPECT_LE(played.worstLag, kFrame + decode);
    const double shownPerSecond = static_cast<double>(played.shown.size()) * kSecond / played.clockTime;
    EXPECT_GE(shownPerSecond, 0.9 * kSecond / decode);
}

// Decoding slower than the video of a file whose index lists key frames
// before the times they are shown: playback leaves frames out up to the key
// frame the real position passed, never one before it, and shows the frames
// it decodes from there, never one earlier than it showed.
TEST_F(PlayStepTest, ASlowDecoderOfBFramesInMp4CatchesUpAndShowsFramesBetweenKeyFrames) {
    const int64_t decode = kFrame * 5 / 2;
    const Played played = PlayThrough(s_folder->Path("b-frames.mp4"), decode);
    ASSERT_GT(played.order.size(), 1u);
    EXPECT_TRUE(std::is_sorted(played.order.begin(), played.order.end()) &&
                std::adjacent_find(played.order.begin(), played.order.end()) == played.order.end())
        << "a frame shown again, or one before it";
    const int64_t keyInterval = kKeyFrameInterval * kFrame;
    EXPECT_LE(played.worstBehind, keyInterval + 2 * decode);
    // The frames between key frames show in every key-frame interval.
    std::set<int64_t> intervalsWithFramesBetween;
    for (const int64_t time : played.shown)
        if (time % keyInterval != 0)
            intervalsWithFramesBetween.insert(time / keyInterval);
    EXPECT_EQ(intervalsWithFramesBetween.size(), 4u);
    const double shownPerSecond = static_cast<double>(played.shown.size()) * kSecond / played.clockTime;
    EXPECT_GE(shownPerSecond, 0.9 * kSecond / decode);
    EXPECT_EQ(played.endPosition, 8 * kSecond);
}

// A step of a few frames forward decodes about the frames it passes, also
// onto the frames just before a key frame, which the index of an MP4 lists
// before them; a step across a key frame decodes from it.
TEST_F(PlayStepTest, AShortStepDecodesAboutTheFramesItPassesBeforeAKeyFrame) {
    FrameTimeline timeline;
    ASSERT_EQ(timeline.Open(s_folder->WidePath("b-frames.mp4")), S_OK);
    ASSERT_EQ(timeline.SeekTo(13 * kFrame), S_OK);
    const struct {
        const char* name;
        int frame;          // stepped onto
        uint64_t decodes;   // frames decoded for it, at most
    } cases[] = {
        {"onto the frame before a key frame", 19, 6 + 3},  // the frames passed, and three more stored ahead of them
        {"across the key frame: from it", 23, 4 + 3},
        {"onto the frames before the next", 38, 15 + 3},
        {"one more", 39, 1 + 3},
    };
    for (const auto& c : cases) {
        const uint64_t before = timeline.Decoder().DecodedFrames();
        ASSERT_EQ(timeline.SeekTo(c.frame * kFrame), S_OK) << c.name;
        EXPECT_EQ(timeline.Current().time, c.frame * kFrame) << c.name;
        EXPECT_LE(timeline.Decoder().DecodedFrames() - before, c.decodes) << c.name;
    }
}

// Positioning decodes on from where decoding stands when no key frame lies
// between, so that the frames of the cursor's key-frame interval are decoded
// once; otherwise from the key frame before the position.
TEST_F(PlayStepTest, PositioningDecodesFromTheNearerOfTheKeyFrameAndTheFramesDecoded) {
    FrameTimeline timeline;
    ASSERT_EQ(timeline.Open(s_folder->WidePath("indexed.mkv")), S_OK);
    ASSERT_EQ(timeline.ShowFirstFrame(), S_OK);
    const struct {
        const char* name;
        int64_t time;         // positioned there: a frame's number, or a time
        uint64_t decodes;     // frames decoded for it
    } cases[] = {
        {"the first frame, which opening decoded", 0, 0},
        {"on in the first interval", 5, 5},                // frames 1 to 5
        {"the next frame", 6, 1},
        {"between two frames: the one after shows it", 7 * kFrame + kFrame / 2, 2},  // 7, and 8 ahead
        {"the frame ahead", 8, 0},
        {"the next interval: from its key frame", 23, 4},  // 20 to 23
        {"back: from the key frame", 12, 3},               // 10 to 12
        {"the last frame", 39, 10},                        // 30 to 39
    };
    uint64_t before = timeline.Decoder().DecodedFrames();
    EXPECT_EQ(before, 1u) << "opening decodes the first frame only";
    for (const auto& c : cases) {
        const int64_t time = c.time < 100 ? c.time * kFrame : c.time;
        ASSERT_EQ(timeline.SeekTo(time), S_OK) << c.name;
        EXPECT_EQ(timeline.Current().time, time / kFrame * kFrame) << c.name;
        EXPECT_EQ(timeline.Decoder().DecodedFrames() - before, c.decodes) << c.name;
        before = timeline.Decoder().DecodedFrames();
    }
}

// Frames become current at the size they are shown at, and the current one
// is converted again when that size changes.
TEST_F(PlayStepTest, FramesAreConvertedAtTheSizeOfTheirPicture) {
    FrameTimeline timeline;
    ASSERT_EQ(timeline.Open(s_folder->WidePath("indexed.mkv")), S_OK);
    timeline.SetPictureSize(200, 113);
    ASSERT_EQ(timeline.ShowFirstFrame(), S_OK);
    EXPECT_EQ(timeline.Current().width, 200);
    EXPECT_EQ(timeline.Current().height, 113);
    EXPECT_EQ(timeline.ConvertCurrentAgain(), S_FALSE) << "the same size";
    const uint64_t generation = timeline.Generation();
    timeline.SetPictureSize(32, 18);
    ASSERT_EQ(timeline.ConvertCurrentAgain(), S_OK);
    EXPECT_EQ(timeline.Current().width, 32);
    EXPECT_EQ(timeline.Generation(), generation + 1);
    const uint8_t* middle = &timeline.Current().pixels.get()[(9 * 32 + 16) * 4];  // blue, green, red, unused
    EXPECT_TRUE(ColourNear(middle[0] | middle[1] << 8 | middle[2] << 16, TestFrameColour(0)));
    timeline.SetPictureSize(0, 0);
    ASSERT_EQ(timeline.SeekTo(kFrame), S_OK);
    EXPECT_EQ(timeline.Current().width, 64) << "its own size";
}

}  // namespace

}  // namespace platform_play_step_test
