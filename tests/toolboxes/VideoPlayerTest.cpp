// What both video players do alike through the player interface: creation,
// positions in both time bases, the frame they draw after a seek, and the
// framework's events meeting the window thread's requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/PumpMessages.h"
#include "tests/toolboxes/VideoPlayerHost.h"
#include "tests/toolboxes/VideoPlayerPicture.h"

namespace video_player_test {

namespace {

using video_player_host::kSecond;
using video_player_host::kTenth;

template <class Kind>
class VideoPlayer : public video_player_host::PlayerFixture<Kind> {
protected:
    using Base = video_player_host::PlayerFixture<Kind>;

    // Opens the file and waits until the player can show its frames.
    void OpenAndAwaitFrames(const char* name) {
        const int ready = Base::Count(Kind::kReady);
        ASSERT_EQ(Base::m_player->OpenFile(Base::File(name).c_str()), S_OK);
        ASSERT_TRUE(Base::Await(Kind::kReady, ready + 1));
    }
    // Seeks and waits until the frame there is shown.
    void SeekAndAwaitFrame(LONGLONG target, bool relative, LONGLONG offset) {
        if (Kind::kPausesBeforeSeeking) {
            ASSERT_EQ(Base::m_player->Pause(), S_OK);
        }
        const int seeked = Base::Count(Kind::kSeeked);
        ASSERT_EQ(Base::m_player->Seek(target, relative, offset), S_OK);
        ASSERT_TRUE(Base::Await(Kind::kSeeked, seeked + 1));
    }
};

struct KindNames {
    template <class Kind>
    static std::string GetName(int) {
        return Kind::kName;
    }
};
using Kinds = testing::Types<video_player_host::MediaEngine, video_player_host::MediaSession>;
TYPED_TEST_SUITE(VideoPlayer, Kinds, KindNames);

TYPED_TEST(VideoPlayer, CreationNeedsAnOutPointer) {
    EXPECT_EQ(TypeParam::Player::CreateInstance(nullptr, nullptr, nullptr), E_POINTER);
}

TYPED_TEST(VideoPlayer, RelativePositionsCountFromTheFirstFramesStampAndTheOffset) {
    ASSERT_NO_FATAL_FAILURE(this->OpenAndAwaitFrames("late.mkv"));
    // late.mkv: ten frames from 2 s on, so its end is at 3 s (100-ns units).
    const struct {
        const char* name;
        LONGLONG target;
        bool relative;
        LONGLONG offset;
        LONGLONG position;  // the player's own
    } cases[] = {
        {"relative, from the first frame's stamp", 3 * kTenth, true, 0, 23 * kTenth},
        {"relative with an offset", 5 * kSecond + 3 * kTenth, true, 5 * kSecond, 23 * kTenth},
        {"relative with a negative offset", -6 * kTenth, true, -kSecond, 24 * kTenth},
        {"relative before the first frame: its start", 0, true, kSecond, 2 * kSecond},
        {"relative far beyond: the end", kTenth, true, std::numeric_limits<LONGLONG>::min(), 3 * kSecond},
        {"relative past the end", INT64_MAX, true, -kSecond, 3 * kSecond},
        {"absolute", 25 * kTenth, false, 0, 25 * kTenth},
        {"absolute past the end: the end time includes the stamp", 100 * kSecond, false, 0, 3 * kSecond},
        {"absolute negative: the first frame", -5 * kSecond, false, 0, 2 * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(this->SeekAndAwaitFrame(c.target, c.relative, c.offset));
        EXPECT_EQ(this->Position(), c.position);
        EXPECT_EQ(this->Position(true, 7 * kSecond), c.position - 2 * kSecond + 7 * kSecond);
    }
}

// The third frame's colour over the video area, black bars above and below it.
TYPED_TEST(VideoPlayer, TheThirdFrameFillsTheVideoAreaAfterASeek) {
    ASSERT_NO_FATAL_FAILURE(this->OpenAndAwaitFrames("zero.mkv"));
    ASSERT_EQ(this->m_player->Resize(video_player_host::kWidth, video_player_host::kHeight), S_OK);
    ASSERT_NO_FATAL_FAILURE(this->SeekAndAwaitFrame(2 * kTenth, false, 0));
    ASSERT_EQ(this->m_player->Repaint(), S_OK);
    const std::string picture = std::string("video-player-third-frame-") + TypeParam::kName + ".png";
    video_player_picture::ExpectThirdFrameBetweenBars(this->m_host.window, picture.c_str());
}

// Opening, seeking, playing and stopping on the window's thread while the
// framework's thread posts the events of each step (for ThreadSanitizer).
TYPED_TEST(VideoPlayer, FrameworkEventsMeetRequestsOfTheWindowsThread) {
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(this->m_player->OpenFile(this->File(round % 2 ? "late.mkv" : "sound.mkv").c_str()), S_OK);
        this->m_player->Seek(round * kTenth / 2, round % 3 == 0, kSecond);
        test::PumpMessages();
        this->m_player->Play();
        this->m_player->Seek(kTenth, false, 0);
        test::PumpMessages();
        EXPECT_EQ(this->m_player->Stop(), S_OK);
        EXPECT_EQ(this->m_player->GetState(), VIDEO_PLAYER_NO_FILE);
        EXPECT_FALSE(this->m_player->IsOpen());
    }
    test::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(this->OpenAndAwaitFrames("zero.mkv"));
    EXPECT_TRUE(this->m_player->IsOpen());
}

}  // namespace

}  // namespace video_player_test
