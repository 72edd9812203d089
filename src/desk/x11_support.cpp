// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/x11_support.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace kelvaro::x11 {

namespace {

// xcb replies are allocated with malloc and belong to the caller, so Reply frees them with
// std::free when it goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection() {
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    // This is null when there is no application or it does not run on X11. Every function below
    // then does nothing or returns an empty result.
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
    // Only the first screen's root is used throughout.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    // A failed request, or a name not yet interned while onlyIfExists is set, yields XCB_ATOM_NONE
    // instead of an atom.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QString atomName(xcb_connection_t* c, xcb_atom_t a) {
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    if (!reply)
        return {};
    // The name in the reply is not null-terminated, so its length is passed along with it.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, WindowId window, const char* name,
                                         xcb_atom_t type) {
    // A property whose name was never interned cannot be set, so the lookup creates no atom and
    // gives up at once.
    const xcb_atom_t a = atom(c, name, true);
    if (a == XCB_ATOM_NONE)
        return nullptr;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, a, type, 0, 4096), &error));
    // The error is freed whether or not one was set, since freeing a null pointer does nothing.
    std::free(error);
    // Only 32-bit values of the requested type pass, so callers may read the value as an array of
    // 32-bit items.
    if (!reply || reply->format != 32 || reply->type != type)
        return nullptr;
    return reply;
}

} // namespace

bool available() {
    return connection() != nullptr;
}

WindowId rootWindow() {
    auto* c = connection();
    return c ? firstScreen(c)->root : 0;
}

bool windowExists(WindowId window) {
    auto* c = connection();
    if (!c || window == 0)
        return false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
    std::free(error);
    // A window that no longer exists answers with an error and no reply.
    return reply != nullptr;
}

bool compositorRunning() {
    auto* c = connection();
    if (!c)
        return false;
    // The selection is per screen; Qt works on the first one.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // Any owner of the selection counts as a running compositor.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

namespace {

QList<WindowId> rootWindowList(const char* name) {
    QList<WindowId> result;
    auto* c = connection();
    if (!c)
        return result;
    auto reply = property(c, firstScreen(c)->root, name, XCB_ATOM_WINDOW);
    if (!reply)
        return result;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, four per window: 8 bytes give 2 windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result << windows[i];
    return result;
}

} // namespace

QList<WindowId> clientWindows() {
    return rootWindowList("_NET_CLIENT_LIST");
}

QList<WindowId> clientStacking() {
    return rootWindowList("_NET_CLIENT_LIST_STACKING");
}

QStringList atomListProperty(WindowId window, const char* name) {
    QStringList result;
    auto* c = connection();
    if (!c)
        return result;
    auto reply = property(c, window, name, XCB_ATOM_ATOM);
    if (!reply)
        return result;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        result << atomName(c, atoms[i]);
    return result;
}

bool cardinalProperty(WindowId window, const char* name, std::uint32_t& value) {
    auto* c = connection();
    if (!c)
        return false;
    auto reply = property(c, window, name, XCB_ATOM_CARDINAL);
    // A value shorter than one item fails too. On every failure `value` is left unchanged.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return true;
}

void setAtomListProperty(WindowId window, const char* name, const QStringList& atoms) {
    auto* c = connection();
    if (!c)
        return;
    std::vector<xcb_atom_t> values;
    for (const QString& a : atoms)
        values.push_back(atom(c, a.toLatin1().constData()));
    // Replace mode overwrites any earlier value; an empty list leaves the property empty.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, name), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

void setCardinalProperty(WindowId window, const char* name, std::uint32_t value) {
    auto* c = connection();
    if (!c)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, name), XCB_ATOM_CARDINAL, 32, 1,
                        &value);
}

void clearInputShape(WindowId window) {
    auto* c = connection();
    if (!c)
        return;
    // An input shape of zero rectangles leaves the window no area for pointer events, so clicks
    // reach whatever lies beneath it.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window, 0, 0, 0, nullptr);
}

