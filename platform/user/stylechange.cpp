// The desktop's style or colours changed: every top-level window of the
// user-interface thread hears WM_SYSCOLORCHANGE, as on Windows (the class
// library's top-level windows pass it on to their descendants).
#include "platform/user/internal/qtbridge.h"
#include "platform/user/simulate.h"

#include <QApplication>
#include <QEvent>

#include <vector>

namespace platform::user {

namespace {

void SendSysColorChange() {
    std::vector<HWND> targets;
    {
        Guard guard(Reg().lock);
        const DWORD thread = CurrentThreadId();
        for (HWND top : Reg().topLevels) {
            WindowPtr w = Find(top);
            if (w && w->threadId == thread && !w->messageOnly && !w->destroying)
                targets.push_back(top);
        }
    }
    // Sent outside the lock: a handler may create or destroy windows.
    for (HWND top : targets)
        if (::IsWindow(top))
            ::SendMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
}

// Qt tells the application of a new palette when the desktop's theme or
// colour scheme changes or the style is replaced.
class StyleChangeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            SendSysColorChange();
        return false;
    }
};

}  // namespace

void WatchDesktopStyle() {
    static StyleChangeWatch* watch = [] {
        auto* w = new StyleChangeWatch;  // lives as long as the application
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    (void)watch;
}

}  // namespace platform::user

namespace platform {

void SimulateDesktopStyleChange() {
    if (!platform::user::EnsureGui())
        return;
    QEvent changed(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
}

}  // namespace platform
