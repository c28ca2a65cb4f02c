// A thread of 2,000 messages, one in ten with a photo: build + first paint at the newest message, and
// the scroll to the oldest page by page (every photo decoded first, as while the thread lives), each
// against a bare QListView of the same texts and row heights in the same place (and one of one line a
// row). bench/teamwork/check
#include "bench/harness/BenchMain.h"
#include "bench/harness/ListBench.h"
#include "bench/harness/ScreenScene.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ThreadView.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

using namespace kivo;
using namespace kivo::bench;

namespace {

const std::vector<ChatMessage> &messages()
{
    static const std::vector<ChatMessage> list = [] {
        const char *bodies[] = { "¿Has visto el pedido de harina?",
            "Sí, llegó a las ocho y lo dejé en el almacén, al fondo.", "Perfecto, gracias",
            "Mañana abro yo a las siete; si necesitas algo del obrador avísame antes de las seis y media.",
            "Vale 👍" };
        std::vector<ChatMessage> out;
        const QDateTime base(QDate(2026, 3, 2), QTime(9, 0));
        for (int i = 0; i < 2000; ++i) {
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

ListScene threadScene()
{
    Conversation carla;
    carla.personId = QStringLiteral("u-carla");
    carla.displayName = QStringLiteral("Carla Gómez");
    ThreadView *view = nullptr;
    ListScene scene = screenScene(QSize(900, 800),
        { overrideFamily(threadControllerProvider,
              std::function<std::shared_ptr<ThreadController>(Ref &, const QString &)>(
                  [](Ref &ref, const QString &id) {
                      return std::make_shared<ThreadController>(
                          ref, id, ThreadController::Value::data(messages()));
                  })),
            overrideFamily(messagePhotoProvider,
                std::function<QCoro::Task<QByteArray>(Ref, QString)>(
                    [](Ref, QString) -> QCoro::Task<QByteArray> { co_return photo(); })) },
        [&](ProviderContainer &container) { return view = new ThreadView(container, carla); });
    QListView *list = view->list();
    scene.area = list;
    scene.toward = Toward::top;
    scene.settle = [list] {
        // Every photo requested and decoded, then back at the newest message.
        scrollThrough(list, Toward::top);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        list->viewport()->repaint();
    };
    scene.shown
        = [list] { return list->model()->rowCount() == 2000 && list->verticalScrollBar()->maximum() > 0; };
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv,
        [] { registerListBenchmarks("Thread", threadScene, textsOf(messages(), &ChatMessage::body)); });
}
