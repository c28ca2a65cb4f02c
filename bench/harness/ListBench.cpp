/*
 * Times the first paint and the full scroll of a screen's list, and the same for bare QListViews
 * standing in its place. registerListBenchmarks crosses three kinds of scene with two timings. The
 * bare kinds are built from a Shape measured once on the screen's own scene, so a kind's prepare
 * must run before its make. Each timed pass makes a fresh ListScene, presents it and reports its
 * own seconds, which keeps checks and teardown out of the figure.
 */
#include "bench/harness/ListBench.h"

#include "core/theme/AppTheme.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <chrono>
#include <optional>

namespace kivo::bench {

std::unique_ptr<QWidget> benchWindow(QSize size, bool themed)
{
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    // Setting the variable to anything, even an empty value, leaves the window without the theme.
    if (themed && !qEnvironmentVariableIsSet("KIVO_BENCH_UNTHEMED"))
        AppTheme::light().applyTo(window.get());
    window->resize(size);
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    return window;
}

// Null when the window's layout is not a QVBoxLayout.
QVBoxLayout *columnOf(QWidget &window)
{
    return qobject_cast<QVBoxLayout *>(window.layout());
}

void showAndPaint(QWidget &window)
{
    window.show();
    // Delivers the posted layout events before the paint, which repaint() then does at once.
    QCoreApplication::sendPostedEvents();
    window.repaint();
}

int scrollThrough(QAbstractScrollArea *area, Toward toward)
{
    QScrollBar *bar = area->verticalScrollBar();
    int pages = 0;
    // setValue clamps to the bar's range, so a short last step still lands on the end: with a
    // maximum of 1000 and a page of 400 the values are 400, 800 and 1000, three pages.
    while (toward == Toward::end ? bar->value() < bar->maximum() : bar->value() > bar->minimum()) {
        bar->setValue(bar->value() + (toward == Toward::end ? bar->pageStep() : -bar->pageStep()));
        area->viewport()->repaint();
        ++pages;
    }
    return pages;
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The page faults the process took so far: a part that touches fresh memory pays them in its time.
long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Where the screen's list stands and how tall its rows are, read once from a scene of it.
struct Shape
{
    QSize window;
    // In the window's coordinates, so a bare list can be given it as its geometry.
    QRect area;
    // Stays empty when the scene has no rowHeights and its area is not a QListView; bare rows then
    // keep their default height.
    std::vector<int> heights;
    Toward toward = Toward::end;
};

void present(ListScene &scene)
{
    if (scene.present)
        scene.present();
    else
        showAndPaint(*scene.window);
}

Shape shapeOf(const std::function<ListScene()> &make)
{
    ListScene scene = make();
    // Geometry is only settled once the scene has been shown and laid out, so this precedes every
    // reading below.
    present(scene);
    Shape shape;
    shape.window = scene.window->size();
    shape.area = QRect(scene.area->mapTo(scene.window.get(), QPoint(0, 0)), scene.area->size());
    shape.toward = scene.toward;
    if (scene.rowHeights) {
        shape.heights = scene.rowHeights();
    } else if (auto *list = qobject_cast<QListView *>(scene.area)) {
        for (int i = 0; i < list->model()->rowCount(); ++i)
            shape.heights.push_back(list->visualRect(list->model()->index(i, 0)).height());
    }
    return shape;
}

// A bare list of the texts (heights empty: one line a row) in a plain window of the shape's size, at
// the shape's place; standing at its end when the screen's list starts there.
ListScene bareScene(const Shape &shape, const QStringList &texts, bool sameHeights)
{
    struct Models
    {
        std::optional<QStandardItemModel> tall;
        std::optional<QStringListModel> oneLine;
    };
    auto models = std::make_shared<Models>();
    // As many rows as the screen's list (headings among them), the texts in order.
    QStringList rows = texts;
    // With 2,000 texts and 2,030 heights, 30 empty rows are added at the end. Texts beyond the
    // heights are kept, at the default height.
    while (size_t(rows.size()) < shape.heights.size())
        rows << QString();
    QAbstractItemModel *model;
    if (sameHeights) {
        models->tall.emplace();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto *item = new QStandardItem(rows[i]);
            if (size_t(i) < shape.heights.size())
                item->setSizeHint(QSize(-1, shape.heights[size_t(i)]));
            models->tall->appendRow(item);
        }
        model = &*models->tall;
    } else {
        model = &models->oneLine.emplace(rows);
    }
    ListScene scene;
    // A view does not own its model, so the scene holds the models for as long as it lives.
    scene.keep = models;
    scene.window = std::make_unique<QWidget>();
    scene.window->setAttribute(Qt::WA_DontShowOnScreen);
    scene.window->resize(shape.window);
    auto *list = new QListView(scene.window.get());
    // Makes the bar count pixels rather than rows, so a page step follows the height of the
    // viewport.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setModel(model);
    list->setGeometry(shape.area);
    scene.area = list;
    scene.toward = shape.toward;
    if (shape.toward == Toward::top) {
        // The scene is moved to the caller, so the lambda takes the widget's own address, which
        // the move does not change.
        QWidget *window = scene.window.get();
        scene.present = [window, list] {
            window->show();
            QCoreApplication::sendPostedEvents();
            // After the events, when the range is known, and before the paint, so the first frame
            // already shows the end.
            list->scrollToBottom();
            window->repaint();
        };
    }
    return scene;
}

void timeFirstPaint(benchmark::State &state, const std::function<ListScene()> &make)
{
    long faults = 0;
    for (auto _ : state) {
        const long before = pageFaults();
        const auto start = Clock::now();
        ListScene scene = make();
        present(scene);
        // The clock stops here; counting faults, checking the list and destroying the scene are
        // not timed.
        state.SetIterationTime(secondsSince(start));
        faults += pageFaults() - before;
        if (scene.shown && !scene.shown())
            state.SkipWithError("the list is not shown as it should be");
    }
    // The sum over all passes, which the library divides by the iterations.
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

void timeScroll(benchmark::State &state, const std::function<ListScene()> &make)
{
    for (auto _ : state) {
        ListScene scene = make();
        present(scene);
        // Finishes before the clock starts.
        if (scene.settle)
            scene.settle();
        const auto start = Clock::now();
        const int pages = scrollThrough(scene.area, scene.toward);
        state.SetIterationTime(secondsSince(start));
        // Overwritten on each pass, so the last pass's count is reported.
        state.counters["pages"] = pages;
        if (pages == 0)
            state.SkipWithError("the list did not scroll");
    }
}

} // namespace

void registerListBenchmarks(const std::string &name, std::function<ListScene()> make, QStringList texts)
{
    // The bare lists take the screen's shape, read once before the first of them is timed.
    auto shape = std::make_shared<std::optional<Shape>>();
    struct Kind
    {
        std::string name;
        std::function<void()> prepare;
        std::function<ListScene()> make;
    };
    // Whichever bare benchmark runs first measures the screen, and the others reuse the result. It
    // happens outside the manual time.
    auto prepare = [make, shape] {
        if (!*shape)
            *shape = shapeOf(make);
    };
    // The shape is dereferenced when the inner lambda is called, not here, where it is still
    // empty.
    auto bare = [shape, texts](bool sameHeights) {
        return [shape, texts, sameHeights] { return bareScene(**shape, texts, sameHeights); };
    };
    // The kind's name goes in the middle: "Sales" gives BM_SalesFirstPaint, BM_SalesBareFirstPaint
    // and BM_SalesOneLineFirstPaint.
    const Kind kinds[]
        = { { "", [] {}, make }, { "Bare", prepare, bare(true) }, { "OneLine", prepare, bare(false) } };
    using Timing = void (*)(benchmark::State &, const std::function<ListScene()> &);
    const std::pair<const char *, Timing> timings[]
        = { { "FirstPaint", timeFirstPaint }, { "Scroll", timeScroll } };
    for (const Kind &kind : kinds) {
        for (const auto &[figure, time] : timings) {
            benchmark::RegisterBenchmark(("BM_" + name + kind.name + figure).c_str(),
                [kind, time = time](benchmark::State &state) {
                    kind.prepare();
                    time(state, kind.make);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace kivo::bench
