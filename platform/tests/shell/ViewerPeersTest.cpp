// Several processes with a window of one class each, as several viewers
// running at once: started by the tests below from this very program, one of
// them stopped (SIGSTOP), one ended by SIGTERM with its socket left behind.
// Every wait is bounded, so that a fault fails a test instead of hanging it.
#include "TestWindow.h"

#include "platform/shell/window_socket.h"
#include "platform/win32/utf8.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform_viewer_peers_test {
namespace {

using namespace std::chrono_literals;
using platform::shell::SocketFolder;
using platform::shell::SocketName;

constexpr wchar_t kPeerClass[] = L"OrvalenViewerPeer";
constexpr char kRuntimeVariable[] = "ORVALEN_TEST_VIEWER_PEER_RUNTIME";
constexpr char kTitleVariable[] = "ORVALEN_TEST_VIEWER_PEER_TITLE";
// What a peer answers for dwData kAskPid: its process id; for anything else
// the number of bytes it received.
constexpr ULONG_PTR kAskPid = 1;
// How long a test waits for any one step before it gives up and fails.
constexpr auto kStepLimit = 20s;

LRESULT Send(HWND target, ULONG_PTR dwData, const std::string& payload) {
    COPYDATASTRUCT copy{dwData, static_cast<DWORD>(payload.size()),
                        payload.empty() ? nullptr : const_cast<char*>(payload.data())};
    return SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

// The peers a test started, as process ids; all of them are killed (also
// stopped ones) and reaped when the object goes.
class Peers {
public:
    ~Peers() { KillAll(); }

    // Starts this program as a peer whose window has the title.
    pid_t Start(const std::string& title) {
        pid_t pid = test::StartTestProcess("ViewerPeer.Serve", {std::string(kRuntimeVariable) + "=" +
                                                                    std::getenv("XDG_RUNTIME_DIR"),
                                                                std::string(kTitleVariable) + "=" + title});
        if (pid != 0)
            m_pids.push_back(pid);
        return pid;
    }

    // Waits until every peer listens on its socket.
    bool AwaitListening() const {
        return Await([&] {
            for (pid_t pid : m_pids)
                if (!std::filesystem::exists(SocketPath(pid)))
                    return false;
            return true;
        });
    }

    void KillAll() {
        for (pid_t pid : m_pids)
            test::KillAndReap(pid);
        m_pids.clear();
    }

    static std::filesystem::path SocketPath(pid_t pid) { return *SocketFolder() / SocketName(kPeerClass, pid); }

    // Polls the condition until it holds or the step limit passes.
    static bool Await(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

private:
    std::vector<pid_t> m_pids;
};

// Runs a step on a thread of its own: its result, or nothing when it did not
// end within the step limit. Then the peers are killed, which ends the
// step's waits on them, so that the thread can be joined.
template <class Result>
std::optional<Result> Bounded(Peers& peers, const std::function<Result()>& step) {
    std::future<Result> result = std::async(std::launch::async, step);
    if (result.wait_for(kStepLimit) == std::future_status::ready)
        return result.get();
    peers.KillAll();
    result.wait();
    return std::nullopt;
}

// A step's result and how long it took.
template <class Result>
struct Timed {
    Result value{};
    std::chrono::milliseconds took{};
    DWORD error = 0;  // the last error after the step
};

template <class Result>
std::optional<Timed<Result>> TimedStep(Peers& peers, const std::function<Result()>& step) {
    return Bounded<Timed<Result>>(peers, [&] {
        Timed<Result> timed;
        const auto start = std::chrono::steady_clock::now();
        SetLastError(0);
        timed.value = step();
        timed.error = GetLastError();
        timed.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return timed;
    });
}

std::optional<Timed<HWND>> Find(Peers& peers, const std::wstring& title) {
    return TimedStep<HWND>(peers, [&] { return FindWindowW(kPeerClass, title.c_str()); });
}

std::optional<Timed<LRESULT>> AskPid(Peers& peers, HWND window) {
    return TimedStep<LRESULT>(peers, [&] { return Send(window, kAskPid, ""); });
}

// Whether a process has ended (it may not be reaped yet).
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Shorter waits of the sending side for the test, restored when it ends.
class ShortSendTimeouts {
public:
    ShortSendTimeouts() { platform::shell::SetSendTimeoutsForTesting(1000ms, 2000ms); }
    ~ShortSendTimeouts() { platform::shell::SetSendTimeoutsForTesting(std::nullopt, std::nullopt); }
};

}  // namespace

// The peer program: runs only as a process that a test below starts (the
// environment tells it so). Its window has the title given and answers
// WM_COPYDATA until the test kills it; it never outlives the test.
TEST(ViewerPeer, Serve) {
    const char* runtime = std::getenv(kRuntimeVariable);
    const char* title = std::getenv(kTitleVariable);
    if (runtime == nullptr || title == nullptr)
        GTEST_SKIP() << "runs only as a peer that the viewer peer tests start";
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // also when stopped
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    shelltest::CurrentHandler() = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_COPYDATA)
            return std::nullopt;
        auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        return copy->dwData == kAskPid ? static_cast<LRESULT>(getpid()) : static_cast<LRESULT>(copy->cbData);
    };
    // Titled as it is made: its socket, which tells the test that it
    // listens, appears with the window, and a search may come at once.
    HWND window = shelltest::CreateTestWindow(kPeerClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr,
                                              RECT{40, 40, 440, 340}, platform::Utf8ToWide(title).c_str());
    ASSERT_NE(window, nullptr);
    shelltest::RunUntilQuit(window, 120000);
    shelltest::CurrentHandler() = nullptr;
}

