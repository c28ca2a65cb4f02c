#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace kivo::bench {

// Painted as a user sees it: some pixel of three rows across the window (width × height) is not
// black on the display. With `from` above 0 only the columns from that one on count: a window that
// grew keeps its old picture in its top-left corner until its first frame at the new size.
inline bool paintedOnDisplay(xcb_connection_t *x, xcb_window_t w, int width, int height, int from = 0)
{
    if (from >= width)
        return false;
    for (const int row : { height / 4, height / 2, 3 * height / 4 }) {
        xcb_get_image_reply_t *img = xcb_get_image_reply(x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(from), int16_t(row), uint16_t(width - from), 1, ~0u),
            nullptr);
        if (!img)
            continue;
        const uint8_t *data = xcb_get_image_data(img);
        const int length = xcb_get_image_data_length(img);
        bool any = false;
        for (int i = 0; i + 3 < length && !any; i += 4)
            any = data[i] || data[i + 1] || data[i + 2];
        free(img);
        if (any)
            return true;
    }
    return false;
}

} // namespace kivo::bench
