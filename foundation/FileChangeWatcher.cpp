/*
 * Keeps one change notification per folder, together with the listeners of the files in it.
 * AddListener and RemoveListener take the lock, check that the watcher is active and then hold a
 * Pause while they work on the map, so that whoever answers the pause event can stay out of it
 * meanwhile.
 */
#include "foundation/FileChangeWatcher.h"

#include "foundation/PathHelpers.h"
#include "platform/mfc/singlelock.h"

// The constructor blocks without a time limit until the acknowledge event is set, so something
// must be answering the pause event. The destructor sets the resume event on early returns too.
class CFileChangeWatcher::Pause {
public:
    explicit Pause(const CFileChangeWatcher& watcher) : m_watcher(watcher) {
        ::SetEvent(m_watcher.m_pauseEvent);
        ::WaitForSingleObject(m_watcher.m_acknowledgeEvent, INFINITE);
    }
    ~Pause() { ::SetEvent(m_watcher.m_resumeEvent); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    const CFileChangeWatcher& m_watcher;
};

// The events start unset and reset themselves after releasing one wait, so the handshake can be
// repeated.
CFileChangeWatcher::CFileChangeWatcher()
    : m_pauseEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_acknowledgeEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_resumeEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CFileChangeWatcher::~CFileChangeWatcher() {
    for (auto& [folder, entry] : m_folders)
        ::FindCloseChangeNotification(entry.notification);
    ::CloseHandle(m_pauseEvent);
    ::CloseHandle(m_acknowledgeEvent);
    ::CloseHandle(m_resumeEvent);
}

void CFileChangeWatcher::SetActive(bool active) {
    CSingleLock lock(this, TRUE);
    m_active = active;
}

bool CFileChangeWatcher::IsActive() const { return m_active; }

bool CFileChangeWatcher::AddListener(LPCWSTR path, IFileChangeListener* listener) {
    CSingleLock lock(this, TRUE);
    if (!m_active)
        return false;
    if (IsRelativePath(path) || ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    CString canonical = CanonicalizePath(path);
    CString folder = GetPathFolder(canonical);
    CString fileName = FindPathFileName(canonical);

    // Declared after the lock and so destroyed before it: the resume event is set before another
    // caller can begin a pause.
    Pause pause(*this);
    auto found = m_folders.find(folder);
    if (found != m_folders.end()) {
        found->second.files.emplace(fileName, listener);
        return true;
    }
    // Covers the folder without its subfolders, and file names created, renamed or deleted, not
    // writes. The map is changed only after this succeeds, so a failure leaves no entry behind.
    HANDLE notification = ::FindFirstChangeNotificationW(folder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (notification == INVALID_HANDLE_VALUE)
        return false;
    FolderEntry& entry = m_folders[folder];
    entry.folder = folder;
    entry.notification = notification;
    entry.files.emplace(fileName, listener);
    return true;
}

bool CFileChangeWatcher::RemoveListener(IFileChangeListener* listener) {
    CSingleLock lock(this, TRUE);
    if (!m_active)
        return false;
    Pause pause(*this);
    bool removed = false;
    // A listener may stand under several files, so the whole map is searched. A folder left
    // without files keeps its entry here, and a later AddListener can reuse its notification.
    for (auto& [folder, entry] : m_folders) {
        for (auto it = entry.files.begin(); it != entry.files.end();) {
            if (it->second == listener) {
                it = entry.files.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
    }
    return removed;
}
