// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/desktop_lookup.h"

#include "desk/x11_support.h"

#include <QCoreApplication>

namespace kelvaro {

std::uintptr_t findDesktopIconView() {
    if (!x11::available())
        return 0;
    const auto ownPid = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    for (const x11::WindowId window : x11::clientWindows()) {
        // Our own essay window is a desktop window too; it is not the desktop.
        std::uint32_t pid = 0;
        if (x11::cardinalProperty(window, "_NET_WM_PID", pid) && pid == ownPid)
            continue;
        if (x11::atomListProperty(window, "_NET_WM_WINDOW_TYPE")
                .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")))
            return window;
    }
    // Under XWayland the root window is never seen: an essay there would be an ordinary
    // window over the user's work.
    if (inWaylandSession())
        return 0;
    return x11::rootWindow();
}

bool inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

std::uintptr_t findActiveDesktopWindow() {
    return 0;
}

} // namespace kelvaro
