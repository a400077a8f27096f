// The frames a decode owes at the end of the file, and when they are worth
// decoding once more from the key frame before: only where the decoder, as
// it drained, dropped frames it decoded before it first gave one out, never
// after a decode that went on for long and lost a frame on its way or at
// its end (decoding once more from before its start, up to the end, could
// give none of them), and never again once decoding once more gave none.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/internal/owed_frames.h"

namespace platform_owed_frames_test {

namespace {

using platform::media::OwedFrames;

constexpr int64_t kKeyFrame = 100;

std::vector<int64_t> Stamps(int64_t first, int64_t last) {
    std::vector<int64_t> stamps;
    for (int64_t stamp = first; stamp <= last; ++stamp)
        stamps.push_back(stamp);
    return stamps;
}

// A packet sent to the decoder, or a frame it gave out.
struct Event {
    bool sent;
    int64_t stamp;
};

std::vector<Event> Sent(std::vector<int64_t> stamps) {
    std::vector<Event> events;
    for (const int64_t stamp : stamps)
        events.push_back({true, stamp});
    return events;
}

std::vector<Event> Given(std::vector<int64_t> stamps) {
    std::vector<Event> events;
    for (const int64_t stamp : stamps)
        events.push_back({false, stamp});
    return events;
}

std::vector<Event> Then(std::vector<Event> first, const std::vector<Event>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A decode from the key frame to last in order, each frame given out two
// packets later (the rest as it drains), but for lost, which never comes.
std::vector<Event> LongDecode(int64_t last, int64_t lost) {
    constexpr int64_t kHeldBack = 2;
    std::vector<Event> events;
    for (int64_t stamp = kKeyFrame; stamp <= last + kHeldBack; ++stamp) {
        if (stamp <= last)
            events.push_back({true, stamp});
        if (stamp - kHeldBack >= kKeyFrame && stamp - kHeldBack != lost)
            events.push_back({false, stamp - kHeldBack});
    }
    return events;
}

TEST(OwedFrames, DecodesAgainOnlyWhatTheDrainDroppedAfterTheStart) {
    constexpr std::optional<int64_t> kNone;
    const struct {
        std::string name;
        std::vector<Event> events;
        std::optional<int64_t> decodeAgainBefore;
    } cases[] = {
        {"a key frame near the end, nothing given", Sent({kKeyFrame, 102, 101}), kKeyFrame},
        {"the key frame given as it drained, the frames after it dropped",
         Then(Sent({kKeyFrame, 102, 101}), Given({kKeyFrame})), kKeyFrame},
        {"leading B-frames shown before the key frame owe nothing", Sent({kKeyFrame, 98, 99}), kKeyFrame},
        {"every frame given", Then(Sent({kKeyFrame, 102, 101}), Given({kKeyFrame, 101, 102})), kNone},
        {"a long decode that lost a frame on its way", LongDecode(400, 390), kNone},
        {"a long decode whose last packet gave no frame", LongDecode(400, 400), kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwedFrames owed;
        for (const Event& event : c.events) {
            if (event.sent)
                owed.Sent(event.stamp);
            else
                EXPECT_TRUE(owed.Take(event.stamp)) << event.stamp;
        }
        EXPECT_EQ(owed.DecodeAgainBefore(), c.decodeAgainBefore);
    }
}

TEST(OwedFrames, DecodingOnceMoreGivesTheOwedFramesInOrderAndStopsWhenItGivesNone) {
    constexpr int64_t kKeyFrameBefore = 50;
    OwedFrames first;
    for (const int64_t stamp : {kKeyFrame, int64_t{103}, int64_t{101}, int64_t{102}})
        first.Sent(stamp);
    EXPECT_TRUE(first.Take(kKeyFrame));
    ASSERT_EQ(first.DecodeAgainBefore(), kKeyFrame);

    // From the key frame before: only 101 to 103 come out, once each.
    OwedFrames again;
    again.DecodeAgain(first);
    std::vector<int64_t> given;
    for (const int64_t stamp : Stamps(kKeyFrameBefore, 103)) {
        again.Sent(stamp);
        if (again.Take(stamp))
            given.push_back(stamp);
    }
    EXPECT_EQ(given, (std::vector<int64_t>{101, 102, 103}));
    EXPECT_EQ(again.DecodeAgainBefore(), std::nullopt);

    // Decoding once more that gives none of them asks for no further round.
    OwedFrames fruitless;
    fruitless.DecodeAgain(first);
    for (const int64_t stamp : Stamps(kKeyFrameBefore, kKeyFrame)) {
        fruitless.Sent(stamp);
        EXPECT_FALSE(fruitless.Take(stamp)) << stamp;
    }
    EXPECT_EQ(fruitless.DecodeAgainBefore(), std::nullopt);
}

}  // namespace

}  // namespace platform_owed_frames_test
