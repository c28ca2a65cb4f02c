#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kivo::bench {

// Painted as a user sees it: some pixel of three rows across the window (width × height) is not
// black on the display, or with `rows` above 3 of that many rows spread evenly from top to bottom
// (a window whose first frames draw only near an edge). With `from` above 0 only the columns from
// that one on count: a window that grew keeps its old picture in its top-left corner until its
// first frame at the new size.
inline bool paintedOnDisplay(xcb_connection_t *x, xcb_window_t w, int width, int height, int from = 0, int rows = 3)
{
    if (from >= width || height < 1)
        return false;
    const int count = std::max(3, rows);
    for (int k = 0; k < count; ++k) {
        const int row = count == 3 ? (k + 1) * height / 4 : int((k + 0.5) * height / count);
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
