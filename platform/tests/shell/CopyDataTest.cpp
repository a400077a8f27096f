/*
 * Tests how WM_COPYDATA reaches a window through a Unix socket and how the handler's result comes
 * back. A request is a header followed by its payload, written to the socket of the window's
 * class, and the answer is a Reply. The window's thread has to handle messages meanwhile, so
 * senders run on another thread through SendWhilePumping or face a window in another process. The
 * fixture tests cover delivery, refusal, time-outs and clean-up; the later ones cover which folder
 * holds the sockets, and two peer processes side by side. The handler, time-out, user check and
 * log writer are global settings, so tests put them back.
 */
#include "TestWindow.h"

#include "platform/shell/window_endpoint.h"
#include "platform/shell/window_socket.h"
#include "platform/win32/handles.h"
#include "platform/win32/path.h"
#include "platform/win32/process.h"
#include "platform/win32/program_log.h"
#include "platform/win32/utf8.h"
#include "platform/tests/win32/ScratchFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SharedFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform_copy_data_test {

using namespace platform::shell;

namespace {

// The class name ties everything together: sockets are looked up by it, their file names start
// with a prefix made from it, and FindWindowW searches for it.
constexpr wchar_t kPeerClass[] = L"OrvalenCopyDataPeer";

// What the handler saw of one WM_COPYDATA.
struct Received {
    ULONG_PTR dwData = 0;
    std::vector<BYTE> bytes;
    // Kept apart from the bytes, because an empty vector looks the same for a null pointer and for
    // a valid one with no data.
    bool dataWasNull = false;
    // Starts at 1 so that the expected 0 must really have come from the message.
    WPARAM sender = 1;
};

// A request sent over a raw connection, as any program of the user could.
struct RawOutcome {
    // False covers a failed connection, a connection closed without an answer and ten seconds of
    // silence. The reply means something only when this is true.
    bool replied = false;
    Reply reply;
};

// Sends the header and payload as raw bytes, so a test can put anything in either. A smaller
// sendBytes cuts the request short while the connection stays open for the reply.
RawOutcome RawRequest(const std::filesystem::path& socketPath, RequestHeader header, const std::string& payload,
                      std::size_t sendBytes = SIZE_MAX) {
    RawOutcome outcome;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return outcome;
    }
    std::string wire(reinterpret_cast<const char*>(&header), sizeof header);
    wire += payload;
    WriteExactly(fd, wire.data(), std::min(sendBytes, wire.size()), std::nullopt);
    // The result rests on the reply alone, since a receiver that refuses may close before taking
    // all the bytes. The deadline keeps a silent one from hanging the test.
    outcome.replied = ReadExactly(fd, &outcome.reply, sizeof outcome.reply,
                                  std::chrono::steady_clock::now() + std::chrono::seconds(10));
    close(fd);
    return outcome;
}

// Builds a valid request and leaves the other fields, such as magic, at their defaults. Tests for
// refusal then spoil a single field of it.
RequestHeader CopyDataHeader(HWND target, ULONG_PTR dwData, std::size_t size) {
    RequestHeader header;
    header.kind = static_cast<std::uint32_t>(RequestKind::kCopyData);
    header.target = reinterpret_cast<std::uintptr_t>(target);
    header.dwData = dwData;
    header.size = static_cast<std::uint32_t>(size);
    return header;
}

// Runs a request on another thread while this one, the window's, handles it.
RawOutcome SendWhilePumping(const std::function<RawOutcome()>& request) {
    RawOutcome outcome;
    // Set only after the outcome is stored. The outcome itself is read after the join, so it needs
    // no lock.
    std::atomic<bool> done{false};
    std::thread sender([&] {
        outcome = request();
        done = true;
    });
    // An expectation rather than an assertion, so that a time-out still reaches the join;
    // destroying a thread that was not joined would end the program.
    EXPECT_TRUE(shelltest::PumpUntil([&] { return done.load(); }));
    sender.join();
    return outcome;
}

// Names a user id one above the real one, so that a connection seems to come from someone else
// without needing a second account.
std::optional<uid_t> ForeignUser(int) { return geteuid() + 1; }

