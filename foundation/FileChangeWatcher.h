// A register of files whose removal or renaming listeners want to hear about:
// per folder one change notification for name changes, per file name its
// listeners. A watching thread (none runs in this program, so no watcher is
// active) waits on the notifications and tells the listeners; the pause
// handshake keeps it away from the register while a caller changes it.
#pragma once

#include "platform/mfc/afx.h"

#include <atomic>
#include <map>

class IFileChangeListener {
public:
    virtual ~IFileChangeListener() = default;
    // A registered file's name was removed or changed.
    virtual bool OnFileChanged() = 0;
};

// Every operation holds the watcher's lock for its whole duration.
class CFileChangeWatcher : public CCriticalSection {
public:
    // Ordered by case-sensitive character comparison.
    struct PathLess {
        bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
    };
    using FileMap = std::multimap<CString, IFileChangeListener*, PathLess>;  // listeners not owned
    struct FolderEntry {
        CString folder;
        HANDLE notification = nullptr;  // file-name changes in the folder
        FileMap files;
    };
    using FolderMap = std::map<CString, FolderEntry, PathLess>;

    CFileChangeWatcher();
    // Closes the handshake events and the folders' notifications.
    ~CFileChangeWatcher() override;
    CFileChangeWatcher(const CFileChangeWatcher&) = delete;
    CFileChangeWatcher& operator=(const CFileChangeWatcher&) = delete;

    // Registers the listener for the existing file at an absolute path, under
    // its canonical folder (with its '/') and file name. False when the
    // watcher is inactive, the path relative or missing, or the folder cannot
    // be watched.
    bool AddListener(LPCWSTR path, IFileChangeListener* listener);

    // Removes every registration of the listener; true when there was one.
    // Folders stay registered with their notifications even when they have no
    // files left.
    bool RemoveListener(IFileChangeListener* listener);

    // Set by whoever starts the watching thread.
    void SetActive(bool active);
    bool IsActive() const;

    // The handshake with the watching thread (auto-reset events): a caller
    // sets the pause event and waits for the acknowledge event, which the
    // thread sets once it no longer touches the folders; after the change the
    // caller sets the resume event.
    HANDLE PauseEvent() const { return m_pauseEvent; }
    HANDLE AcknowledgeEvent() const { return m_acknowledgeEvent; }
    HANDLE ResumeEvent() const { return m_resumeEvent; }

    // The register, for the watching thread while no caller changes it.
    const FolderMap& Folders() const { return m_folders; }

private:
    // Pauses the watching thread while it lives; the caller holds the lock.
    class Pause;

    HANDLE m_pauseEvent;
    HANDLE m_acknowledgeEvent;
    HANDLE m_resumeEvent;
    std::atomic<bool> m_active{false};
    FolderMap m_folders;
};
