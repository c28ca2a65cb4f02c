/*
 * Draws the messages screen and a single conversation thread at a wide and a narrow size. scene
 * builds a container whose conversation list, thread and photos come from local functions, and
 * fill places a widget over it in a gallery window; each block then advances time and captures.
 * Both pages set the gallery clock first, since message times are counted back from that same
 * moment. Each block owns its container, which has to last until the capture is done.
 */
#include "SceneKit.h"

#include "core/network/ApiFailure.h"
#include "core/widgets/DialogHost.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/MessagesScreen.h"
#include "features/messages/presentation/PhotoViewer.h"
#include "features/messages/presentation/ThreadView.h"

#include <QAbstractButton>
#include <QLineEdit>

using namespace kivo;
using namespace kivo::gallery;
using namespace kivo::gallery::teamwork;
using namespace std::chrono_literals;

namespace {

// An empty last stands for a person with no message so far, as with Fabio in the inbox.
Conversation conversation(const char *id, const char *name, qint64 unread, std::optional<QString> last)
{
    Conversation c;
    c.personId = QString::fromLatin1(id);
    c.displayName = QString::fromUtf8(name);
    c.unread = unread;
    c.lastMessage = std::move(last);
    c.role = QStringLiteral("employee");
    return c;
}

// The rows vary the unread count between 0, 1, 2 and 12 and include one very long name. Pages take
// entries by index: 0 is Carla, 1 is Bruno and 2 is Fabio.
std::vector<Conversation> inbox()
{
    return { conversation("u-carla", "Carla Gómez", 2, QStringLiteral("¿Te paso la foto del escaparate?")),
        conversation("u-bruno", "Bruno Díaz", 1, QStringLiteral("Mañana abro yo a las siete, no te preocupes por las llaves")),
        conversation("u-fabio", "Fabio Ruiz", 0, std::nullopt),
        conversation("u-lucia", "Lucía Fernández de la Vega y Montalbán", 12, QStringLiteral("Vale")) };
}

ChatMessage message(const char *id, const char *body, bool mine, bool read, int minutesAgo, bool photo = false)
{
    ChatMessage m;
    m.id = QString::fromLatin1(id);
    m.body = QString::fromUtf8(body);
    m.mine = mine;
    m.read = read;
    m.hasPhoto = photo;
    // The base time must equal the one in setNow, or the ages shown would drift. With 95 minutes,
    // m1 is dated 08:25; with 1 minute, m7 is dated 09:59.
    m.createdAt = QDateTime(QDate(2026, 12, 16), QTime(10, 0)).addSecs(-60 * minutesAgo);
    return m;
}

// Own messages appear both read (m2) and unread (m5, m6). The photo messages m3, m6 and m7 have an
// empty body, and their ids choose what the photo provider in scene does.
std::vector<ChatMessage> thread()
{
    return { message("m1", "Buenos días, ¿has visto el pedido de harina?", false, true, 95),
        message("m2", "Sí, llegó a las ocho. Lo he dejado en el almacén, al fondo a la derecha.", true, true, 90),
        message("m3", "", false, true, 40, true),
        message("m4", "Así quedó el escaparate 😊", false, true, 39),
        message("m5", "¡Precioso! Mañana le hago otra con la luz de la mañana.", true, false, 5),
        message("m6", "", true, false, 3, true), message("m7", "", false, false, 1, true) };
}

// Wraps a ready list in a task, the type the conversations provider expects. The parameter is
// taken by value, so the coroutine holds its own copy.
QCoro::Task<std::vector<Conversation>> value(std::vector<Conversation> v)
{
    co_return v;
}

// photoMode: per message id, "ok", "bad" or "wait".
std::unique_ptr<ProviderContainer> scene(std::function<QCoro::Task<std::vector<Conversation>>(Ref)> list,
    std::optional<std::vector<ChatMessage>> messages = thread())
{
    // The messages argument picks the thread state: left out it is the sample thread, an empty
    // vector is a thread without messages, and nullopt makes the controller start in failure.
    return sceneContainer({
        overrideWith(conversationsProvider, std::move(list)),
        overrideFamily(threadControllerProvider,
            std::function<std::shared_ptr<ThreadController>(Ref &, const QString &)>([messages](Ref &ref, const QString &id) {
                // No poll: the picture shows one moment.
                return std::make_shared<ThreadController>(ref, id,
                    messages ? ThreadController::Value::data(*messages)
                             : ThreadController::Value::failure(std::make_exception_ptr(std::runtime_error("bad"))));
            })),
        overrideFamily(messagePhotoProvider,
            std::function<QCoro::Task<QByteArray>(Ref, QString)>([](Ref, QString id) -> QCoro::Task<QByteArray> {
                // Photos are answered by message id: m6 fails, m7 stays waiting on Pending, and
                // other ids, m3 among them, get the drawn picture. One thread thus shows a failed,
                // a waiting and a loaded photo together.
                if (id == QLatin1String("m6"))
                    throw ApiFailure(QStringLiteral("not_found"), QStringLiteral("No existe."));
                if (id == QLatin1String("m7"))
                    co_await Pending {};
                co_return drawnPhoto();
            })),
    });
}

void setNow(Context &g)
{
    g.clock().setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
}

} // namespace

