#include "foundation/gui/Thread.h"

#include "foundation/Log.h"

#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr LPCWSTR kClassName = L"OrvalenThreadMsgWndClass";
constexpr LPCWSTR kWindowName = L"ThreadMsgWnd";

// A full queue is tried again: first by giving up the processor, then with
// 1-ms sleeps, about half a second in all. A queue of 10,000 messages that
// does not move for that long belongs to a thread that no longer reads it.
constexpr int kFullQueueYields = 10;
constexpr int kFullQueueRetries = 500;

// The thread windows' class: registered by the thread that raises the count
// of running CThreads from 0, unregistered by the one that brings it back to
// 0. One lock covers the count, the class and the window creation, so that a
// thread's window is never made while another thread takes the class away.
struct ThreadWindowClass {
    std::mutex lock;
    ATOM atom = 0;
    int runningThreads = 0;
};

ThreadWindowClass& WindowClass() {
    static ThreadWindowClass* windowClass = new ThreadWindowClass;  // threads may end during exit
    return *windowClass;
}

HWND CreateThreadWindow() {
    ThreadWindowClass& c = WindowClass();
    std::lock_guard<std::mutex> hold(c.lock);
    if (++c.runningThreads == 1) {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = ThreadMsgWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = kClassName;
        c.atom = RegisterClassW(&wc);
    }
    return CreateWindowExW(0, kClassName, kWindowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           AfxGetInstanceHandle(), nullptr);
}

void ReleaseThreadWindowClass() {
    ThreadWindowClass& c = WindowClass();
    std::lock_guard<std::mutex> hold(c.lock);
    if (--c.runningThreads == 0 && c.atom != 0) {
        UnregisterClassW(kClassName, AfxGetInstanceHandle());
        c.atom = 0;
    }
}

// Posts through `post` (a PostMessage or PostThreadMessage call), trying a
// full queue again for a bounded while; false with the last error set.
template <class Post>
bool PostRetryingFullQueue(Post post) {
    for (int retry = 0;; ++retry) {
        if (post())
            return true;
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA || retry == kFullQueueRetries)
            return false;
        Sleep(retry < kFullQueueYields ? 0 : 1);
    }
}

