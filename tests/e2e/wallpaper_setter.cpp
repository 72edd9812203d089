// SPDX-License-Identifier: GPL-3.0-or-later
// Publishes a wallpaper the way desktop setters do: a pixmap of the screen's size in one
// colour (given as RRGGBB), or in upright stripes 64 pixels wide of two colours (a second
// RRGGBB, from x = 64 on), set as the root
// window's background and named in _XROOTPMAP_ID and ESETROOT_PMAP_ID. The pixmap outlives
// this program (its resources are kept when it closes), as a setter's does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: wallpaper_setter RRGGBB [RRGGBB]\n", stderr);
        return 2;
    }
    const uint32_t colour = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("no X display\n", stderr);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                      screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t values[] = {colour};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    if (argc > 2) {
        const uint32_t second[] = {static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16))};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, second);
        for (int x = 64; x < screen->width_in_pixels; x += 128) {
            const xcb_rectangle_t stripe{static_cast<int16_t>(x), 0, 64, screen->height_in_pixels};
            xcb_poly_fill_rectangle(c, pixmap, gc, 1, &stripe);
        }
    }
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, name),
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    const uint32_t background[] = {pixmap};
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, background);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_flush(c);
    std::puts("ready");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    return 0;
}