// Gives each test a window of the peer class, the path of its socket and a list of what the
// handler received.
class CopyDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is in place before the window exists, so no message to the new window can
        // meet an earlier handler.
        shelltest::CurrentHandler() = [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_COPYDATA)
                return std::nullopt;
            auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            // The value 99 makes the handler fail before it records anything, which serves the
            // test of throwing handlers.
            if (copy->dwData == 99)
                throw std::runtime_error("handler failed");
            Received r;
            r.dwData = copy->dwData;
            r.dataWasNull = copy->lpData == nullptr;
            r.sender = wParam;
            // Reads exactly cbData bytes: a delivery of fewer would be caught by the sanitizer.
            const BYTE* bytes = static_cast<const BYTE*>(copy->lpData);
            r.bytes.assign(bytes, bytes + copy->cbData);
            received.push_back(r);
            // The added 1000 separates a handled empty payload, which answers 1000, from the 0
            // that stands for a failed handler.
            return static_cast<LRESULT>(1000 + copy->cbData);
        };
        window = shelltest::CreateTestWindow(kPeerClass);
        ASSERT_NE(window, nullptr);
        std::optional<std::filesystem::path> path = ListeningSocketOf(kPeerClass);
        ASSERT_TRUE(path);
        socketPath = *path;
    }
    void TearDown() override {
        // Runs after a failed assertion too, so a replaced user check or a shortened time-out
        // cannot leak into the next test.
        SetPeerUidReaderForTesting(nullptr);
        SetRequestTimeoutForTesting(std::chrono::milliseconds(2000));
        // The test of the socket's end destroys this window itself.
        if (IsWindow(window))
            DestroyWindow(window);
        // The handler captures this fixture and must not outlive it.
        shelltest::CurrentHandler() = nullptr;
    }

    HWND window = nullptr;
    std::filesystem::path socketPath;
    std::vector<Received> received;
};

TEST_F(CopyDataTest, PayloadsArriveWithExactlyTheirBytesAndTheHandlersResultGoesBack) {
    struct Case {
        std::string payload;
        ULONG_PTR dwData;
    };
    // The second payload needs its length of 10 spelled out, since its embedded zeros would
    // otherwise end it after the w. The last is exactly the largest size allowed; the next test
    // goes one byte over.
    const Case cases[] = {
        {std::string("C:\\no\\terminator.ovtrace"), 1},  // no NUL within cbData
        {std::string("w\0i\0d\0e\0\0\0", 10), 2},
        {std::string(), 3},
        {std::string(kMaxPayloadBytes, 'x'), 4},
    };
    for (const Case& c : cases) {
        received.clear();
        RawOutcome outcome = SendWhilePumping(
            [&] { return RawRequest(socketPath, CopyDataHeader(window, c.dwData, c.payload.size()), c.payload); });
        ASSERT_TRUE(outcome.replied) << c.dwData;
        EXPECT_EQ(outcome.reply.status, 0u);
        // The first payload has 24 bytes, so its answer is 1024.
        EXPECT_EQ(outcome.reply.value, static_cast<std::int64_t>(1000 + c.payload.size()));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].dwData, c.dwData);
        EXPECT_EQ(std::string(received[0].bytes.begin(), received[0].bytes.end()), c.payload);
        EXPECT_EQ(received[0].dataWasNull, c.payload.empty());
        EXPECT_EQ(received[0].sender, 0u) << "another process's handle means nothing here";
    }
}

// There are two kinds of refusal here. A request that breaks the rules, or comes from another
// user, gets no reply at all, while a well-formed one for an unknown window is answered with a
// non-zero status.
TEST_F(CopyDataTest, RequestsThatMustNotReachTheHandler) {
    const std::string tooLong(kMaxPayloadBytes + 1, 'x');
    EXPECT_FALSE(SendWhilePumping([&] {
                     return RawRequest(socketPath, CopyDataHeader(window, 1, tooLong.size()), tooLong);
                 }).replied);

    // The size matches the payload abc, so the wrong magic is the only reason to refuse.
    RequestHeader badMagic = CopyDataHeader(window, 1, 3);
    badMagic.magic = 0x12345678;
    EXPECT_FALSE(SendWhilePumping([&] { return RawRequest(socketPath, badMagic, "abc"); }).replied);

    RequestHeader otherMessage = CopyDataHeader(window, 1, 0);
    otherMessage.kind = 7;
    EXPECT_FALSE(SendWhilePumping([&] { return RawRequest(socketPath, otherMessage, ""); }).replied);

    RawOutcome wrongTarget =
        SendWhilePumping([&] { return RawRequest(socketPath, CopyDataHeader(HWND(0x1234), 1, 1), "a"); });
    EXPECT_TRUE(wrongTarget.replied);
    EXPECT_NE(wrongTarget.reply.status, 0u);

    // The request itself is valid; only the reported user differs.
    SetPeerUidReaderForTesting(&ForeignUser);
    EXPECT_FALSE(SendWhilePumping([&] { return RawRequest(socketPath, CopyDataHeader(window, 1, 1), "a"); }).replied);
    SetPeerUidReaderForTesting(nullptr);

    // One check at the end covers all five requests, since the handler would have recorded a
    // delivery from any of them.
    EXPECT_TRUE(received.empty());
}