TEST(ViewerPeers, EachTitleIsFoundInItsOwnProcessAndAMissingOneAtOnce) {
    Peers peers;
    std::vector<pid_t> pids;
    for (int i = 0; i < 3; ++i)
        pids.push_back(peers.Start("viewer " + std::to_string(i)));
    ASSERT_TRUE(peers.AwaitListening());

    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::optional<Timed<HWND>> found = Find(peers, L"viewer " + std::to_wstring(i));
        ASSERT_TRUE(found) << "no answer within the step limit";
        ASSERT_NE(found->value, nullptr) << i;
        std::optional<Timed<LRESULT>> owner = AskPid(peers, found->value);
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->value, pids[i]) << "a handle that reaches the window's own process";
        EXPECT_EQ(owner->error, 0u) << i;
    }
    // A title none of them has: each answers from its own windows only, at once.
    std::optional<Timed<HWND>> missing = Find(peers, L"no viewer has this title");
    ASSERT_TRUE(missing) << "the request bounced between the viewers";
    EXPECT_EQ(missing->value, nullptr);
    EXPECT_LT(missing->took, 5000ms);
}

TEST(ViewerPeers, StoppedAndEndedViewersHoldUpNoCaller) {
    ShortSendTimeouts timeouts;
    Peers peers;
    const pid_t live = peers.Start("live");
    const pid_t stopped = peers.Start("stopped");
    const pid_t ended = peers.Start("ended");
    ASSERT_TRUE(peers.AwaitListening());
    std::optional<Timed<HWND>> stoppedWindow = Find(peers, L"stopped");
    ASSERT_TRUE(stoppedWindow && stoppedWindow->value);

    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    ASSERT_EQ(::kill(ended, SIGTERM), 0);
    // Ended but not reaped yet, as under a launcher that has not looked: its
    // socket stays behind.
    ASSERT_TRUE(Peers::Await([&] { return HasEnded(ended); }));
    EXPECT_TRUE(std::filesystem::exists(Peers::SocketPath(ended)));

    std::optional<Timed<HWND>> liveWindow = Find(peers, L"live");
    ASSERT_TRUE(liveWindow) << "a stopped viewer held the search up";
    ASSERT_NE(liveWindow->value, nullptr);
    std::optional<Timed<LRESULT>> livePid = AskPid(peers, liveWindow->value);
    ASSERT_TRUE(livePid);
    EXPECT_EQ(livePid->value, live);

    // A title that only the stopped viewer has, or none: null once the
    // search's deadline passed; the ended viewer's socket is gone then.
    for (const wchar_t* title : {L"stopped", L"no viewer has this title"}) {
        std::optional<Timed<HWND>> none = Find(peers, title);
        ASSERT_TRUE(none) << "a stopped viewer held the search up";
        EXPECT_EQ(none->value, nullptr);
        EXPECT_LT(none->took, 4000ms);
    }
    EXPECT_FALSE(std::filesystem::exists(Peers::SocketPath(ended)));
    EXPECT_TRUE(std::filesystem::exists(Peers::SocketPath(stopped))) << "its owner lives";

    // WM_COPYDATA to the stopped viewer fails after the deadline, also with a
    // payload larger than the socket takes without a reader.
    for (std::size_t size : {std::size_t{0}, std::size_t{platform::shell::kMaxPayloadBytes}}) {
        std::optional<Timed<LRESULT>> sent =
            TimedStep<LRESULT>(peers, [&] { return Send(stoppedWindow->value, 7, std::string(size, 'x')); });
        ASSERT_TRUE(sent) << "the sender waited for a stopped viewer without end";
        EXPECT_EQ(sent->value, 0);
        EXPECT_EQ(sent->error, static_cast<DWORD>(ERROR_TIMEOUT));
        EXPECT_GE(sent->took, 1500ms);
        EXPECT_LT(sent->took, 6000ms);
    }

    // Many searches at once, each waiting for the stopped viewer, leave the
    // live one free for a real request.
    std::optional<LRESULT> afterSearches = Bounded<LRESULT>(peers, [&] {
        std::vector<std::future<HWND>> searches;
        for (int i = 0; i < 12; ++i)
            searches.push_back(std::async(std::launch::async, [] { return FindWindowW(kPeerClass, L"nobody"); }));
        std::this_thread::sleep_for(200ms);  // the searches are under way
        LRESULT answer = Send(liveWindow->value, 9, std::string(100, 'y'));
        for (auto& search : searches)
            search.get();
        return answer;
    });
    ASSERT_TRUE(afterSearches);
    EXPECT_EQ(*afterSearches, 100);
    // The stopped viewer's listen queue is full by now: the live one is still found.
    std::optional<Timed<HWND>> again = Find(peers, L"live");
    ASSERT_TRUE(again);
    EXPECT_NE(again->value, nullptr);

    // Going on again, the stopped viewer answers.
    ASSERT_EQ(::kill(stopped, SIGCONT), 0);
    std::optional<Timed<LRESULT>> resumed = AskPid(peers, stoppedWindow->value);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->value, stopped);
}

}  // namespace platform_viewer_peers_test
