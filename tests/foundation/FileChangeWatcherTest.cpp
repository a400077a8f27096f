/*
 * Drives CFileChangeWatcher against a real temporary folder and checks its registration table, its
 * pause handshake and its folder notifications. The fixture builds a small tree and activates the
 * watcher; each test then starts a HandshakeThread before it adds or removes listeners, since
 * those calls may pause a watching thread and wait for its answer. The thread and the watcher
 * share the pause, acknowledge and resume events, and the thread's counters show how many
 * handshakes took place. Tests that compare pauses with resumes stop the thread first, because the
 * last resume is counted after the watcher's call may have returned.
 */
#include "foundation/FileChangeWatcher.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace file_change_watcher_test {

namespace {

namespace fs = std::filesystem;

// A bound for waits that must end: a hanging handshake fails the test instead
// of blocking it.
constexpr DWORD kPatienceMs = 20000;

// The tests use a listener only for its address, which tells its registrations from those of
// another.
class Listener : public IFileChangeListener {
public:
    bool OnFileChanged() override { return true; }
};

// Stands in for the watching thread: answers every pause with an
// acknowledgement and waits for the resume, counting the pauses.
class HandshakeThread {
public:
    // The stop event is manual-reset and stays signalled, so a Stop that arrives while Run waits
    // for a resume is still seen on the next round.
    explicit HandshakeThread(CFileChangeWatcher& watcher)
        : m_watcher(watcher), m_stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread([this] { Run(); }) {}
    // The join must come before CloseHandle, as Run waits on that handle.
    ~HandshakeThread() {
        Stop();
        ::CloseHandle(m_stop);
    }
    // Ends the thread once it has seen the resume of the last pause (or given
    // up waiting for it).
    void Stop() {
        ::SetEvent(m_stop);
        // Lets a test stop the thread itself and the destructor call Stop again.
        if (m_thread.joinable())
            m_thread.join();
    }
    int Pauses() const { return m_pauses; }
    bool EveryPauseResumed() const { return m_resumed == m_pauses; }

private:
    void Run() {
        HANDLE waits[] = {m_stop, m_watcher.PauseEvent()};
        // Index 0 is the stop event and index 1 the pause. When both are signalled the lower index
        // is reported, so stop wins; a failed wait ends the loop too.
        while (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            // Counted before the acknowledgement, so a caller that has waited for it finds its own
            // pause in the count.
            ++m_pauses;
            ::SetEvent(m_watcher.AcknowledgeEvent());
            // After a timeout m_resumed stays behind m_pauses for good, and EveryPauseResumed
            // returns false.
            if (::WaitForSingleObject(m_watcher.ResumeEvent(), kPatienceMs) == WAIT_OBJECT_0)
                ++m_resumed;
        }
    }

    CFileChangeWatcher& m_watcher;
    HANDLE m_stop;
    std::atomic<int> m_pauses{0};
    std::atomic<int> m_resumed{0};
    // Declared last because members are initialised in this order: Run uses the event and both
    // counters as soon as the thread starts.
    std::thread m_thread;
};

class FileChangeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and holds the folder's real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "orvalen-watch-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directory(m_folder / "sub");
        std::ofstream(m_folder / "a.ovtrace") << "a";
        std::ofstream(m_folder / "b.ovtrace") << "b";
        std::ofstream(m_folder / "sub" / "c.ovtrace") << "c";
        m_watcher.SetActive(true);
    }
    void TearDown() override {
        // The error code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    CString PathOf(const fs::path& relative) const { return CString((m_folder / relative).wstring().c_str()); }
    // The watcher's folder keys end in a slash: files in /tmp/w are found under "/tmp/w/".
    CString FolderKey() const { return CString((m_folder.wstring() + L"/").c_str()); }

    // The registrations of a listener, as "folder|file" texts.
    std::multiset<std::wstring> RegistrationsOf(const IFileChangeListener* listener) const {
        // A multiset keeps equal texts apart, so a file registered twice counts twice.
        std::multiset<std::wstring> found;
        for (const auto& [key, entry] : m_watcher.Folders())
            for (const auto& [file, who] : entry.files)
                if (who == listener)
                    found.insert(std::wstring(key) + L"|" + std::wstring(file));
        return found;
    }

    fs::path m_folder;
    CFileChangeWatcher m_watcher;
};

TEST_F(FileChangeWatcherTest, InactiveWatcherRegistersNothingAndNeverPauses) {
    m_watcher.SetActive(false);
    // Would answer and count a pause if one came.
    HandshakeThread thread(m_watcher);
    Listener listener;
    EXPECT_FALSE(m_watcher.AddListener(PathOf("a.ovtrace"), &listener));
    EXPECT_FALSE(m_watcher.RemoveListener(&listener));
    EXPECT_TRUE(m_watcher.Folders().empty());
    EXPECT_EQ(thread.Pauses(), 0);
}

