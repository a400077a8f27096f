#include "platform/user/internal/qtbridge.h"

#include "platform/user/internal/paint.h"
#include "platform/user/internal/qtmessages.h"
#include "platform/user/internal/queue.h"
#include "platform/user/paint.h"
#include "platform/user/sessionend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <thread>

#include <unistd.h>

namespace platform::user {

bool IsMainThread() { return ::gettid() == ::getpid(); }

bool IsGuiThread() {
    return IsMainThread() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

namespace {

std::atomic<UINT> g_systemDpi{96};

// A call of Qt's loop that takes the sent messages is on its way: one takes
// all that arrived before it runs.
std::atomic<bool> g_sentMessagesCall{false};
// While ShowPaintedWindows runs Qt's events, what other threads send (the
// session's end, another program's request) waits for the thread's message
// loop instead of running inside the work that called it; a call that came
// meanwhile is noted and made again afterwards. User-interface thread only.
bool g_holdingSentMessages = false;
bool g_sentMessagesHeld = false;

// Qt's events that put windows on the screen: the window system's (map,
// expose, geometry; its input waits) and the posted ones (update requests);
// no timers (a held key release) and no sockets.
constexpr QEventLoop::ProcessEventsFlags kShowingEvents =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
// How long ShowPaintedWindows sleeps before it asks the window system again
// for a window not yet on the screen: a map and its expose take some ms.
constexpr std::chrono::milliseconds kShowingPoll{5};

// The level of Qt's event loops (QThread::loopLevel) at which the layer's own
// loop waits in Qt's innermost, -1 while it waits in none. User-interface
// thread only.
int g_layerWaitLevel = -1;
// The level of the Qt loop whose messages are being taken, 0 for none: a
// loop a handler opens (deeper) takes its own, the same one never again.
int g_takingAtLevel = 0;

// A timer whose event ends a wait of Qt's loop when a layer timer falls due.
// User-interface thread only.
QTimer& WakeTimer() {
    static QTimer* wake = [] {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [] {});
        return timer;
    }();
    return *wake;
}

// Starts the wake timer for the deadline; false when that has passed.
bool WakeAt(Clock::time_point deadline) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (wait <= 0)
        return false;
    WakeTimer().start(static_cast<int>(std::min<long long>(wait + 1, 0x7FFFFFFF)));
    return true;
}

// Wakes a loop of Qt's own when the next layer timer it takes falls due; at
// once when it is due already (its handling and the paint took longer than
// its period), or the loop would sleep with it due until something else
// came.
void WakeForNextTimer() {
    const std::optional<Clock::time_point> due = NextTimerDueInQtLoop();
    if (!due)
        WakeTimer().stop();
    else if (!WakeAt(*due))
        WakeTimer().start(0);
}

// Before a loop of Qt's own (a pop-up menu's, a drag's, a Qt dialog's exec)
// waits for more events, it takes what the layer's loop would between its
// waits: sent and posted messages and timers are handled, and the windows
// that need it are painted and shown, so that nothing stops while a menu is
// open (playback, a document's refresh, what another thread asks). The
// layer's own loop, and one nested in the Qt loop, take them in their own
// order instead.
void TakeMessagesBeforeQtLoopWaits() {
    if (g_holdingSentMessages)
        return;
    const int level = QThread::currentThread()->loopLevel();
    if (level == 0 || level <= g_layerWaitLevel || level <= g_takingAtLevel)
        return;
    // Restored also when a handler opens a loop of its own.
    const struct Taking {
        int outer = g_takingAtLevel;
        explicit Taking(int now) { g_takingAtLevel = now; }
        ~Taking() { g_takingAtLevel = outer; }
    } taking{level};
    if (!DispatchMessagesInQtLoop())
        CloseQtPopups();  // what a handler threw ends the menu and comes out of the layer's loop
    FlushSurfacesToScreen();
    WakeForNextTimer();
}

// Every visible top-level window, minimised ones aside, is on the screen.
bool EveryWindowShown() {
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->visibility() != QWindow::Minimized && !window->isExposed())
            return false;
    return true;
}

