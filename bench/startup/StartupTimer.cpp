// startup_timer MODE [options] BASELINE -- PROGRAM [ARGS...]
//
// Starts BASELINE and PROGRAM in turn (A B A B ...), each with a runtime folder of its own that is
// removed afterwards, and watches the X display (no window manager: top-level windows are children
// of the root) for what a user sees:
//   paint [--runs N] [--limit R] [--where X,Y,WxH]
//       time from the fork to the first painted frame (some pixel not black) of a top-level
//       window; for PROGRAM, of one at exactly --where (its final place). Prints medians and
//       spreads and their ratio; exits 1 when the ratio is over R (2 by default).
//   rss [--runs N] [--after S] [--where X,Y,WxH] [--limit R] [--cpu-limit MS]
//       resident memory S seconds (5) after the fork, once the window is painted, and the CPU
//       time used until then (start-up, entrance and all). Exits 1 when the ratio of the memory
//       medians is over R, or PROGRAM's median CPU time over MS (each only when given).
//   idle [--runs N] [--seconds S] [--settle S] [--xserver PID] [--where X,Y,WxH] [--limit P]
//       once painted and --settle seconds (2) later, the share of one core used over S seconds
//       (30), the X server's CPU in that time counted in. Exits 1 when PROGRAM's median share is
//       over P percent (only when given).
// --baseline-where X,Y,WxH waits for the baseline's window there too (comparing two builds).
// --baseline-size WxH passes WxH to the baseline as its argument (the empty window of that size);
// --also-size WxH runs the baseline at that size too, alternated with the others, and prints its
// figures and ratio for information (no limit).
// --painted-from F counts only the pixels from the fraction F of a window's width on (a window
// that grows into its place shows its old, smaller picture until it paints at the new size).
// --rows N looks at N rows spread over the window instead of three (at a quarter, half and three
// quarters of its height): a window whose first frames draw only near its bottom edge.
// Exits 2 when there is no display or a run shows no window within 20 s.
#include "PaintedWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Geometry
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Geometry &) const = default;
};

struct Child
{
    pid_t pid = -1;
    std::string folder;
    Clock::time_point started;
};

xcb_connection_t *x = nullptr;
xcb_window_t root = 0;
// Only columns from this fraction of a window's width on count as painted (--painted-from).
double paintedFrom = 0.0;
// Rows looked at (--rows).
int paintedRows = 3;