TEST_F(CopyDataTest, StalledPeerIsDroppedWithoutHoldingOthersUp) {
    // A short time-out lets the stalled sender be dropped well within the ten seconds it waits for
    // a reply.
    SetRequestTimeoutForTesting(std::chrono::milliseconds(300));
    std::atomic<bool> stalledDone{false};
    // Starts true so that the false checked below must come from the thread. It is read only after
    // the join, so it need not be atomic.
    bool stalledReplied = true;
    std::thread stalled([&] {
        // Half a header, then nothing: the receiver gives up at its time-out.
        stalledReplied = RawRequest(socketPath, CopyDataHeader(window, 1, 3), "abc", sizeof(RequestHeader) / 2).replied;
        stalledDone = true;
    });
    RawOutcome other =
        SendWhilePumping([&] { return RawRequest(socketPath, CopyDataHeader(window, 5, 2), "ok"); });
    EXPECT_TRUE(other.replied);
    EXPECT_EQ(other.reply.value, 1002);
    // Messages go on being handled here until the stalled sender has seen its connection end.
    EXPECT_TRUE(shelltest::PumpUntil([&] { return stalledDone.load(); }));
    stalled.join();
    EXPECT_FALSE(stalledReplied);
    ASSERT_EQ(received.size(), 1u);
    // The value 5 belongs to the complete request, so the half-sent one never reached the handler.
    EXPECT_EQ(received[0].dwData, 5u);
}

// The exception must not escape into the message loop. The sender still gets a reply, with value
// 0, and the next request is answered normally with 1000 + 1.
TEST_F(CopyDataTest, HandlerThatThrowsAnswersZeroAndTheWindowGoesOn) {
    RawOutcome thrown = SendWhilePumping([&] { return RawRequest(socketPath, CopyDataHeader(window, 99, 1), "a"); });
    EXPECT_TRUE(thrown.replied);
    EXPECT_EQ(thrown.reply.value, 0);
    RawOutcome next = SendWhilePumping([&] { return RawRequest(socketPath, CopyDataHeader(window, 6, 1), "b"); });
    EXPECT_EQ(next.reply.value, 1001);
}

TEST_F(CopyDataTest, SocketGoesWithTheClassesLastWindow) {
    EXPECT_TRUE(std::filesystem::exists(socketPath));
    // A second window of the class keeps the socket alive when the first is destroyed; the file
    // goes only with the last one.
    HWND second = shelltest::CreateTestWindow(kPeerClass);
    DestroyWindow(window);
    EXPECT_TRUE(std::filesystem::exists(socketPath));
    DestroyWindow(second);
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    EXPECT_FALSE(ListeningSocketOf(kPeerClass));
}

// --- A folder another user made first ---------------------------------------

std::vector<std::wstring>& LoggedLines() {
    static std::vector<std::wstring> lines;
    return lines;
}

// The log writer is a plain function that cannot capture anything, so the lines go to a shared
// list. Each use has to clear that list first.
void RecordLine(const std::wstring& text) { LoggedLines().push_back(text); }

