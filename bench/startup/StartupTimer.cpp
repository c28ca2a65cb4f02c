// startup_timer [--runs N] [--limit R] BASELINE -- PROGRAM [ARGS...]
//
// Starts BASELINE and PROGRAM in turn, N times each, and measures from the fork to the first
// MapNotify of a top-level window on the X display (no window manager: top-level windows are
// children of the root). Prints the medians and their ratio; exits 1 when the ratio is over R.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double timeToFirstMap(xcb_connection_t *x, xcb_window_t root, const std::vector<char *> &argv)
{
    xcb_flush(x);
    // Drop what is left of the previous run.
    while (xcb_generic_event_t *e = xcb_poll_for_event(x))
        free(e);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // A runtime folder of its own, as at the start of a session (no lock left by the last run).
        char folder[] = "/tmp/kivo-bench-XXXXXX";
        if (mkdtemp(folder))
            setenv("XDG_RUNTIME_DIR", folder, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    double ms = -1;
    while (xcb_generic_event_t *e = xcb_wait_for_event(x)) {
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY
            && reinterpret_cast<xcb_map_notify_event_t *>(e)->event == root;
        free(e);
        if (mapped) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    usleep(200 * 1000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 15;
    double limit = 2.0;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc)
            return 2;
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--limit") == 0)
            limit = std::atof(argv[i + 1]);
    }
    if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) {
        std::fprintf(stderr, "usage: startup_timer [--runs N] [--limit R] BASELINE -- PROGRAM [ARGS...]\n");
        return 2;
    }
    std::vector<char *> baseline { argv[i], nullptr };
    std::vector<char *> program(argv + i + 2, argv + argc);
    program.push_back(nullptr);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_timer: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);

    std::vector<double> base, ours;
    // One warm-up run of each, so that both start from a warm file cache.
    timeToFirstMap(x, root, baseline);
    timeToFirstMap(x, root, program);
    for (int r = 0; r < runs; ++r) {
        base.push_back(timeToFirstMap(x, root, baseline));
        ours.push_back(timeToFirstMap(x, root, program));
    }
    if (std::find(ours.begin(), ours.end(), -1.0) != ours.end()
        || std::find(base.begin(), base.end(), -1.0) != base.end()) {
        std::fprintf(stderr, "startup_timer: a run mapped no window\n");
        return 2;
    }
    const double b = median(base), o = median(ours), ratio = o / b;
    std::printf("empty Qt Widgets window: %.1f ms  client: %.1f ms  ratio %.2f (limit %.2f, median of %d)\n",
        b, o, ratio, limit, runs);
    xcb_disconnect(x);
    return ratio <= limit ? 0 : 1;
}
