// An MP4 cut out of a longer recording as FFmpeg's tool cuts one with its
// streams copied ("-ss 3 -to 9 -c copy"), H.264 whose groups of pictures
// start open: its clock starts anew at the cut, its edit list shifts it, and
// its last frames are the B-frames and references the cut left, some of
// them after the last key frame in the file. Each of them, reached by a jump
// from afar or walking back onto it, shows itself, as played.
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
    const struct {
        int bFrames;
        double end;  // seconds
    } cuts[] = {{3, 9.0}, {2, 9.08}, {3, 9.04}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE("B-frames " + std::to_string(cut.bFrames) + ", to " + std::to_string(cut.end));
        TestVideoOptions options;
        options.encoder = "libx264";
        options.container = "mp4";
        options.numbered = true;
        options.width = 176;
        options.height = 144;
        options.frames = 250;
        options.framesPerSecond = 25;
        options.firstFrameTenths = 0;
        options.keyFrameInterval = 50;
        options.bFrames = cut.bFrames;
        options.openGroups = true;
        const std::string whole = folder.Video("whole-" + std::to_string(cut.bFrames) + ".mp4", options);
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
