// A device's requests and its thread: requests fail while the thread is not
// started; on a started thread the driver operations run there in order
// between OnThreadStart and OnThreadEnd, also after one of them throws; the
// disconnect command's result flag and event; polling from the thread's own
// timer and from idle time.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "platform/user/messagequeue.h"
#include "services/import/DeviceCommands.h"
#include "services/import/DeviceManager.h"

namespace device_thread_test {

namespace {

// Signals the event when run; tells the test that what was posted before it ran.
class SignalCommand : public COrvalenCommand {
public:
    explicit SignalCommand(HANDLE event) : m_event(event) {}
    void Execute(UINT, WPARAM, LPARAM) override { SetEvent(m_event); }

private:
    HANDLE m_event;
};

// A driver's device without a source that notes its calls and the threads
// they came on, and starts its thread when asked.
class ThreadDevice : public CDeviceVoidImpl {
public:
    ThreadDevice() : CDeviceVoidImpl(DeviceParams()) {}

    bool StartThread(bool idlePolling = false) {
        m_thread.SetDevice(this);
        m_thread.SetIdlePolling(idlePolling);
        return m_thread.Start();
    }
    DWORD StopThread() { return m_thread.Stop(10'000); }
    bool PostCommand(COrvalenCommand* command) { return m_thread.PostCommand(command); }
    DWORD ThreadId() const { return m_thread.m_nThreadID; }
    UINT_PTR TimerId() const { return m_thread.GetPollTimerId(); }
    // Waits until everything posted so far has run.
    void Sync() {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(PostCommand(new SignalCommand(done)));
        EXPECT_EQ(WaitForSingleObject(done, 10'000), WAIT_OBJECT_0);
        CloseHandle(done);
    }
    void SetActive(bool active) { m_active = active; }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }
    std::vector<DWORD> Threads() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }

    void OnThreadStart() override {
        Note("start");
        if (setTimer)
            m_thread.SetPollTimer(3'600'000);  // never fires while the test runs
    }
    void OnThreadEnd() override { Note("end"); }
    void Poll() override {
        ++polls;
        if (pollEvent != nullptr)
            SetEvent(pollEvent);
    }
    void DoConfigure() override {
        Note("configure");
        if (configureThrows)
            throw std::runtime_error("configuration failed");
    }
    void DoConnect() override { Note("connect"); }
    void DoDisconnect() override {
        Note("disconnect");
        if (disconnectThrows)
            throw std::runtime_error("disconnection failed");
    }
    void DoPrepare() override { Note("prepare"); }
    void DoStartRecording() override { Note("start recording"); }
    void DoPauseRecording() override { Note("pause recording"); }
    void DoContinueRecording() override { Note("continue recording"); }
    void DoStopRecording() override { Note("stop recording"); }
    void DoUndo() override { Note("undo"); }
    void OnBeforeDisconnect() override { Note("before disconnect"); }
    void OnBeforeStopRecording() override { Note("before stop recording"); }

    bool setTimer = false;
    bool configureThrows = false;
    bool disconnectThrows = false;
    std::atomic<int> polls{0};
    HANDLE pollEvent = nullptr;

protected:
    ~ThreadDevice() override = default;

private:
    void Note(const char* call) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back(call);
        m_threads.push_back(GetCurrentThreadId());
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<DWORD> m_threads;
};

// The nine requests, in the order of the driver operations.
const std::vector<std::function<bool(CDevice&)>>& Requests() {
    static const std::vector<std::function<bool(CDevice&)>> requests = {
        &CDevice::Configure,      &CDevice::Connect,           &CDevice::Disconnect,
        &CDevice::Prepare,        &CDevice::StartRecording,    &CDevice::PauseRecording,
        &CDevice::ContinueRecording, &CDevice::StopRecording,  &CDevice::Undo,
    };
    return requests;
}

TEST(DeviceThread, RequestsFailWhileTheThreadIsNotStarted) {
    DevicePtr device(new ThreadDevice);
    auto& calls = static_cast<ThreadDevice&>(*device);
    for (const auto& request : Requests())
        EXPECT_FALSE(request(*device));
    // Only the hooks before queuing ran; the dropped commands leak nothing.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"before disconnect", "before stop recording"}));
}

// A document that also listens for recordings.
class ListeningDocument : public COrvalenDoc, public IRecordingListener {
public:
    void OnStartRecording(CDevice& device) override { started.push_back(&device); }
    std::vector<CDevice*> started;
};

TEST(DeviceThread, StartingARecordingTellsOnlyADocumentThatListens) {
    ListeningDocument listening;
    COrvalenDoc plain;
    for (COrvalenDoc* document : {static_cast<COrvalenDoc*>(&listening), &plain}) {
        DeviceParams params;
        ClearDeviceParams(params);
        params.document = document;
        DevicePtr device(new CDeviceVoidImpl(params));
        EXPECT_FALSE(device->StartRecording());
        if (document == &listening)
            EXPECT_EQ(listening.started, std::vector<CDevice*>{device.get()});
    }
    EXPECT_EQ(listening.started.size(), 1u);
}

TEST(DeviceThread, DriverOperationsRunInOrderOnTheDeviceThreadAlsoAfterOneThrows) {
    DevicePtr device(new ThreadDevice);
    auto& calls = static_cast<ThreadDevice&>(*device);
    calls.configureThrows = true;
    ASSERT_TRUE(calls.StartThread());
    const DWORD thread = calls.ThreadId();
    for (const auto& request : Requests())
        EXPECT_TRUE(request(*device));
    calls.Sync();
    // The driver operations on the device thread, in order; the hooks before
    // queuing on the requesting thread.
    std::map<DWORD, std::vector<std::string>> byThread;
    const std::vector<std::string> all = calls.Calls();
    const std::vector<DWORD> threads = calls.Threads();
    for (std::size_t i = 0; i < all.size(); ++i)
        byThread[threads[i]].push_back(all[i]);
    EXPECT_EQ(byThread.size(), 2u);
    EXPECT_EQ(byThread[thread],
              (std::vector<std::string>{"start", "configure", "connect", "disconnect", "prepare", "start recording",
                                        "pause recording", "continue recording", "stop recording", "undo"}));
    EXPECT_EQ(byThread[GetCurrentThreadId()],
              (std::vector<std::string>{"before disconnect", "before stop recording"}));
    device.reset();  // waits for the thread's end
}

TEST(DeviceThread, OnThreadEndIsTheLastCallOnTheThread) {
    auto* device = new ThreadDevice;
    ASSERT_TRUE(device->StartThread());
    EXPECT_TRUE(device->Connect());
    // Stopped directly, the thread leaves the device to read from.
    EXPECT_NE(device->StopThread(), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"start", "connect", "end"}));
    EXPECT_FALSE(device->Connect());  // a stopped thread takes no more commands
    device->Delete();
}

TEST(DeviceThread, TheDisconnectCommandReportsADeviceThatStayedActiveAndWakesTheCaller) {
    struct Case {
        const char* name;
        bool active, withEvent, withFlag, throws;
        bool flag;  // the result flag afterwards
    };
    const Case cases[] = {
        {"stayed active", true, true, true, false, true},
        {"disconnected", false, true, true, false, false},
        {"active, nobody waits", true, false, false, false, false},
        {"event only", true, true, false, false, false},
        {"the disconnection throws", true, true, true, true, true},
    };
    DevicePtr device(new ThreadDevice);
    auto& calls = static_cast<ThreadDevice&>(*device);
    ASSERT_TRUE(calls.StartThread());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.SetActive(c.active);
        calls.disconnectThrows = c.throws;
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        bool flag = false;
        ASSERT_TRUE(calls.PostCommand(
            new CCmdDisconnectDevice(*device, c.withEvent ? event : nullptr, c.withFlag ? &flag : nullptr)));
        calls.Sync();
        EXPECT_EQ(WaitForSingleObject(event, 0), c.withEvent ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(calls.Calls().back(), "disconnect");
        CloseHandle(event);
    }
    calls.SetActive(false);
}

TEST(DeviceThread, OnlyTheThreadsOwnTimerPolls) {
    DevicePtr device(new ThreadDevice);
    auto& calls = static_cast<ThreadDevice&>(*device);
    calls.setTimer = true;
    ASSERT_TRUE(calls.StartThread());
    calls.Sync();
    const UINT_PTR timer = calls.TimerId();
    ASSERT_NE(timer, 0u);

    ASSERT_TRUE(PostThreadMessageW(calls.ThreadId(), WM_TIMER, timer + 1, 0));
    calls.Sync();
    EXPECT_EQ(calls.polls.load(), 0);
    ASSERT_TRUE(PostThreadMessageW(calls.ThreadId(), WM_TIMER, timer, 0));
    calls.Sync();
    EXPECT_EQ(calls.polls.load(), 1);
}

TEST(DeviceThread, IdlePollingPollsWithoutATimer) {
    DevicePtr device(new ThreadDevice);
    auto& calls = static_cast<ThreadDevice&>(*device);
    calls.pollEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(calls.StartThread(true));
    EXPECT_EQ(WaitForSingleObject(calls.pollEvent, 10'000), WAIT_OBJECT_0);
    EXPECT_EQ(calls.TimerId(), 0u);
    HANDLE pollEvent = calls.pollEvent;
    device.reset();
    CloseHandle(pollEvent);
}

}  // namespace

}  // namespace device_thread_test