void setBoundingRectangles(WindowId window, const QList<QRect>& rectangles) {
    auto* c = connection();
    if (!c)
        return;
    std::vector<xcb_rectangle_t> shape;
    shape.reserve(static_cast<std::size_t>(rectangles.size()));
    // Coordinates are relative to the window and are narrowed to the 16-bit fields of the X
    // protocol.
    for (const QRect& r : rectangles)
        shape.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                         static_cast<std::uint16_t>(r.width()),
                         static_cast<std::uint16_t>(r.height())});
    // This replaces the whole bounding shape. Parts of the window outside the rectangles are
    // neither drawn nor seen.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         window, 0, 0, static_cast<std::uint32_t>(shape.size()), shape.data());
}

void clearBoundingShape(WindowId window) {
    auto* c = connection();
    if (!c)
        return;
    // Setting the bounding shape to no pixmap removes it, and the window is a plain rectangle
    // again.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
}

void restackAbove(WindowId window, WindowId sibling) {
    auto* c = connection();
    if (!c)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    // The request goes to the root with the substructure masks, so the window manager, which
    // redirects the root's substructure, receives it and does the restacking.
    event.type = atom(c, "_NET_RESTACK_WINDOW");
    event.data.data32[0] = 2; // from a pager-like tool: the request is deliberate
    event.data.data32[1] = sibling;
    event.data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(c, false, firstScreen(c)->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

QImage rootBackground(const QRect& area) {
    auto* c = connection();
    if (!c || area.isEmpty())
        return {};
    const xcb_screen_t* screen = firstScreen(c);
    xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;
    // The first of the two properties that holds a pixmap is used.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        if (auto reply = property(c, screen->root, name, XCB_ATOM_PIXMAP);
            reply && xcb_get_property_value_length(reply.get()) >= 4) {
            pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
            break;
        }
    }
    if (pixmap == XCB_PIXMAP_NONE)
        return {};
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), &error));
    std::free(error);
    // A pixmap freed by a setter that has gone, or one not in the screen's 24-bit colour.
    if (!geometry || geometry->depth != screen->root_depth || screen->root_depth < 24 ||
        !QRect(0, 0, geometry->width, geometry->height).contains(area))
        return {};
    error = nullptr;
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(area.x()),
                      static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), ~0u),
        &error));
    std::free(error);
    // For example, a 256 by 128 area needs 131072 bytes; a shorter reply is rejected rather than
    // read past its end.
    const auto bytes = static_cast<qsizetype>(area.width()) * area.height() * 4;
    if (!image || xcb_get_image_data_length(image.get()) < bytes)
        return {};
    // 24-bit colour travels as 32 bits a pixel, blue first: Qt's RGB32 on this byte order.
    QImage copy(area.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    // The reply is packed at width * 4 bytes a row and is copied row by row into the image's scan
    // lines.
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(copy.scanLine(row), data + qsizetype(row) * area.width() * 4,
                    std::size_t(area.width()) * 4);
    return copy;
}

void watchRootProperties() {
    auto* c = connection();
    if (!c)
        return;
    const WindowId root = firstScreen(c)->root;
    // The event mask is per client: setting it outright would drop what Qt selected.
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    // If the property-change mask is already selected, nothing is changed, so repeated calls cost
    // only one round trip.
    if (!reply || (reply->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
        return;
    const std::uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
}

bool isRootPropertyChange(const void* event, const char* name) {
    auto* c = connection();
    if (!c || !event)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit marks an event sent with SendEvent. Masking it off lets such events count too.
    if ((generic->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
    // Only changes on the first screen's root count.
    if (notify->window != firstScreen(c)->root)
        return false;
    // Root properties change often (work area, settings, active window); the atom is looked
    // up once per name so that the others cost no round trip.
    static QHash<QByteArray, xcb_atom_t> atoms;
    const QByteArray key(name);
    auto it = atoms.find(key);
    if (it == atoms.end())
        it = atoms.insert(key, atom(c, name));
    // Once a name has been looked up, later events compare against the cached atom without any
    // server traffic.
    return notify->atom == *it;
}

void flush() {
    // xcb buffers requests until they are flushed. The setters here do not flush, so callers call
    // this after a batch of them.
    if (auto* c = connection())
        xcb_flush(c);
}

} // namespace kelvaro::x11
