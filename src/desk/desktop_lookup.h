// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kelvaro {

// The window the desktop is drawn in: a file manager's desktop window when one is mapped,
// else the root window; 0 when the program does not run on X11, or runs through XWayland
// with no X11 desktop window to draw in.
std::uintptr_t findDesktopIconView();

// The user's session is a Wayland one (the program then runs through XWayland).
bool inWaylandSession();

// There is no Active Desktop on X11, so this always finds nothing (0). Kept so the
// start-up and switch-on checks stay in one place should another desktop need one.
std::uintptr_t findActiveDesktopWindow();

} // namespace kelvaro
