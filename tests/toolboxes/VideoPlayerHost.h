// The video window as the players' tests host it, and the fixture around one
// player in it: the window hands each posted "VideoPlayerEvent" to its player
// as the Video box's video window does (none after the owner let go of it)
// and records the event it carried. Playback follows a clock the tests move
// by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/GraphEx.h"
#include "platform/media/mfapi.h"
#include "platform/media/mfmediaengine.h"
#include "platform/shell/objbase.h"
#include "platform/tests/media/ManualClock.h"
#include "platform/tests/media/MediaFiles.h"
#include "platform/user/winuser.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/video/CVideoPlayer10.h"
#include "toolboxes/video/CVideoPlayer7.h"

namespace video_player_host {

using media_test::kSecond;
using media_test::kTenth;

constexpr int kWidth = 160;  // the host window's client size, pixels
constexpr int kHeight = 120;

// The players, with what their events carry and when a file shows frames.
struct MediaEngine {
    using Player = CVideoPlayer10;
    static constexpr const char* kName = "MediaEngine";
    static constexpr bool kEventInLParam = false;  // the engine's event, in wParam
    static constexpr LONGLONG kReady = MF_MEDIA_ENGINE_EVENT_CANPLAYTHROUGH;
    static constexpr LONGLONG kSeeked = MF_MEDIA_ENGINE_EVENT_SEEKED;
    static constexpr bool kPausesBeforeSeeking = false;
};
struct MediaSession {
    using Player = CVideoPlayer7;
    static constexpr const char* kName = "MediaSession";
    static constexpr bool kEventInLParam = true;  // the session's event type, in lParam
    // The session shows a frame at rate 0 once the file opened and after each
    // seek; a shown frame is paused before the next seek.
    static constexpr LONGLONG kReady = MESessionScrubSampleComplete;
    static constexpr LONGLONG kSeeked = MESessionScrubSampleComplete;
    static constexpr bool kPausesBeforeSeeking = true;
};

struct Host {
    HWND window = nullptr;
    CVideoPlayer* player = nullptr;
    bool eventInLParam = false;
    std::vector<LONGLONG> events;
};

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetVideoPlayerEventMessage()) {
        auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (host && host->player) {
            host->events.push_back(host->eventInLParam ? static_cast<LONGLONG>(lParam)
                                                       : static_cast<LONGLONG>(wParam));
            host->player->OnPlayerEvent(wParam, lParam);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// No background brush: painting leaves the frame the player drew.
inline HWND MakeHostWindow(Host& host, DWORD style) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HostProc;
    windowClass.lpszClassName = L"VideoPlayerTestHost";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"video", style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    return window;
}

// One player of the kind in a host window, and the videos: "zero.mkv" (ten
// frames from 0 on, a tenth each), "late.mkv" (the same from 2 s on) and
// "sound.mkv" (zero.mkv with a sound stream).
template <class Kind>
class PlayerFixture : public testing::Test {
protected:
    using Player = typename Kind::Player;

    static void SetUpTestSuite() {
        s_folder = new media_test::MediaFolder;
        media_test::TestVideoOptions zero;
        zero.firstFrameTenths = 0;
        s_folder->Video("zero.mkv", zero);
        s_folder->Video("late.mkv");
        media_test::TestVideoOptions sound = zero;
        sound.audio = true;
        s_folder->Video("sound.mkv", sound);
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        GraphEx_Init();
        m_host.eventInLParam = Kind::kEventInLParam;
        m_host.window = MakeHostWindow(m_host, HostStyle());
        ASSERT_NE(m_host.window, nullptr);
        ASSERT_EQ(Player::CreateInstance(m_host.window, m_host.window, &m_player), S_OK);
        m_host.player = m_player;
    }
    void TearDown() override {
        // As the video window lets go: Shutdown, Release, and later events dropped.
        if (m_player) {
            m_player->Shutdown();
            m_host.player = nullptr;
            m_player->Release();
        }
        test::PumpMessages();
        DestroyWindow(m_host.window);
        GraphEx_Exit();
        CoUninitialize();
    }
    virtual DWORD HostStyle() const { return WS_POPUP | WS_VISIBLE; }

    static std::wstring File(const char* name) { return s_folder->WidePath(name); }

    int Count(LONGLONG event) const {
        return static_cast<int>(std::count(m_host.events.begin(), m_host.events.end(), event));
    }
    // Hands over posted messages one at a time until the event has been
    // handled count times in all; false when it never comes.
    bool Await(LONGLONG event, int count = 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Count(event) < count) {
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
                continue;
            }
            if (std::chrono::steady_clock::now() > until)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }

    LONGLONG Position(bool relative = false, LONGLONG offset = 0) {
        LONGLONG position = -1;
        EXPECT_EQ(m_player->GetPosition(&position, relative, offset), S_OK);
        return position;
    }

    static inline media_test::MediaFolder* s_folder = nullptr;
    std::shared_ptr<media_test::ManualClock> m_clock = std::make_shared<media_test::ManualClock>();
    media_test::ClockScope m_clockScope{m_clock};
    Host m_host;
    Player* m_player = nullptr;
};

}  // namespace video_player_host
