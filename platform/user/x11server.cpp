// The X server's answers: the lock keys' toggles from its keyboard's LEDs,
// which the server keeps in step with the locks (LED 1 Caps Lock, 2 Num
// Lock, 3 Scroll Lock, as every keyboard map of the X keyboard extension
// numbers them), whether a compositing manager owns the screen's composite
// selection and where the mouse's first button is; and what the layer asks
// the window manager itself (an activation, the end of a move).
#include "platform/user/internal/x11server.h"

#include "platform/user/input.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/platformwindow.h"

#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <mutex>

#ifdef ORV_HAS_XCB
#include <xcb/xcb.h>
#endif

#include <array>
#include <cstdint>

namespace platform::user {

namespace {

// Reading the LEDs is a round trip to the server: once per this period at
// most, quicker than a person looks from the key to the status bar.
constexpr auto kRereadAfter = std::chrono::milliseconds(50);

std::optional<bool> g_composesForTesting;

#ifdef ORV_HAS_XCB
// Qt's connection to the X server; null on any other platform.
xcb_connection_t* Connection() {
    if (!EnsureGui() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}
#endif

#ifdef ORV_HAS_XCB
// How often the first button is asked for while the window manager moves a
// window: a move that outlives the button's release follows the pointer
// this long at most.
constexpr int kButtonPollMs = 20;

xcb_window_t RootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

std::optional<bool> FirstButtonDown(xcb_connection_t* connection) {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, RootOf(connection)), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
    std::free(reply);
    return down;
}

// Sends the window manager a request about a client window (EWMH: a client
// message to the root window); false without the message's name.
bool AskWindowManager(xcb_connection_t* connection, xcb_window_t window, const char* request,
                      const std::array<std::uint32_t, 5>& data) {
    const QByteArray name = request;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr);
    if (atom == nullptr)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom->atom;
    for (std::size_t i = 0; i < data.size(); ++i)
        message.data.data32[i] = data[i];
    std::free(atom);
    xcb_send_event(connection, 0, RootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

// Asks the window manager to end the move or sizing of the window it runs
// (_NET_WM_MOVERESIZE_CANCEL, 11, for the first button, from an
// application); one that runs none ignores it.
void CancelDesktopMove(xcb_connection_t* connection, xcb_window_t window) {
    AskWindowManager(connection, window, "_NET_WM_MOVERESIZE", {0, 0, 11, 1, 1});
}
#endif

std::optional<std::uint32_t> ReadLedMask() {
#ifdef ORV_HAS_XCB
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    xcb_get_keyboard_control_reply_t* reply =
        xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    if (reply == nullptr)
        return std::nullopt;
    const std::uint32_t mask = reply->led_mask;
    std::free(reply);
    return mask;
#else
    return std::nullopt;
#endif
}

}  // namespace

std::optional<bool> DesktopLockToggle(UINT vk) {
    int led = 0;
    switch (vk) {
    case VK_CAPITAL: led = 0; break;
    case VK_NUMLOCK: led = 1; break;
    case VK_SCROLL: led = 2; break;
    default: return std::nullopt;
    }
    // The last answer of the server, and when it came.
    static std::mutex lock;
    static std::optional<std::uint32_t> mask;
    static std::chrono::steady_clock::time_point read;
    std::lock_guard<std::mutex> guard(lock);
    const auto now = std::chrono::steady_clock::now();
    if (!mask || now - read >= kRereadAfter) {
        // Only the user-interface thread asks; another uses what it heard.
        if (std::optional<std::uint32_t> answer = ReadLedMask()) {
            mask = answer;
            read = now;
        }
    }
    if (!mask)
        return std::nullopt;
    return ((*mask >> led) & 1u) != 0;
}

bool DesktopComposes() {
    if (g_composesForTesting)
        return *g_composesForTesting;
#ifdef ORV_HAS_XCB
    // A compositing manager owns "_NET_WM_CM_S<screen>" while it runs (the
    // layer shows its windows on the display's first screen).
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return true;  // offscreen, where the surfaces are the picture, or Wayland, which always composes
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr);
    if (atom == nullptr)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    std::free(atom);
    const bool composes = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return composes;
#else
    return true;
#endif
}

std::optional<bool> DesktopFirstButtonDown() {
#ifdef ORV_HAS_XCB
    if (xcb_connection_t* connection = Connection())
        return FirstButtonDown(connection);
#endif
    return std::nullopt;
}

void EndDesktopMoveOnRelease(std::uintptr_t window) {
#ifdef ORV_HAS_XCB
    // One move at a time: a new one takes over the watch.
    static QTimer* watch = nullptr;
    static xcb_window_t moved = 0;
    if (Connection() == nullptr)
        return;
    if (watch == nullptr) {
        watch = new QTimer;  // lives as long as the application
        watch->setInterval(kButtonPollMs);
        QObject::connect(watch, &QTimer::timeout, [] {
            xcb_connection_t* connection = Connection();
            const std::optional<bool> down = connection != nullptr ? FirstButtonDown(connection) : std::nullopt;
            if (down == true)
                return;
            watch->stop();
            // The release reached the window manager, which ended the move
            // before it reads this; or it reached this program or another
            // one before the window manager took the pointer, and the move
            // it then began waits for a release that never comes.
            if (down == false)
                CancelDesktopMove(connection, moved);
        });
    }
    moved = static_cast<xcb_window_t>(window);
    watch->start();
#else
    (void)window;
#endif
}

void AskDesktopToActivate(std::uintptr_t window) {
#ifdef ORV_HAS_XCB
    // From an application (1), with no time stamp of a user's action (0).
    if (xcb_connection_t* connection = Connection())
        AskWindowManager(connection, static_cast<xcb_window_t>(window), "_NET_ACTIVE_WINDOW", {1, 0, 0, 0, 0});
#else
    (void)window;
#endif
}

void SetDesktopComposesForTesting(std::optional<bool> composes) { g_composesForTesting = composes; }

}  // namespace platform::user
