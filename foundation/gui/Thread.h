// CThread is a class-library worker thread that owns a hidden message-only
// window and runs the commands posted to that window, in the order they were
// posted. Its owner starts it, posts commands to it, stops it and then deletes
// it; the object outlives its thread.
#pragma once

#include "foundation/OrvalenCommand.h"
#include "platform/afxwin/afxwin.h"

#include <atomic>
#include <shared_mutex>

class CThread : public CWinThread {
public:
    CThread();
    // Waits for a thread that still runs (see Stop), so that it never runs on
    // a deleted object. Deleted by one of its own commands, it ends its window
    // (the commands posted after that one still run) and the thread ends once
    // that command returns.
    ~CThread() override;

    // Starts the thread and returns once its message window exists; then the
    // result of lowering the thread's priority to below normal. FALSE, with
    // the system's error as the last error, when the thread cannot be created
    // or cannot create its window; FALSE with ERROR_BUSY while the thread of an
    // earlier start still runs.
    BOOL Start();

    // Asks the thread to quit after the commands posted so far (a full queue
    // is tried again as PostThreadCommand does) and waits for its end at most
    // timeout ms (a negative time-out: without limit), dispatching the calling
    // thread's messages meanwhile. Returns the thread's exit code, or
    // STILL_ACTIVE (259) when it did not end in time or could not be asked:
    // the thread is then left running (it is never killed, which could leave
    // locks held) and the object must live on until a later Stop returns its
    // exit code. Either way no more commands can be posted. 0 when the thread
    // was never started. Called by one of the thread's own commands, it does
    // not wait: the thread ends after that command and STILL_ACTIVE is returned.
    DWORD Stop(int timeout);

    // PostThreadCommand to this thread's window; false without a window (not
    // started, or stopped), and the command then stays with the caller.
    bool PostCommand(COrvalenCommand* command);

    // The message window, null until started and after Stop.
    HWND GetMessageWindow() const { return m_hWnd.load(); }

protected:
    // Whether the thread of the last Start still runs.
    bool IsRunning() const;
    // Whether the caller runs on this object's thread.
    bool IsOwnThread() const;

    // On the new thread: creates the message window and reports to Start.
    BOOL InitInstance() override;
    // On the thread: deletes the commands that came too late to run,
    // destroys the message window, then the base class's exit.
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()

private:
    // On the thread: ends posting, runs the commands that came too late,
    // destroys the message window and gives up the window class.
    void EndWindow();

    std::atomic<HWND> m_hWnd{nullptr};  // published to posters; cleared when posting must end
    HWND m_hOwnWnd = nullptr;           // the thread's own record of its window, for EndWindow
    bool m_holdsWindowClass = false;    // counted among the users of the window class
    HANDLE m_hStartEvent = nullptr;     // valid only while Start waits
    DWORD m_dwStartError = ERROR_SUCCESS;  // why the thread could not make its window
    // Posters hold it shared while they post, so that once the thread has
    // taken it exclusively to end posting, no command can arrive unseen.
    std::shared_mutex m_postLock;
};

// The number of the registered message "THREAD_COMMAND", registered on first use.
UINT GetThreadCommandMessage();

// Posts "THREAD_COMMAND" to the window with the command as wParam and 0 as
// lParam. A full message queue is tried again for about half a second (10
// yields, then 1-ms sleeps), then the failure is logged and false returned
// with ERROR_NOT_ENOUGH_QUOTA. False without a window or on any other posting
// error. On false the command still belongs to the caller.
bool PostThreadCommand(HWND hWnd, COrvalenCommand* command);

// The window procedure of the threads' message windows: runs and deletes the
// command of a "THREAD_COMMAND" message; other messages go to DefWindowProc.
// What a command throws is logged and caught here, and the thread goes on.
LRESULT CALLBACK ThreadMsgWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Names a thread of this process (by id; (DWORD)-1 is the calling thread) for
// debuggers and process lists. The name is ANSI text.
void SetThreadName(DWORD threadId, LPCSTR name);