// The layer draws in the screen's own pixels and tells the program the
// screen's resolution, as Windows does for a program aware of it; Qt's
// scaling of every window to the resolution would blur what the layer drew.
// Only this application is told so: programs it starts scale as they like.
QApplication* MakeApplicationInScreenPixels(int& argc, char** argv) {
    const QByteArray wasSet = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const bool had = qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    auto* application = new QApplication(argc, argv);
    if (had)
        qputenv("QT_ENABLE_HIGHDPI_SCALING", wasSet);
    else
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    if (QScreen* screen = QGuiApplication::primaryScreen())
        g_systemDpi = static_cast<UINT>(qRound(screen->logicalDotsPerInchY()));
    return application;
}

}  // namespace

bool EnsureGui() {
    if (!IsMainThread())
        return false;
    if (!QCoreApplication::instance()) {
        // Qt keeps references to argc and argv for the application's life.
        static int argc = 1;
        static char name[] = "orvalen";
        static char* argv[] = {name, nullptr};
        WriteQtMessagesToStandardError();
        MakeApplicationInScreenPixels(argc, argv);  // lives as long as the process
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        CurrentThread().queue->dispatcher.store(dispatcher);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &TakeMessagesBeforeQtLoopWaits);
        QApplication::setQuitOnLastWindowClosed(false);
        WatchDesktopStyle();
        WatchInputElsewhere();
    }
    return IsGuiThread();
}

UINT SystemDpi() {
    EnsureGui();
    return g_systemDpi;
}

bool IsOffscreen() {
    return QGuiApplication::instance() && QGuiApplication::platformName() == QLatin1String("offscreen");
}

void ProcessQtEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CloseQtPopups() {
    QWidget* closed = nullptr;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == closed)
            return;  // it would not close
        closed = popup;
        popup->close();
    }
}

void TakeSentMessagesInQtLoops(MessageQueue& queue) {
    if (!queue.dispatcher.load() || g_sentMessagesCall.exchange(true))
        return;
    // The application lives on the thread whose queue has the dispatcher.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            g_sentMessagesCall = false;
            if (g_holdingSentMessages)
                g_sentMessagesHeld = true;
            else if (!ReceiveSentMessagesInQtLoop())
                CloseQtPopups();  // as in TakeMessagesBeforeQtLoopWaits
        },
        Qt::QueuedConnection);
}

void WaitInQtEventLoop(MessageQueue& queue, std::uint64_t observedChanges,
                       std::optional<Clock::time_point> deadline) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher)
        return;
    queue.dispatcher.store(dispatcher);
    {
        // Something may have arrived since the caller looked.
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.changes != observedChanges)
            return;
    }
    // A timer event ends the wait when the next layer timer is due.
    if (deadline && !WakeAt(*deadline))
        return;
    {
        // Restored also when an event's handler throws.
        const struct Waiting {
            int outer = g_layerWaitLevel;
            Waiting() { g_layerWaitLevel = QThread::currentThread()->loopLevel(); }
            ~Waiting() { g_layerWaitLevel = outer; }
        } waiting;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    WakeTimer().stop();
}

}  // namespace platform::user

namespace platform {

void ShowPaintedWindows(std::chrono::milliseconds wait) {
    using namespace user;
    if (!IsGuiThread())
        return;
    const Clock::time_point until = Clock::now() + wait;
    // Restored also when an event's handler throws.
    const struct Hold {
        bool was = g_holdingSentMessages;
        Hold() { g_holdingSentMessages = true; }
        ~Hold() {
            g_holdingSentMessages = was;
            if (!was && g_sentMessagesHeld) {
                g_sentMessagesHeld = false;
                TakeSentMessagesInQtLoops(*CurrentThread().queue);
            }
        }
    } hold;
    for (;;) {
        FlushSurfacesToScreen();
        QCoreApplication::processEvents(kShowingEvents);
        if (EveryWindowShown() || Clock::now() >= until || SessionIsEnding())
            return;
        std::this_thread::sleep_for(kShowingPoll);
    }
}

}  // namespace platform