KIVO_GALLERY_PAGE("messages_screen")
{
    setNow(g);
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        {
            // The screen decides by its own layout whether it is split, so it is asked after a
            // first advance. In a split the first conversation is opened beside the list;
            // otherwise the list is captured alone.
            auto c = scene([](Ref) { return value(inbox()); });
            auto *screen = new MessagesScreen(*c, QStringLiteral("Mensajes"), false);
            QWidget *w = fill(g, *c, size, screen);
            g.advance(300ms);
            if (screen->isSplit())
                screen->open(inbox()[0]);
            g.advance(600ms);
            g.capture((screen->isSplit() ? QStringLiteral("split") : QStringLiteral("list")) + widthName(size), w);
        }
        // The narrow size opens a conversation, which is captured as pushed. The wide size leaves
        // the selection empty, which is captured as none_selected.
        if (size.width() < 700) {
            auto c = scene([](Ref) { return value(inbox()); });
            auto *screen = new MessagesScreen(*c, QStringLiteral("Mensajes"), false);
            QWidget *w = fill(g, *c, size, screen);
            g.advance(300ms);
            screen->open(inbox()[0]);
            g.advance(600ms);
            g.capture(QStringLiteral("pushed") + widthName(size), w);
        } else {
            auto c = scene([](Ref) { return value(inbox()); });
            QWidget *w = fill(g, *c, size, new MessagesScreen(*c, QStringLiteral("Mensajes"), false));
            g.advance(600ms);
            g.capture(QStringLiteral("none_selected") + widthName(size), w);
        }
        {
            auto c = scene([](Ref) { return value({}); });
            QWidget *w = fill(g, *c, size, new MessagesScreen(*c, QStringLiteral("Sin leer"), true));
            g.advance(600ms);
            g.capture(QStringLiteral("empty") + widthName(size), w);
        }
        {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The failure is therefore carried by the task instead of being thrown at whoever
            // calls the lambda.
            auto c = scene([](Ref) -> QCoro::Task<std::vector<Conversation>> {
                throw ApiFailure(QStringLiteral("server_unavailable"), QStringLiteral("No se pudo conectar con el servidor."));
                co_return {};
            });
            QWidget *w = fill(g, *c, size, new MessagesScreen(*c, QStringLiteral("Mensajes"), false));
            g.advance(600ms);
            g.capture(QStringLiteral("error") + widthName(size), w);
        }
    }
}

KIVO_GALLERY_PAGE("thread_view")
{
    setNow(g);
    for (const QSize size : { QSize(1200, 900), QSize(390, 760) }) {
        {
            auto c = scene([](Ref) { return value(inbox()); });
            // The narrow view gets a callback that does nothing and the wide view gets an empty
            // function. The two differ because a view can test whether a callback was given.
            auto *view = new ThreadView(*c, inbox()[0], size.width() < 700 ? std::function<void()>([] { }) : std::function<void()>());
            QWidget *w = fill(g, *c, size, view);
            g.advance(600ms);
            g.capture(QStringLiteral("bubbles") + widthName(size), w);
        }
        {
            // Busy: a send under way.
            auto c = scene([](Ref) { return value(inbox()); }, std::vector<ChatMessage> {});
            auto *view = new ThreadView(*c, inbox()[1]);
            QWidget *w = fill(g, *c, size, view);
            g.advance(300ms);
            // Nothing is really sent: the text is put in the field and both buttons are switched
            // off by hand, over a thread with no messages.
            view->field()->setText(QStringLiteral("Perfecto, gracias"));
            view->sendButton()->setEnabled(false);
            view->photoButton()->setEnabled(false);
            g.advance(300ms);
            g.capture(QStringLiteral("busy_empty") + widthName(size), w);
        }
        {
            // nullopt puts the thread in failure; the conversation list itself still loads.
            auto c = scene([](Ref) { return value(inbox()); }, std::nullopt);
            QWidget *w = fill(g, *c, size, new ThreadView(*c, inbox()[2]));
            g.advance(600ms);
            g.capture(QStringLiteral("error") + widthName(size), w);
        }
        {
            auto c = scene([](Ref) { return value(inbox()); });
            QWidget *w = fill(g, *c, size, new ThreadView(*c, inbox()[0]));
            g.advance(300ms);
            // The task is kept in a local and not awaited, so the block can go on and capture
            // while the viewer is open over the thread.
            auto task = DialogHost::of(w)->show(new PhotoViewer(QImage::fromData(drawnPhoto())), DialogOptions { true });
            g.advance(400ms);
            g.capture(QStringLiteral("enlarged") + widthName(size), w);
        }
    }
}
