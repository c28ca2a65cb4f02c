// first_window_probe [TIMEOUT_S]: watches the X display (no window manager) for the first
// top-level window to be mapped, then prints "X,Y WxH painted N ms after the map" once some pixel
// of it is not black, or "X,Y WxH unpainted" when it stays black for 2 s. Prints "ready" once it
// watches. Exits 2 when nothing is mapped within TIMEOUT_S (20) seconds or there is no display.
// The same look at the display as the start-up benchmark's timer.
#include "../../bench/startup/PaintedWindow.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char **argv)
{
    const int timeout = argc > 1 ? std::atoi(argv[1]) : 20;
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "first_window_probe: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    xcb_window_t window = 0;
    while (!window && Clock::now() < deadline) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && !window) {
                auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (m->event == root)
                    window = m->window;
            }
            free(e);
        }
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!window) {
        std::fprintf(stderr, "first_window_probe: no window was mapped\n");
        return 2;
    }
    const auto mappedAt = Clock::now();
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (!g)
        return 2;
    const int gx = g->x, gy = g->y, gw = g->width, gh = g->height;
    free(g);
    while (Clock::now() - mappedAt < std::chrono::seconds(2)) {
        if (kivo::bench::paintedOnDisplay(x, window, gw, gh)) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - mappedAt).count();
            std::printf("%d,%d %dx%d painted %.0f ms after the map\n", gx, gy, gw, gh, ms);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%d,%d %dx%d unpainted\n", gx, gy, gw, gh);
    return 0;
}