// Runs the commands that reached the window after the quit, so that every
// command whose posting succeeded runs.
void RunLateCommands(HWND hWnd) {
    const UINT command = GetThreadCommandMessage();
    MSG msg;
    while (PeekMessageW(&msg, hWnd, command, command, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Runs a command; what it throws is logged and goes no further, so that the
// thread goes on with the next command instead of ending the program.
void ExecuteLoggingFailures(COrvalenCommand& command, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        command.Execute(message, wParam, lParam);
    } catch (CException* e) {
        wchar_t text[256] = {};
        e->GetErrorMessage(text, 256);
        e->Delete();
        LogMessage(CAT_GENERAL, L"ThreadMsgWndProc() - a command failed: %s", text);
    } catch (const std::exception& e) {
        LogMessage(CAT_GENERAL, L"ThreadMsgWndProc() - a command failed: %hs", e.what());
    } catch (...) {
        LogMessage(CAT_GENERAL, L"ThreadMsgWndProc() - a command failed with an unknown exception");
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CThread, CWinThread)
END_MESSAGE_MAP()

CThread::CThread() = default;

CThread::~CThread() {
    if (!IsRunning())
        return;
    if (IsOwnThread())
        EndWindow();  // deleted by one of its commands: the thread ends once that command returns
    else
        Stop(-1);
}

bool CThread::IsRunning() const { return m_hThread != nullptr && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT; }

bool CThread::IsOwnThread() const { return m_hThread != nullptr && m_nThreadID == GetCurrentThreadId(); }

BOOL CThread::Start() {
    if (IsRunning()) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    CommonConstruct();
    m_bAutoDelete = FALSE;
    m_dwStartError = ERROR_SUCCESS;
    m_hStartEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_hStartEvent == nullptr)
        return FALSE;
    const BOOL created = CreateThread();
    const DWORD createError = created ? ERROR_SUCCESS : GetLastError();
    if (created)
        WaitForSingleObject(m_hStartEvent, INFINITE);
    CloseHandle(std::exchange(m_hStartEvent, nullptr));
    if (!created) {
        // No thread will ever set the start event: report instead of waiting.
        LogMessage(CAT_GENERAL, L"CThread::Start() - the thread could not be created (error %lu)", createError);
        SetLastError(createError);
        return FALSE;
    }
    if (m_hWnd.load() == nullptr) {
        // The thread had no window and ends at once.
        WaitForSingleObject(m_hThread, INFINITE);
        LogMessage(CAT_GENERAL, L"CThread::Start() - the thread could not create its window (error %lu)",
                   m_dwStartError);
        SetLastError(m_dwStartError);
        return FALSE;
    }
    return SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

DWORD CThread::Stop(int timeout) {
    if (m_hThread == nullptr)
        return 0;
    if (IsOwnThread()) {
        // A command stopping its own thread: the thread cannot wait for itself.
        // It ends after this command; later commands run as they do after a quit.
        PostQuitMessage(0);
        std::unique_lock<std::shared_mutex> posting(m_postLock);
        m_hWnd.store(nullptr);
        return STILL_ACTIVE;
    }
    HANDLE thread = m_hThread;
    DWORD exitCode = STILL_ACTIVE;
    // A full queue takes the quit once there is room again; a thread whose
    // queue is gone is ending already.
    const bool asked = PostRetryingFullQueue([&] { return PostThreadMessage(WM_QUIT, 0, 0); }) ||
                       GetLastError() != ERROR_NOT_ENOUGH_QUOTA;
    if (asked) {
        SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
        DWORD index = 0;
        const DWORD waitMs = timeout < 0 ? INFINITE : static_cast<DWORD>(timeout);
        if (CoWaitForMultipleHandles(COWAIT_DEFAULT, waitMs, 1, &thread, &index) == S_OK)
            GetExitCodeThread(thread, &exitCode);
    }
    if (exitCode == STILL_ACTIVE)
        LogMessage(CAT_GENERAL, L"CThread::Stop() - thread %08lX did not end within %i ms and is left running",
                   m_nThreadID, timeout);
    std::unique_lock<std::shared_mutex> posting(m_postLock);
    m_hWnd.store(nullptr);
    return exitCode;
}

bool CThread::PostCommand(COrvalenCommand* command) {
    std::shared_lock<std::shared_mutex> posting(m_postLock);
    return PostThreadCommand(m_hWnd.load(), command);
}

BOOL CThread::InitInstance() {
    HWND hWnd = CreateThreadWindow();
    m_holdsWindowClass = true;
    m_dwStartError = hWnd != nullptr ? ERROR_SUCCESS : GetLastError();
    m_hOwnWnd = hWnd;
    m_hWnd.store(hWnd);
    SetEvent(m_hStartEvent);
    return hWnd != nullptr;
}

int CThread::ExitInstance() {
    EndWindow();
    return CWinThread::ExitInstance();
}

void CThread::EndWindow() {
    {
        // From here on nothing can be posted; what was posted meanwhile runs.
        std::unique_lock<std::shared_mutex> posting(m_postLock);
        m_hWnd.store(nullptr);
    }
    if (HWND hWnd = std::exchange(m_hOwnWnd, nullptr)) {
        RunLateCommands(hWnd);
        DestroyWindow(hWnd);
    }
    if (std::exchange(m_holdsWindowClass, false))
        ReleaseThreadWindowClass();
}

UINT GetThreadCommandMessage() {
    static const UINT message = RegisterWindowMessageW(L"THREAD_COMMAND");
    return message;
}

bool PostThreadCommand(HWND hWnd, COrvalenCommand* command) {
    if (hWnd == nullptr)
        return false;
    const UINT message = GetThreadCommandMessage();
    if (PostRetryingFullQueue([&] { return PostMessageW(hWnd, message, reinterpret_cast<WPARAM>(command), 0); }))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_QUOTA)
        LogMessage(CAT_GENERAL, L"PostThreadCommand() - the message queue stays full, the command is not posted");
    SetLastError(error);
    return false;
}

LRESULT CALLBACK ThreadMsgWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == GetThreadCommandMessage()) {
        std::unique_ptr<COrvalenCommand> command(reinterpret_cast<COrvalenCommand*>(wParam));
        if (command)
            ExecuteLoggingFailures(*command, message, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

void SetThreadName(DWORD threadId, LPCSTR name) {
    if (name == nullptr)
        return;
    const DWORD id = threadId == static_cast<DWORD>(-1) ? GetCurrentThreadId() : threadId;
    platform::SetThreadNameById(id, CString(name));
}