// Without a runtime folder the sockets' folder is in the temporary folder; when
// that is every user's (TMPDIR=/tmp) another user may have made the folder's
// name first. Requests then come through the user's own temporary folder, the
// log says so, and the window answers them there.
TEST(CopyDataTakenFolder, AFolderAnotherUserMadeFirstIsLoggedAndRequestsComeThroughTheUsersOwn) {
    if (!test::SharedFolder::CanPlantForAnotherUser())
        GTEST_SKIP() << "only the superuser can make files of another user";
    // Must equal the name SocketFolder uses, effective user id included, or the planted item would
    // not be in its way.
    const std::string name = "orvalen-windows-" + std::to_string(geteuid());
    struct Case {
        const char* name;
        std::function<bool(const test::SharedFolder&, const std::filesystem::path& own)> plant;
    };
    // In the second case the target belongs to the user but the link does not, and that alone must
    // be enough to pass it over.
    const Case cases[] = {
        {"another user's folder", [&](auto& f, auto&) { return f.Folder(name); }},
        {"another user's link to a folder of the user's", [&](auto& f, auto& own) { return f.Link(name, own); }},
        {"another user's file", [&](auto& f, auto&) { return f.File(name, ""); }},
    };
    test::ScopedEnvironment environment;
    // The variable is then removed outright, so the code under test finds it absent and not merely
    // empty.
    environment.Set("XDG_RUNTIME_DIR", "");
    ::unsetenv("XDG_RUNTIME_DIR");
    platform::SetProgramLogWriter(&RecordLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedLines().clear();
        test::SharedFolder shared;
        ScratchFolder usersFolder;
        ASSERT_TRUE(c.plant(shared, usersFolder.Path()));
        test::ScopedEnvironment temporary;
        temporary.Set("TMPDIR", shared.Path().string());
        const std::filesystem::path own =
            std::filesystem::path(platform::WideToNative(platform::PrivateTempFolder())) / name;

        EXPECT_EQ(SocketFolder(), own);
        // Answers with the bare byte count, so the payload trace gives 5.
        shelltest::CurrentHandler() = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_COPYDATA)
                return std::nullopt;
            return static_cast<LRESULT>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->cbData);
        };
        HWND window = shelltest::CreateTestWindow(kPeerClass);
        ASSERT_NE(window, nullptr);
        std::optional<std::filesystem::path> socket = ListeningSocketOf(kPeerClass);
        ASSERT_TRUE(socket);
        EXPECT_EQ(socket->parent_path(), own);
        RawOutcome outcome =
            SendWhilePumping([&] { return RawRequest(*socket, CopyDataHeader(window, 1, 5), "trace"); });
        EXPECT_TRUE(outcome.replied);
        EXPECT_EQ(outcome.reply.value, 5);
        DestroyWindow(window);
        shelltest::CurrentHandler() = nullptr;

        // The folder was asked for directly and was needed again for the window, yet only one line
        // may appear. That line has to name both the folder passed over and the one used instead.
        ASSERT_EQ(LoggedLines().size(), 1u) << "said once, however often the folder is asked for";
        EXPECT_NE(LoggedLines()[0].find(platform::NativeToWide((shared / name).string())), std::wstring::npos);
        EXPECT_NE(LoggedLines()[0].find(platform::NativeToWide(own.string())), std::wstring::npos);
        EXPECT_TRUE(std::filesystem::is_empty(usersFolder.Path())) << "nothing went through the link";
    }
    platform::SetProgramLogWriter(nullptr);
}

// A temporary folder so deep that no socket's name in it fits the system's
// limit (108 bytes) is passed over the same way.
TEST(CopyDataTakenFolder, AFolderTooDeepForSocketNamesIsLoggedAndTheUsersOwnServes) {
    ScratchFolder root;
    // This one component takes 100 of the 108 bytes, and the 16 characters of orvalen-windows-
    // alone overrun the rest.
    const std::filesystem::path deep = root.Path() / std::string(100, 'd');
    std::filesystem::create_directories(deep);
    test::ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", "");
    ::unsetenv("XDG_RUNTIME_DIR");
    environment.Set("TMPDIR", deep.string());
    platform::SetProgramLogWriter(&RecordLine);
    LoggedLines().clear();
    const std::string name = "orvalen-windows-" + std::to_string(geteuid());
    EXPECT_EQ(SocketFolder(), std::filesystem::path(platform::WideToNative(platform::PrivateTempFolder())) / name);
    platform::SetProgramLogWriter(nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_NE(LoggedLines()[0].find(L"too deep"), std::wstring::npos) << platform::WideToUtf8(LoggedLines()[0]);
}

// --- Two processes -------------------------------------------------------

// The peer program: run by the test below as a process of its own (the
// environment tells it so), it answers WM_COPYDATA until told to quit.
//   dwData 1: returns the bytes' sum plus 65536 * cbData;
//   dwData 2: returns its process id;
//   dwData 3: quits.
TEST(CopyDataPeer, Serve) {
    // In an ordinary run the variable is missing and the test skips itself. The parent sets it
    // just while starting the peers.
    const char* runtime = std::getenv("ORVALEN_TEST_PEER_RUNTIME");
    if (runtime == nullptr)
        GTEST_SKIP() << "run by CopyDataAcrossProcesses only";
    // The peers must share the parent's runtime folder, or neither side would find the other's
    // sockets.
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    shelltest::CurrentHandler() = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_COPYDATA)
            return std::nullopt;
        auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        if (copy->dwData == 2)
            return static_cast<LRESULT>(getpid());
        if (copy->dwData == 3) {
            // Ends the loop below, but the handler still returns first, so the sender receives its
            // 1.
            PostQuitMessage(0);
            return 1;
        }
        // Having the count in the upper part shows lost bytes that a sum alone would miss: abc
        // gives 65536 * 3 + 97 + 98 + 99 = 196902.
        LRESULT sum = 65536 * static_cast<LRESULT>(copy->cbData);
        for (DWORD i = 0; i < copy->cbData; ++i)
            sum += static_cast<const BYTE*>(copy->lpData)[i];
        return sum;
    };
    HWND window = shelltest::CreateTestWindow(kPeerClass);
    ASSERT_NE(window, nullptr);
    shelltest::RunUntilQuit(window, 30000);
}

