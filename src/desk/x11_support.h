// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <cstdint>

// Small helpers over Qt's own X connection. Every function is harmless (returns an empty
// answer or does nothing) when the application does not run on X11.
namespace kelvaro::x11 {

using WindowId = std::uint32_t;

bool available();
WindowId rootWindow();
bool windowExists(WindowId window);
// Someone owns the compositing manager selection of the screen.
bool compositorRunning();

QList<WindowId> clientWindows();
// The managed windows from bottom to top, as the window manager last published them.
QList<WindowId> clientStacking();
QStringList atomListProperty(WindowId window, const char* name);
bool cardinalProperty(WindowId window, const char* name, std::uint32_t& value);

void setAtomListProperty(WindowId window, const char* name, const QStringList& atoms);
void setCardinalProperty(WindowId window, const char* name, std::uint32_t value);

// Lets every pointer event fall through the window to what lies under it.
void clearInputShape(WindowId window);
// Cuts the window to these rectangles (in device pixels); none leaves nothing of it.
void setBoundingRectangles(WindowId window, const QList<QRect>& rectangles);
void clearBoundingShape(WindowId window);

// The part `area` (in device pixels) of the wallpaper that a desktop setter published as
// the root window's background pixmap (_XROOTPMAP_ID, or ESETROOT_PMAP_ID); a null image when
// none is published, or it does not cover the area (a tiled pattern), or cannot be read.
QImage rootBackground(const QRect& area);

// Asks the window manager to keep `window` just above `sibling`.
void restackAbove(WindowId window, WindowId sibling);

// Makes the root window report changes of its properties to this program; Qt's own
// selection on the root window is kept.
void watchRootProperties();
// `event` (an xcb_generic_event_t from Qt's native event filter) tells that the root
// window's property `name` changed.
bool isRootPropertyChange(const void* event, const char* name);

void flush();

} // namespace kelvaro::x11
