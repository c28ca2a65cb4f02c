// A thread of 1,000 messages, one in ten with a loaded photo: the first paint at the bottom and a
// scroll to the top, page by page, against a bare QListView of the same texts in the same window,
// one line each (BM_BareListViewTall: its rows as tall as the bubbles, for reference).
// bench/ratio bench_thread BM_Thread BM_BareListView 2
#include "core/motion/MotionSettings.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppTheme.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace kivo;

namespace {

const QSize windowSize(900, 800);

const std::vector<ChatMessage> &messages()
{
    static const std::vector<ChatMessage> list = [] {
        const char *bodies[] = { "¿Has visto el pedido de harina?", "Sí, llegó a las ocho y lo dejé en el almacén, al fondo.",
            "Perfecto, gracias", "Mañana abro yo a las siete; si necesitas algo del obrador avísame antes de las seis y media.",
            "Vale 👍" };
        std::vector<ChatMessage> out;
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0));
        for (int i = 0; i < 1000; ++i) {
            ChatMessage m;
            m.id = QStringLiteral("m-%1").arg(i);
            m.hasPhoto = i % 10 == 0;
            m.body = m.hasPhoto && i % 20 == 0 ? QString() : QString::fromUtf8(bodies[i % 5]);
            m.mine = i % 3 == 0;
            m.read = true;
            m.createdAt = base.addSecs(60LL * i);
            out.push_back(std::move(m));
        }
        return out;
    }();
    return list;
}

QByteArray photo()
{
    static const QByteArray bytes = [] {
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, 600);
        g.setColorAt(0, QColor(30, 58, 138));
        g.setColorAt(1, QColor(249, 115, 22));
        p.fillRect(image.rect(), g);
        p.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        return out;
    }();
    return bytes;
}

// Paints the list as shown (at the bottom), then page by page to its top.
void paintAndScrollUp(QWidget *window, QAbstractScrollArea *list)
{
    window->show();
    QCoreApplication::sendPostedEvents();
    window->repaint();
    QScrollBar *bar = list->verticalScrollBar();
    while (bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - bar->pageStep());
        list->viewport()->repaint();
    }
}

struct ThreadScene
{
    ScopedMotionSettings still { true }; // bubbles in place, as after their fade
    ProviderContainer container { {
        overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>())),
        overrideFamily(threadControllerProvider,
            std::function<std::shared_ptr<ThreadController>(Ref &, const QString &)>([](Ref &ref, const QString &id) {
                return std::make_shared<ThreadController>(ref, id, ThreadController::Value::data(messages()));
            })),
        overrideFamily(messagePhotoProvider,
            std::function<QCoro::Task<QByteArray>(Ref, QString)>([](Ref, QString) -> QCoro::Task<QByteArray> { co_return photo(); })),
    } };
    QWidget window;
    ThreadView *view = nullptr;

    ThreadScene()
    {
        Conversation carla;
        carla.personId = QStringLiteral("u-carla");
        carla.displayName = QStringLiteral("Carla Gómez");
        window.setAttribute(Qt::WA_DontShowOnScreen);
        // In the product's theme, as the thread always shows (its scroll bar is the theme's).
        if (!qEnvironmentVariableIsSet("KIVO_BENCH_UNTHEMED"))
            AppTheme::light().applyTo(&window);
        window.resize(windowSize);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ThreadView(container, carla);
        layout->addWidget(view);
        // Every photo requested and decoded first, as while the thread view lives.
        paintAndScrollUp(&window, view->list());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
    }
};

void BM_Thread(benchmark::State &state)
{
    ThreadScene scene;
    QScrollBar *bar = scene.view->list()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        paintAndScrollUp(&scene.window, scene.view->list());
        if (bar->maximum() == 0)
            state.SkipWithError("the thread did not scroll");
    }
}

// The same texts in a bare list. With sameHeights, its rows are as tall as the bubbles, so that both
// scroll the same distance page by page and only the painting differs.
void bareList(benchmark::State &state, bool sameHeights)
{
    std::vector<int> heights;
    if (sameHeights) {
        ThreadScene scene;
        QListView *list = scene.view->list();
        for (int i = 0; i < list->model()->rowCount(); ++i)
            heights.push_back(list->visualRect(list->model()->index(i, 0)).height());
    }
    QStandardItemModel model;
    for (size_t i = 0; i < messages().size(); ++i) {
        auto *item = new QStandardItem(messages()[i].body);
        if (sameHeights)
            item->setSizeHint(QSize(-1, heights[i]));
        model.appendRow(item);
    }
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(windowSize);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 57, 0, 60);
    auto *list = new QListView;
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setModel(&model);
    layout->addWidget(list);
    paintAndScrollUp(&window, list);
    for (auto _ : state) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        paintAndScrollUp(&window, list);
    }
}

// The plainest baseline: rows as tall as one line of text.
void BM_BareListView(benchmark::State &state)
{
    bareList(state, false);
}

// Rows as tall as the bubbles: the same distance scrolled, only the painting differs.
void BM_BareListViewTall(benchmark::State &state)
{
    bareList(state, true);
}

BENCHMARK(BM_Thread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListViewTall)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