// Each instance has a socket file of its own, and these share the class's prefix, so the number of
// matches is the number of peers listening. The folder must exist, which the caller has checked.
std::size_t SocketsOfPeers() {
    std::size_t count = 0;
    std::optional<std::filesystem::path> folder = SocketFolder();
    std::string prefix = SocketPrefix(kPeerClass);
    for (const auto& entry : std::filesystem::directory_iterator(*folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            ++count;
    return count;
}

// Sends the way a Windows program would, with a null pointer for an empty payload. SendMessageW
// returns only when the answer is there, so the local structure lives long enough.
LRESULT Send(HWND target, ULONG_PTR dwData, const std::string& payload) {
    COPYDATASTRUCT copy{dwData, static_cast<DWORD>(payload.size()), payload.empty() ? nullptr : (void*)payload.data()};
    return SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

TEST(CopyDataAcrossProcesses, TwoInstancesStartedTogetherEachAnswerOnTheirOwnSocket) {
    std::optional<std::filesystem::path> folder = SocketFolder();
    ASSERT_TRUE(folder);
    // Set just long enough for both children to inherit it, then removed from this process again.
    setenv("ORVALEN_TEST_PEER_RUNTIME", getenv("XDG_RUNTIME_DIR"), 1);
    // The peers are this same test program, started with a filter that picks the serving test
    // alone.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> argv{self, "--gtest_filter=CopyDataPeer.Serve"};
    HANDLE peers[2] = {platform::StartProcess(self, argv, ""), platform::StartProcess(self, argv, "")};
    unsetenv("ORVALEN_TEST_PEER_RUNTIME");
    ASSERT_TRUE(peers[0] && peers[1]);
    // Waits up to 2000 * 10 ms = 20 seconds for both sockets to appear.
    for (int i = 0; i < 2000 && SocketsOfPeers() < 2; ++i)
        Sleep(10);
    ASSERT_EQ(SocketsOfPeers(), 2u);

    // Either peer may be found first. The test does not assume which, and tells them apart by
    // process id.
    HWND first = FindWindowW(kPeerClass, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindWindowW(kPeerClass, L"another title"), nullptr);
    EXPECT_FALSE(IsWindow(first)) << "not a window of this process";
    LRESULT firstPid = Send(first, 2, "");
    EXPECT_GT(firstPid, 0);

    EXPECT_EQ(Send(first, 1, "abc"), 65536 * 3 + 'a' + 'b' + 'c');
    // The zero byte adds nothing to the sum but is still counted: 196608 + 97 + 98 = 196803. Text
    // cut at the zero would give 65536 + 97.
    EXPECT_EQ(Send(first, 1, std::string("a\0b", 3)), 65536 * 3 + 'a' + 'b');
    EXPECT_EQ(Send(first, 1, ""), 0);
    EXPECT_EQ(Send(first, 1, std::string(kMaxPayloadBytes + 1, 'x')), 0) << "too long: refused";
    EXPECT_EQ(SendMessageW(first, WM_USER + 5, 1, 2), 0) << "only WM_COPYDATA crosses";

    EXPECT_EQ(Send(first, 3, ""), 1);
    // The quitting peer ends; then the other is the one found.
    for (int i = 0; i < 2000 && SocketsOfPeers() > 1; ++i)
        Sleep(10);
    HWND second = FindWindowW(kPeerClass, nullptr);
    ASSERT_NE(second, nullptr);
    LRESULT secondPid = Send(second, 2, "");
    EXPECT_GT(secondPid, 0);
    // Two different ids show that the second answer came from the other process through its own
    // socket.
    EXPECT_NE(secondPid, firstPid);
    EXPECT_EQ(Send(second, 3, ""), 1);
    for (HANDLE p : peers) {
        EXPECT_EQ(WaitForSingleObject(p, 20000), WAIT_OBJECT_0);
        // Starts at 1 so that a failed query cannot pass for success. An exit code of 0 also means
        // the peer's own test checks held.
        DWORD code = 1;
        GetExitCodeProcess(p, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(p);
    }
}

}  // namespace

}  // namespace platform_copy_data_test
