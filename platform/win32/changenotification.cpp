/*
 * Turns inotify events of one folder into a waitable handle. Opening checks the arguments and the
 * path, sets up the inotify watch and an eventfd for stopping, then puts both into an object whose
 * own thread polls them. Matching events set a signal under the wait lock, and waits leave it set;
 * asking for the next change clears it unless more came meanwhile. Destroying the object wakes the
 * thread through the eventfd and joins it before the descriptors are closed.
 */
#include "platform/win32/changenotification.h"

#include "platform/win32/internal/kernelobject.h"
#include "platform/win32/utf8.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace {

constexpr DWORD kKnownFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE;

// The folder's own deletion or renaming, and the end of the watch that follows.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// The folder's own deletion and renaming are watched whatever the filter. IN_ONLYDIR makes the
// watch fail if the path has stopped being a folder since it was checked.
std::uint32_t InotifyMask(DWORD filter) {
    std::uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & FILE_NOTIFY_CHANGE_ATTRIBUTES)
        mask |= IN_ATTRIB;
    // Size and last-write changes share the same inotify events, so asking for one also reports
    // the other.
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

// Whether an event is one the filter asks for: name events are told apart by
// whether they concern a folder.
bool Matches(const inotify_event& event, DWORD filter) {
    if (event.mask & kFolderGone)
        return true;
    if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        // One inotify mask covers files and folders, so a filter for file names alone still
        // receives a new sub-folder's IN_CREATE; IN_ISDIR lets it be dropped here.
        DWORD wanted = (event.mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
        return (filter & wanted) != 0;
    }
    if (event.mask & IN_ATTRIB)
        return (filter & FILE_NOTIFY_CHANGE_ATTRIBUTES) != 0;
    if (event.mask & (IN_MODIFY | IN_CLOSE_WRITE))
        return (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) != 0;
    return false;
}

// One watched folder. Its thread reads the inotify events and signals the
// object; the signal stays until FindNextChangeNotification asks for the next.
class ChangeNotification : public platform::Waitable {
public:
    // The thread starts while the object is being built; m_thread is declared last so that the
    // descriptors, filter and flags it uses are already initialised.
    ChangeNotification(int inotifyFd, int stopFd, DWORD filter)
        : m_inotifyFd(inotifyFd), m_stopFd(stopFd), m_filter(filter), m_thread([this] { Watch(); }) {}

    ~ChangeNotification() override {
        std::uint64_t one = 1;
        (void)!::write(m_stopFd, &one, sizeof one);
        m_thread.join();
        ::close(m_inotifyFd);
        ::close(m_stopFd);
    }

    bool IsClosedByCloseHandle() const override { return false; }
    bool TryConsumeSignal() override { return m_signalled; }
    bool IsSignalled() override { return m_signalled; }

    // Called with the wait lock held.
    void RequestNext() {
        // With one batch reported and another arrived since, the first call keeps the handle
        // signalled and clears the flag; a second call with nothing new resets it.
        m_signalled = m_changedSinceSignal;
        m_changedSinceSignal = false;
    }

private:
    void Watch() {
        std::array<pollfd, 2> fds{{{m_inotifyFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}}};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The stop request is looked at first, so pending folder events cannot delay the end
            // of the thread.
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents != 0 && ReadEvents())
                Signal();
        }
    }

    // Reads what is queued; true when an event matches the filter.
    bool ReadEvents() {
        alignas(inotify_event) char buffer[4096];
        bool matched = false;
        for (;;) {
            // The descriptor is non-blocking, so the loop empties the queue and ends when read
            // fails with EAGAIN; a burst thus becomes one signal.
            ssize_t length = ::read(m_inotifyFd, buffer, sizeof buffer);
            if (length <= 0)
                return matched;
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                matched = matched || Matches(*event, m_filter);
                // Events vary in length: len bytes of padded name follow the fixed part.
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    void Signal() {
        std::lock_guard lock(platform::WaitLock());
        if (m_signalled)
            m_changedSinceSignal = true;
        m_signalled = true;
        platform::NotifyWaiters();
    }

    const int m_inotifyFd;  // non-blocking
    const int m_stopFd;     // an eventfd that ends the thread
    const DWORD m_filter;
    bool m_signalled = false;  // guarded by the wait lock, as both flags
    bool m_changedSinceSignal = false;
    std::thread m_thread;
};

}  // namespace

HANDLE FindFirstChangeNotificationW(LPCWSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter) {
    // Unknown bits are tolerated as long as one known bit is set.
    if (lpPathName == nullptr || (dwNotifyFilter & kKnownFilters) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (bWatchSubtree) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = platform::WideToNative(lpPathName);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        platform::SetLastErrorFromErrnoForPath(path.c_str());
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISDIR(status.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) {
        platform::SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    if (::inotify_add_watch(inotifyFd, path.c_str(), InotifyMask(dwNotifyFilter)) < 0) {
        platform::SetLastErrorFromErrnoForPath(path.c_str());
        ::close(inotifyFd);
        return INVALID_HANDLE_VALUE;
    }
    int stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd < 0) {
        platform::SetLastErrorFromErrno();
        ::close(inotifyFd);
        return INVALID_HANDLE_VALUE;
    }
    // From here the object owns both descriptors; the earlier failure paths had to close them by
    // hand.
    HANDLE handle = platform::InsertHandle(std::make_shared<ChangeNotification>(inotifyFd, stopFd, dwNotifyFilter));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextChangeNotification(HANDLE hChangeHandle) {
    std::shared_ptr<ChangeNotification> object = platform::LookupHandleAs<ChangeNotification>(hChangeHandle);
    if (!object)
        return FALSE;
    std::lock_guard lock(platform::WaitLock());
    object->RequestNext();
    return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE hChangeHandle) {
    // The type check keeps this call from removing a handle of another kind.
    if (!platform::LookupHandleAs<ChangeNotification>(hChangeHandle))
        return FALSE;
    return platform::RemoveHandle(hChangeHandle) ? TRUE : FALSE;
}
