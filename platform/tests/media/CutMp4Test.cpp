// An MP4 cut out of a longer recording as FFmpeg's tool cuts one with its
// streams copied ("-ss 3 -to 9 -c copy"), H.264 whose groups of pictures
// start open: its clock starts anew at the cut, its edit list shifts it, and
// its last frames are the B-frames and references the cut left, some of
// them after the last key frame in the file. Each of them, reached by a jump
// from afar or walking back onto it, shows itself, as played. A key frame
// among the last few frames (a key frame every 32, or a scene's first) is
// where FFmpeg's H.264 decoder, started there, dropped the frames after it
// as it drained at the end (and the key frame itself where its group's
// leading B-frames followed it): the key frame, or the frame shown before
// the jump, stayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "TimelineFrames.h"
#include "platform/media/internal/frame_timeline.h"
#include "platform/media/testing/video_copies.h"

namespace platform_cut_mp4_test {

namespace {

using namespace media_test;
using platform::media::FrameTimeline;
using platform::media::testing::CutVideo;
using platform::media::testing::DecodeTestFrameNumbers;

TEST(CutMp4, ItsLastFramesReachedByAJumpShowThemselves) {
    MediaFolder folder;
    constexpr int kNoSceneCut = -1;
    const struct {
        int keyFrameInterval;
        int sceneCut;  // the frame a new scene starts at, a key frame
        int bFrames;
        double end;  // seconds
    } cuts[] = {{50, kNoSceneCut, 3, 9.0},
                {50, kNoSceneCut, 2, 9.08},
                {50, kNoSceneCut, 3, 9.04},
                // The last key frame two frames before the end, the frame between them cut.
                {32, kNoSceneCut, 1, 9.0},
                // The last key frame last: its leading B-frames follow it in the file.
                {32, kNoSceneCut, 2, 8.92},
                // Three B-frames, the middle one a reference: 225, 226 and 228 after key frame 224.
                {32, kNoSceneCut, 3, 9.04},
                // A new scene's key frame three frames before the end.
                {50, 223, 1, 9.0}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE("a key frame every " + std::to_string(cut.keyFrameInterval) + ", scene cut at " +
                     std::to_string(cut.sceneCut) + ", B-frames " + std::to_string(cut.bFrames) + ", to " +
                     std::to_string(cut.end));
        TestVideoOptions options;
        options.encoder = "libx264";
        options.container = "mp4";
        options.numbered = true;
        options.width = 176;
        options.height = 144;
        options.frames = 250;
        options.framesPerSecond = 25;
        options.firstFrameTenths = 0;
        options.keyFrameInterval = cut.keyFrameInterval;
        options.bFrames = cut.bFrames;
        options.openGroups = true;
        const int sceneCut = cut.sceneCut;
        options.pictureType = [sceneCut](int frame) { return frame == sceneCut ? 'I' : '\0'; };
        const std::string whole = folder.Video("whole.mp4", options);
        const std::string path = folder.Path("cut.mp4");
        std::string error;
        ASSERT_TRUE(CutVideo(folder.Path(whole), path, 3.0, cut.end, &error)) << error;

        // Played from the start: the frames, each at its time.
        FrameTimeline played;
        ASSERT_EQ(played.Open(platform::NativeToWide(path)), S_OK);
        std::vector<LONGLONG> times;
        std::vector<int> numbers;
        while (SUCCEEDED(played.DecodeAhead()) && played.AheadTime()) {
            times.push_back(*played.AheadTime());
            ASSERT_EQ(played.PresentAhead(), S_OK);
            numbers.push_back(ShownNumber(played));
        }
        ASSERT_GT(numbers.size(), 8u);
        ASSERT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        // FFmpeg's own decode ends with the same frames.
        const std::vector<int> given = DecodeTestFrameNumbers(path);
        constexpr size_t kLast = 4;
        ASSERT_GE(given.size(), kLast);
        EXPECT_TRUE(std::equal(given.end() - kLast, given.end(), numbers.end() - kLast));

        const int count = static_cast<int>(times.size());
        for (int last = count - 1; last >= count - static_cast<int>(kLast); --last) {
            for (const int from : {0, count / 2, count - 1}) {
                FrameTimeline jumping;
                ASSERT_EQ(jumping.Open(platform::NativeToWide(path)), S_OK);
                ASSERT_EQ(jumping.SeekTo(times[from]), S_OK);
                ASSERT_EQ(jumping.SeekTo(times[last]), S_OK);
                EXPECT_EQ(ShownNumber(jumping), numbers[last]) << "from " << numbers[from];
                EXPECT_EQ(jumping.Current().time, times[last]);
            }
        }
        FrameTimeline walking;
        ASSERT_EQ(walking.Open(platform::NativeToWide(path)), S_OK);
        for (int frame = count - 1; frame >= count - 2 * static_cast<int>(kLast); --frame) {
            ASSERT_EQ(walking.SeekTo(times[frame]), S_OK);
            EXPECT_EQ(ShownNumber(walking), numbers[frame]) << "walking back";
        }
    }
}

}  // namespace

}  // namespace platform_cut_mp4_test
