// The X server's answers: the lock keys' toggles from its keyboard's LEDs,
// which the server keeps in step with the locks (LED 1 Caps Lock, 2 Num
// Lock, 3 Scroll Lock, as every keyboard map of the X keyboard extension
// numbers them), and whether a compositing manager owns the screen's
// composite selection.
#include "platform/user/internal/x11server.h"

#include "platform/user/input.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/platformwindow.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <mutex>

#ifdef ORV_HAS_XCB
#include <xcb/xcb.h>
#endif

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

void SetDesktopComposesForTesting(std::optional<bool> composes) { g_composesForTesting = composes; }

}  // namespace platform::user