Child start(const std::vector<char *> &argv)
{
    xcb_flush(x);
    // Drop what is left of the previous run.
    while (xcb_generic_event_t *e = xcb_poll_for_event(x))
        free(e);
    Child c;
    char folder[] = "/tmp/kivo-bench-XXXXXX";
    if (mkdtemp(folder))
        c.folder = folder;
    c.started = Clock::now();
    c.pid = fork();
    if (c.pid == 0) {
        // A runtime folder of its own, as at the start of a session (no lock left by the last run).
        if (!c.folder.empty())
            setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return c;
}

void stop(Child &c)
{
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        waitpid(c.pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!c.folder.empty())
        std::filesystem::remove_all(c.folder, ignored);
    c.pid = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::optional<Geometry> geometryOf(xcb_window_t w)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
    if (!g)
        return std::nullopt;
    Geometry out { g->x, g->y, g->width, g->height };
    free(g);
    return out;
}

bool viewable(xcb_window_t w)
{
    xcb_get_window_attributes_reply_t *a
        = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

bool painted(xcb_window_t w, const Geometry &g)
{
    return kivo::bench::paintedOnDisplay(x, w, g.w, g.h, int(paintedFrom * g.w), paintedRows);
}

// Milliseconds from the fork to the first painted top-level window (at `where`, if given); -1 when
// none comes within 20 s.
double waitPainted(const Child &c, const std::optional<Geometry> &where)
{
    std::set<xcb_window_t> mapped;
    const auto deadline = c.started + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (m->event == root)
                    mapped.insert(m->window);
            }
            free(e);
        }
        for (const xcb_window_t w : mapped) {
            const auto g = geometryOf(w);
            if (!g || !viewable(w) || (where && !(*g == *where)))
                continue;
            if (painted(w, *g))
                return std::chrono::duration<double, std::milli>(Clock::now() - c.started).count();
        }
        if (xcb_connection_has_error(x))
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

double rssMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

double cpuSeconds(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Spread
{
    double median, p25, p75, min, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    return { at(0.5), at(0.25), at(0.75), v.front(), v.back() };
}

void print(const char *label, const std::vector<double> &v, const char *unit)
{
    const Spread s = spread(v);
    std::printf("  %-28s median %7.1f %s  (quartiles %.1f-%.1f, range %.1f-%.1f, %zu runs)\n", label,
        s.median, unit, s.p25, s.p75, s.min, s.max, v.size());
}

std::optional<Geometry> parseGeometry(const char *text)
{
    Geometry g;
    if (std::sscanf(text, "%d,%d,%dx%d", &g.x, &g.y, &g.w, &g.h) != 4)
        return std::nullopt;
    return g;
}

int usage()
{
    std::fprintf(stderr,
        "usage: startup_timer paint|rss|idle [--runs N] [--limit R] [--where X,Y,WxH] [--baseline-where X,Y,WxH]\n"
        "                     [--painted-from F] [--rows N] [--after S] [--cpu-limit MS] [--seconds S] [--settle S]\n"
        "                     [--xserver PID] BASELINE -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    if (mode != "paint" && mode != "rss" && mode != "idle")
        return usage();
    int runs = mode == "idle" ? 1 : 15;
    double limit = 2.0, after = 5.0, seconds = 30.0, settle = 2.0;
    std::optional<double> limitGiven, cpuLimit;
    long xserver = 0;
    std::optional<Geometry> where, baselineWhere;
    std::string baselineSize, alsoSize;
    int i = 2;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--") != 0; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (option == "--limit")
            limit = *(limitGiven = std::atof(argv[i + 1]));
        else if (option == "--cpu-limit")
            cpuLimit = std::atof(argv[i + 1]);
        else if (option == "--painted-from")
            paintedFrom = std::atof(argv[i + 1]);
        else if (option == "--rows")
            paintedRows = std::max(3, std::atoi(argv[i + 1]));
        else if (option == "--settle")
            settle = std::atof(argv[i + 1]);
        else if (option == "--after")
            after = std::atof(argv[i + 1]);
        else if (option == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (option == "--xserver")
            xserver = std::atol(argv[i + 1]);
        else if (option == "--baseline-size")
            baselineSize = argv[i + 1];
        else if (option == "--also-size")
            alsoSize = argv[i + 1];
        else if (option == "--baseline-where") {
            baselineWhere = parseGeometry(argv[i + 1]);
            if (!baselineWhere)
                return usage();
        } else if (option == "--where") {
            where = parseGeometry(argv[i + 1]);
            if (!where)
                return usage();
        } else
            return usage();
    }
    if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0 || runs < 1)
        return usage();
    auto sized = [&](std::string &size) {
        std::vector<char *> v { argv[i] };
        if (!size.empty())
            v.push_back(size.data());
        v.push_back(nullptr);
        return v;
    };
    const std::vector<char *> baseline = sized(baselineSize), also = sized(alsoSize);
    std::vector<char *> program(argv + i + 2, argv + argc);
    program.push_back(nullptr);

    x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_timer: no X display\n");
        return 2;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);

    std::vector<double> cpuBase, cpuOurs, cpuAlso;
    // One measure of one program: -1 when it showed nothing.
    auto measure = [&](const std::vector<char *> &argv, bool ours, std::vector<double> &cpu) -> double {
        Child c = start(argv);
        const double ms = waitPainted(c, ours ? where : baselineWhere);
        double value = ms;
        if (ms >= 0 && mode == "rss") {
            std::this_thread::sleep_until(c.started + std::chrono::milliseconds(int(after * 1000)));
            value = rssMegabytes(c.pid);
            cpu.push_back(cpuSeconds(c.pid) * 1000);
        } else if (ms >= 0 && mode == "idle") {
            std::this_thread::sleep_for(std::chrono::milliseconds(int(settle * 1000)));
            const double own = cpuSeconds(c.pid), server = cpuSeconds(xserver);
            const auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
            const double span = std::chrono::duration<double>(Clock::now() - t0).count();
            const double ownShare = 100 * (cpuSeconds(c.pid) - own) / span;
            const double serverShare = xserver ? 100 * (cpuSeconds(xserver) - server) / span : 0;
            std::printf("    %s: %.2f %% + X server %.2f %% = %.2f %% of one core over %.0f s\n",
                ours ? "client" : "baseline", ownShare, serverShare, ownShare + serverShare, span);
            value = ownShare + serverShare;
        }
        stop(c);
        return value;
    };

    // One warm-up run of each, so that both start from a warm file cache.
    if (mode == "paint") {
        std::vector<double> warm;
        measure(baseline, false, warm);
        measure(program, true, warm);
    }
    std::vector<double> base, ours, other;
    for (int r = 0; r < runs; ++r) {
        base.push_back(measure(baseline, false, cpuBase));
        ours.push_back(measure(program, true, cpuOurs));
        if (!alsoSize.empty())
            other.push_back(measure(also, false, cpuAlso));
        if (base.back() < 0 || ours.back() < 0 || (!other.empty() && other.back() < 0)) {
            std::fprintf(stderr, "startup_timer: a run showed no painted window%s\n",
                where && ours.back() < 0 ? " in its place" : "");
            return 2;
        }
    }
    xcb_disconnect(x);
    const char *unit = mode == "paint" ? "ms" : mode == "rss" ? "MB" : "%";
    const std::string baseLabel = baselineSize.empty() ? "empty window (one store read)" : "empty window " + baselineSize;
    const std::string alsoLabel = "empty window " + alsoSize;
    print(baseLabel.c_str(), base, unit);
    print("client", ours, unit);
    if (!other.empty()) {
        print(alsoLabel.c_str(), other, unit);
        std::printf("  ratio to the %s empty window %.2f, for information\n", alsoSize.c_str(),
            spread(ours).median / spread(other).median);
    }
    const double ratio = spread(ours).median / spread(base).median;
    if (mode == "paint") {
        std::vector<double> pairs;
        for (size_t k = 0; k < ours.size(); ++k)
            pairs.push_back(ours[k] / base[k]);
        const Spread p = spread(pairs);
        std::printf("  ratio of medians %.2f (pairwise median %.2f, quartiles %.2f-%.2f; limit %.2f)\n", ratio,
            p.median, p.p25, p.p75, limit);
        return ratio <= limit ? 0 : 1;
    }
    int status = 0;
    if (mode == "rss") {
        std::printf("  ratio of medians %.2f", ratio);
        if (limitGiven)
            std::printf(" (limit %.2f)", *limitGiven);
        std::printf("\n  CPU time until then:\n");
        print(baseLabel.c_str(), cpuBase, "ms");
        print("client", cpuOurs, "ms");
        if (!cpuAlso.empty())
            print(alsoLabel.c_str(), cpuAlso, "ms");
        const double cpu = spread(cpuOurs).median;
        if (cpuLimit)
            std::printf("  client's median CPU time %.0f ms (limit %.0f ms)\n", cpu, *cpuLimit);
        if ((limitGiven && ratio > *limitGiven) || (cpuLimit && cpu > *cpuLimit))
            status = 1;
    }
    if (mode == "idle" && limitGiven) {
        std::printf("  client's median share %.2f %% (limit %.2f %%)\n", spread(ours).median, *limitGiven);
        if (spread(ours).median > *limitGiven)
            status = 1;
    }
    return status;
}