TEST_F(FileChangeWatcherTest, PathsThatCannotBeRegistered) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    // Two relative paths, a missing file in an existing folder, and a file in a missing folder.
    // The third shows that a refused file leaves no entry even for a folder that could be watched.
    const CString paths[] = {L"a.ovtrace", L"sub/c.ovtrace", PathOf("missing.ovtrace"), PathOf("gone/x.ovtrace")};
    for (const CString& path : paths) {
        SCOPED_TRACE(std::wstring(path));
        EXPECT_FALSE(m_watcher.AddListener(path, &listener));
    }
    EXPECT_TRUE(m_watcher.Folders().empty());
    EXPECT_EQ(thread.Pauses(), 0);
}

TEST_F(FileChangeWatcherTest, SameFileTwiceKeepsTwoRegistrationsAndRemovingDropsBoth) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    Listener other;
    EXPECT_TRUE(m_watcher.AddListener(PathOf("a.ovtrace"), &listener));
    EXPECT_TRUE(m_watcher.AddListener(PathOf("a.ovtrace"), &listener));
    EXPECT_TRUE(m_watcher.AddListener(PathOf("b.ovtrace"), &other));
    std::wstring key(FolderKey());
    EXPECT_EQ(RegistrationsOf(&listener), (std::multiset<std::wstring>{key + L"|a.ovtrace", key + L"|a.ovtrace"}));

    EXPECT_TRUE(m_watcher.RemoveListener(&listener));
    EXPECT_TRUE(RegistrationsOf(&listener).empty());
    EXPECT_EQ(RegistrationsOf(&other).size(), 1u);
    thread.Stop();
    // Three additions and one removal make four pauses: dropping both registrations of the
    // listener takes a single handshake.
    EXPECT_EQ(thread.Pauses(), 4);
    EXPECT_TRUE(thread.EveryPauseResumed());
}

TEST_F(FileChangeWatcherTest, RemovingAnUnregisteredListenerIsFalseAfterTheHandshake) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    // An active watcher pauses the thread even when the search finds nothing, unlike an inactive
    // one.
    EXPECT_FALSE(m_watcher.RemoveListener(&listener));
    thread.Stop();
    EXPECT_EQ(thread.Pauses(), 1);
    EXPECT_TRUE(thread.EveryPauseResumed());
}

TEST_F(FileChangeWatcherTest, FolderStaysWithItsNotificationWhenItsFilesAreGone) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    ASSERT_TRUE(m_watcher.AddListener(PathOf("a.ovtrace"), &listener));
    ASSERT_TRUE(m_watcher.RemoveListener(&listener));
    ASSERT_EQ(m_watcher.Folders().size(), 1u);
    // Removing the last file empties the entry but keeps it in the map, with its notification
    // handle.
    const CFileChangeWatcher::FolderEntry& entry = m_watcher.Folders().begin()->second;
    EXPECT_EQ(entry.folder, FolderKey());
    EXPECT_TRUE(entry.files.empty());
    EXPECT_NE(entry.notification, nullptr);
}

TEST_F(FileChangeWatcherTest, PathWithDotDotIsRegisteredUnderItsCanonicalFolder) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    // Joining paths does not normalise them, so the watcher receives the dots as written.
    // "sub/../b.ovtrace" must land under the top folder and "./sub/c.ovtrace" under "sub/", which
    // gives two entries and none for "sub/..".
    ASSERT_TRUE(m_watcher.AddListener(PathOf("sub/../b.ovtrace"), &listener));
    ASSERT_TRUE(m_watcher.AddListener(PathOf("./sub/c.ovtrace"), &listener));
    std::wstring key(FolderKey());
    EXPECT_EQ(RegistrationsOf(&listener),
              (std::multiset<std::wstring>{key + L"|b.ovtrace", key + L"sub/|c.ovtrace"}));
    EXPECT_EQ(m_watcher.Folders().size(), 2u);
}

// One notification per folder, signalled when a registered file is renamed,
// and when the watched folder itself is renamed away.
TEST_F(FileChangeWatcherTest, FolderNotificationSignalsRenames) {
    HandshakeThread thread(m_watcher);
    Listener listener;
    ASSERT_TRUE(m_watcher.AddListener(PathOf("a.ovtrace"), &listener));
    ASSERT_TRUE(m_watcher.AddListener(PathOf("b.ovtrace"), &listener));
    ASSERT_TRUE(m_watcher.AddListener(PathOf("sub/c.ovtrace"), &listener));
    // Three files in two folders: a.ovtrace and b.ovtrace share one entry.
    ASSERT_EQ(m_watcher.Folders().size(), 2u);
    HANDLE top = m_watcher.Folders().at(FolderKey()).notification;
    HANDLE sub = m_watcher.Folders().at(FolderKey() + L"sub/").notification;
    // A zero timeout only polls; the handle must be idle here, or the wait after the rename would
    // prove nothing.
    EXPECT_EQ(::WaitForSingleObject(top, 0), WAIT_TIMEOUT);

    fs::rename(m_folder / "a.ovtrace", m_folder / "renamed.ovtrace");
    EXPECT_EQ(::WaitForSingleObject(top, kPatienceMs), WAIT_OBJECT_0);

    // The wait is on the handle of the moved folder itself, not on its parent's, which the first
    // rename has already signalled.
    fs::rename(m_folder / "sub", m_folder / "moved");
    EXPECT_EQ(::WaitForSingleObject(sub, kPatienceMs), WAIT_OBJECT_0);
}

}  // namespace

}  // namespace file_change_watcher_test
