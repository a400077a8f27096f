// Message pumps: the application's loop with idle processing, modal loops
// with WM_KICKIDLE, user-interface threads with thread messages, and the
// end of windows, message boxes and the wait cursor.
#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_pump_test {

namespace {

std::vector<std::string> g_log;

constexpr UINT kStartModal = WM_USER + 20;
// Posted by CTestApp::OnIdle and handled by the main window, which destroys itself.
constexpr UINT kCloseMain = WM_USER + 21;

// A child that hears the idle update of command UI.
class CIdleListener : public CWnd {
protected:
    // Called from the idle step of the application's loop. The 1 it logs is wParam as that step
    // sends it to the main window's children.
    afx_msg LRESULT OnIdleUpdate(WPARAM wParam, LPARAM) {
        g_log.push_back("idle update " + std::to_string(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleListener, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

class CMainWindow : public CWnd {
protected:
    // Destroying the main window is what ends Run: the application's pointer to it becomes null
    // and the loop gets WM_QUIT.
    afx_msg LRESULT OnCloseMain(WPARAM, LPARAM) {
        DestroyWindow();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainWindow, CWnd)
    ON_MESSAGE(kCloseMain, OnCloseMain)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Orvalen Test") {}

    // Logs before calling the base, so "idle 0" stands ahead of the "idle update 1" that the base
    // call causes. The base returns TRUE for count 0 and FALSE for count 1, and on FALSE the
    // closing message is posted. Without it the loop would wait for a message that does not come.
    BOOL OnIdle(LONG lCount) override {
        g_log.push_back("idle " + std::to_string(lCount));
        BOOL more = CWinApp::OnIdle(lCount);
        // After the first idle period the main window goes: the loop ends.
        if (!more && m_pMainWnd)
            m_pMainWnd->PostMessage(kCloseMain);
        return more;
    }
    // The 40 added here shows that Run returns what ExitInstance returns, not the bare quit code.
    int ExitInstance() override {
        g_log.push_back("exit");
        return CWinApp::ExitInstance() + 40;
    }
};

}  // namespace

TEST(Pumps, ApplicationLoopIdlesThenEndsWhenTheMainWindowGoes) {
    CTestApp app;
    // Constructing the object is enough to make it both the current application and the current
    // thread object.
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    CMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CIdleListener child;
    child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &main, 1);
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    g_log.clear();
    EXPECT_EQ(app.Run(), 40);  // WM_QUIT's code 0, as ExitInstance adds to it
    EXPECT_EQ(g_log, (std::vector<std::string>{"idle 0", "idle update 1", "idle 1", "exit"}));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(main.m_hWnd, nullptr);
}

namespace {

// A window with a modal loop that works while the loop is idle.
class CModalWindow : public CWnd {
public:
    int kicks = 0;
    // The kick on which the window ends its loop. The quit test sets it to 1000 so that the window
    // does not end the loop itself.
    int stopAfter = 3;

protected:
    // The count in lParam starts at 0 and grows by one per kick, so it equals kicks before the
    // increment: 0, 1, 2. The third call ends the loop. TRUE asks for another kick at once; with
    // FALSE the loop would wait for a message first.
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam) {
        EXPECT_EQ(wParam, MSGF_DIALOGBOX);
        EXPECT_EQ(lParam, kicks);  // the idle count
        if (++kicks == stopAfter)
            EndModalLoop(IDOK);
        return TRUE;  // more idle time wanted
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalWindow, CWnd)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

}  // namespace

TEST(Pumps, ModalLoopKicksIdleUntilTheWindowEndsIt) {
    CModalWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(window.RunModalLoop(), IDOK);
    EXPECT_EQ(window.kicks, 3);
    // The flag marks a running modal loop and has to be gone once the loop returns.
    EXPECT_FALSE(window.m_nFlags & WF_MODALLOOP);
    window.DestroyWindow();
}

TEST(Pumps, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    CModalWindow window;
    window.stopAfter = 1000;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ::PostQuitMessage(23);
    // WM_QUIT is already pending, so the loop meets it on entry. It returns -1, which is no
    // button's id, and posts the quit again for the loop outside.
    EXPECT_EQ(window.RunModalLoop(MLF_NOKICKIDLE), -1);
    MSG msg;
    // Plays the outer loop: the quit arrives with its code 23 intact. Reading it also removes it
    // from the queue, where a later test on this thread would trip over it.
    EXPECT_FALSE(::GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 23u);
    window.DestroyWindow();
}

namespace {

// A user-interface thread with a message-only window and thread messages.
class CWorkerThread : public CWinThread {
public:
    // The new thread writes these fields. The test reads them after waiting for the thread to end,
    // so they need no lock.
    HWND window = nullptr;
    DWORD ranOn = 0;
    WPARAM received = 0;

    // Runs on the new thread, which therefore owns the window. ExitInstance runs there too, as it
    // must, since a window can be destroyed only by its own thread.
    BOOL InitInstance() override {
        window = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"ThreadMsgWnd", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, nullptr, nullptr);
        return window != nullptr;
    }
    int ExitInstance() override {
        ::DestroyWindow(window);
        return CWinThread::ExitInstance();
    }

protected:
    // The quit code is the parameter plus one, so the 6 that was posted ends the thread with code
    // 7. The different number shows that the code came through WM_QUIT.
    afx_msg void OnWork(WPARAM wParam, LPARAM) {
        ranOn = ::GetCurrentThreadId();
        received = wParam;
        ::PostQuitMessage(static_cast<int>(wParam) + 1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkerThread, CWinThread)
    ON_THREAD_MESSAGE(WM_USER + 1, OnWork)
END_MESSAGE_MAP()

}  // namespace

TEST(Pumps, UserInterfaceThreadRunsThreadMessagesAndEndsWithItsCode) {
    CWorkerThread thread;
    // The object is a local variable, so it must not be deleted by the thread. It also keeps the
    // thread handle usable for the wait and the exit code below.
    thread.m_bAutoDelete = FALSE;  // the object outlives the thread
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_NE(thread.m_nThreadID, 0u);
    // Posting to a thread fails while it has no message queue, so this relies on the queue being
    // there when CreateThread returns.
    ASSERT_TRUE(thread.PostThreadMessage(WM_USER + 1, 6, 0));
    ASSERT_EQ(::WaitForSingleObject(thread.m_hThread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(thread.m_hThread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(thread.received, 6u);
    EXPECT_EQ(thread.ranOn, thread.m_nThreadID);
    EXPECT_FALSE(::IsWindow(thread.window));
}

namespace {

// A thread object that a thread message of its own deletes, with the ids of
// the threads its destructor ran on.
class CDeletedByItsMessage : public CWinThread {
public:
    // The event is borrowed: the test creates it, closes it and must keep it open until the
    // destructor has run.
    explicit CDeletedByItsMessage(HANDLE deleted) : deleted_(deleted) {}
    // The event is set before the base class destructor runs, so it tells that deletion has begun,
    // not that the thread has ended.
    ~CDeletedByItsMessage() override { ::SetEvent(deleted_); }
    BOOL InitInstance() override { return TRUE; }
    // Reached only if the loop goes on to use the object after its message deleted it, so the call
    // itself is a failure.
    int ExitInstance() override {
        ADD_FAILURE() << "ExitInstance of a deleted object";
        return 0;
    }

protected:
    // The object is gone when this returns, while the thread's message loop is still on the stack
    // and has to finish without it.
    afx_msg void OnDelete(WPARAM, LPARAM) { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    HANDLE deleted_;
};

BEGIN_MESSAGE_MAP(CDeletedByItsMessage, CWinThread)
    ON_THREAD_MESSAGE(WM_USER + 2, OnDelete)
END_MESSAGE_MAP()

}  // namespace

TEST(Pumps, AThreadWhoseObjectAMessageDeletesEndsWithoutTouchingIt) {
    // A manual-reset event stays set after a wait, which is why each round resets it first.
    HANDLE deleted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (BOOL autoDelete : {FALSE, TRUE}) {
        ::ResetEvent(deleted);
        auto* thread = new CDeletedByItsMessage(deleted);
        thread->m_bAutoDelete = autoDelete;  // either way Delete must not run on the deleted object
        ASSERT_TRUE(thread->CreateThread());
        // Copied before the message is posted, because from then on the object may be deleted at
        // any moment.
        const DWORD id = thread->m_nThreadID;
        ASSERT_TRUE(thread->PostThreadMessage(WM_USER + 2, 0, 0));
        EXPECT_EQ(::WaitForSingleObject(deleted, 10000), WAIT_OBJECT_0);
        // The thread ends (its queue goes with it); the sanitizers see any
        // touch of the deleted object on the way.
        for (int wait = 0; wait < 10000 && ::PostThreadMessageW(id, WM_NULL, 0, 0); ++wait)
            ::Sleep(1);
        // Posting to the id fails once the thread's queue is gone. The loop above tries up to
        // 10000 times, a millisecond apart, so a thread that hangs fails here and does not block
        // the test.
        EXPECT_FALSE(::PostThreadMessageW(id, WM_NULL, 0, 0));
    }
    ::CloseHandle(deleted);
}

namespace {

// Deletes itself when its window is gone, as pop-ups made with new do.
class CSelfDeleting : public CWnd {
public:
    // The flag belongs to the test and must outlive the object, which cannot be asked about itself
    // once deleted.
    explicit CSelfDeleting(bool* deleted) : deleted_(deleted) {}
    ~CSelfDeleting() override { *deleted_ = true; }

protected:
    // The last call a window object gets for its window, so deleting here is allowed. No member
    // may be touched afterwards.
    void PostNcDestroy() override {
        EXPECT_EQ(m_hWnd, nullptr);  // detached already
        delete this;
    }
    bool* deleted_;
};

class CThrowing : public CWnd {
protected:
    afx_msg LRESULT OnThrow(WPARAM, LPARAM) { AfxThrowResourceException(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowing, CWnd)
    ON_MESSAGE(WM_USER + 3, OnThrow)
END_MESSAGE_MAP()

}  // namespace

TEST(Pumps, WindowObjectsOutliveOrFollowTheirWindows) {
    bool deleted = false;
    auto* popup = new CSelfDeleting(&deleted);
    ASSERT_TRUE(popup->CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Saved because popup dangles after the window is destroyed. The handle is still good for a
    // lookup in the map.
    HWND hwnd = popup->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), popup);
    ::DestroyWindow(hwnd);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);

    // A handle without an object gets a temporary one, which idle processing frees.
    HWND plain = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
    CWnd* temporary = CWnd::FromHandle(plain);
    EXPECT_EQ(temporary->m_hWnd, plain);
    // The second lookup finds the same temporary object and does not make another.
    EXPECT_EQ(CWnd::FromHandle(plain), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // From here on the temporary pointer dangles.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(::IsWindow(plain));  // the window stays
    ::DestroyWindow(plain);
}

TEST(Pumps, ExceptionsInHandlersAreReportedAndTheMessageEnds) {
    std::vector<std::wstring> shown;
    // The answerer is shared by the whole process and this one refers to a local vector, so the
    // previous one has to be put back before the test ends.
    auto previous = platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    CThrowing window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The exception stops at the window procedure: the sender gets 0 and the text is shown in one
    // message box.
    EXPECT_EQ(window.SendMessage(WM_USER + 3), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"A required resource was unavailable.");
    window.DestroyWindow();
    platform::SetMessageBoxAnswerer(previous);
}

TEST(Pumps, AfxMessageBoxTakesTheApplicationsNameAndTheUsualIcons) {
    CWinApp app(L"Orvalen Viewer");
    std::vector<platform::MessageBoxRequest> shown;
    auto previous = platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        // The answer is IDNO even for a box that has just an OK button, to show that AfxMessageBox
        // hands back what it was given.
        return IDNO;
    });
    struct Case {
        UINT type;
        UINT shownType;
    };
    // An icon is added where the type has none: an exclamation mark for OK, a question mark for
    // Yes and No. A type that names its icon is kept, and Retry and Cancel gets none.
    const Case cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_ICONERROR, MB_ICONERROR},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxMessageBox(L"The trace file is damaged.", c.type), IDNO);
    // Stops the test on a wrong count, since the loop below uses the same index into cases.
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, L"Orvalen Viewer");
        EXPECT_EQ(shown[i].type, cases[i].shownType) << i;
    }
    platform::SetMessageBoxAnswerer(previous);
}

TEST(Pumps, WaitCursorShowsWhileItLives) {
    CWinApp app(L"Orvalen Viewer");
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    {
        CWaitCursor wait;
        // System cursors are shared, so loading one again gives the same handle and the handles
        // can be compared.
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
        {
            CWaitCursor nested;
        }
        // The end of the inner object must not bring the arrow back while the outer one lives.
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(::GetCursor(), arrow);
}

}  // namespace platform_pump_test
