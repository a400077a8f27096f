// The class library's per-thread state and its maps from handles to objects.
#pragma once

#include "platform/afxwin/gdiobject.h"
#include "platform/afxwin/winthread.h"

#include <map>
#include <mutex>

namespace platform::afx {

// Objects attached to handles, across threads.
template <class Handle, class Object>
class PermanentMap {
public:
    void Set(Handle h, Object* o) {
        std::lock_guard<std::mutex> lock(mutex_);
        map_[h] = o;
    }
    void Remove(Handle h, const Object* o) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(h);
        if (it != map_.end() && it->second == o)
            map_.erase(it);
    }
    Object* Find(Handle h) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<Handle, Object*> map_;
};

PermanentMap<HWND, CWnd>& PermanentWindows();
PermanentMap<HDC, CDC>& PermanentDCs();
PermanentMap<HMENU, CMenu>& PermanentMenus();
PermanentMap<HGDIOBJ, CGdiObject>& PermanentGdiObjects();

struct ThreadState {
    ~ThreadState();

    MSG currentMessage{};          // the message AfxWndProc is handling
    CWnd* creating = nullptr;      // the object CreateEx is making a window for
    HHOOK creationHook = nullptr;  // attaches `creating` to its window
    // Temporary objects for handles without a permanent one.
    std::map<HWND, CWnd*> temporaryWindows;
    std::map<HDC, CDC*> temporaryDCs;
    std::map<HMENU, CMenu*> temporaryMenus;
    std::map<HGDIOBJ, CGdiObject*> temporaryGdiObjects;
    CWinThread* thread = nullptr;  // the thread object running on this thread
};

ThreadState& State();

// Reports an exception that a window procedure did not catch; the result the
// message then has.
LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);

}  // namespace platform::afx
