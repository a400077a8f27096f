// The X server's answers: whether a compositing manager owns the screen's
// composite selection.
#include "platform/user/internal/qtbridge.h"
#include "platform/user/platformwindow.h"

#include <QGuiApplication>

#include <cstdlib>

#ifdef ORV_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace platform::user {

namespace {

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

}  // namespace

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
