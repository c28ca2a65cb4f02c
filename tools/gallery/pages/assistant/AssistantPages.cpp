/*
 * Renders the assistant's home, chat, notice bar and history sheet in fixed states, with canned
 * answers in place of a service. Each page body builds a Scene, whose container overrides the
 * providers the widgets read, then takes a window from the gallery context, puts a widget in it,
 * advances the clock and captures a picture. StillChat is the shared state between page and
 * widgets: a page sets its reply or refusal before sending a message, and the chat answers from
 * it. The clock must be advanced after each action, so that its effects are on screen before the
 * next step or the capture.
 */
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/data/SmartNoticesApi.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/HistorySheet.h"
#include "features/assistant/presentation/ProposalCard.h"
#include "features/assistant/presentation/SmartNoticeBar.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// A chat that answers at once from what the page gave it.
class StillChat final : public AssistantChat
{
public:
    // What messages() hands back for whatever conversation id it is given, so it must be filled
    // before a conversation is opened.
    std::vector<AssistantChatMessage> history;
    std::optional<ChatReply> reply;
    // Takes precedence over reply: when both are set, ask() throws this one.
    std::optional<ChatUnavailable> refusal;
    QString confirmed = QStringLiteral("Listo: te lo recordaré mañana a las 11:30.");

    QCoro::Task<std::vector<ChatConversation>> conversations() const override { co_return {}; }
    QCoro::Task<std::vector<AssistantChatMessage>> messages(QString) const override { co_return history; }
    // The fields are read when the question is asked, so a page can change the answer between two
    // messages. A refusal is thrown inside the coroutine and reaches the caller when it awaits the
    // task, as a failed request would. With neither field set the answer is a default ChatReply.
    QCoro::Task<ChatReply> ask(ChatRequest) const override
    {
        if (refusal)
            throw *refusal;
        co_return reply.value_or(ChatReply {});
    }
    QCoro::Task<QString> confirm(QString) const override { co_return confirmed; }
    QCoro::Task<> cancel(QString) const override { co_return; }
    QCoro::Task<> remove(QString) const override { co_return; }
    QCoro::Task<> removeAll() const override { co_return; }
};

// The two arguments are independent: a status can be available and still carry a reason, as the
// limit_reached picture needs. The assistant counts as enabled in each case.
AssistantStatus status(bool available, std::optional<QString> reason = std::nullopt)
{
    AssistantStatus s;
    s.available = available;
    s.reason = std::move(reason);
    s.assistantEnabled = true;
    return s;
}

// Owns the provider container a picture's widgets read from, together with the chat behind it. It
// has to stay in scope until the capture, since the widgets are built on a reference to the
// container.
struct Scene
{
    explicit Scene(
        std::optional<AssistantStatus> statusValue = std::nullopt, std::vector<SmartNotice> notices = {})
        : chat(std::make_shared<StillChat>())
    {
        // A real client, but aimed at this machine itself, so a request that gets past the
        // overrides does not go to an outside service.
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
            overrideWithValue(assistantChatProvider, std::shared_ptr<AssistantChat>(chat)),
            overrideWithValue(smartNoticesProvider, SmartNoticeList { true, std::move(notices) }),
        };
        // Without a value the status provider keeps its own behaviour instead of being overridden.
        // The pages use that for a status that has not come.
        if (statusValue)
            overrides.push_back(overrideWithValue(assistantStatusProvider, *statusValue));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Attaches the container before the window is returned, so it is in place when the caller adds
    // widgets.
    QWidget *window(gallery::Context &g, QSize size)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        return w;
    }
    // Held here by its concrete type as well as in the container, so that a page can change
    // history, reply and refusal after the container has been built. Both point to the same
    // object.
    std::shared_ptr<StillChat> chat;
    std::unique_ptr<ProviderContainer> container;
};

// An account with owner rights for the pages to start from. It is returned by value, so a page may
// change its copy, as the platform page does with experience.
Account owner(QString name = QStringLiteral("Ana Ruiz"))
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = std::move(name);
    a.role = QStringLiteral("owner");
    a.experience = QStringLiteral("owner");
    a.sections = { QStringLiteral("home"), QStringLiteral("chat"), QStringLiteral("tasks"),
        QStringLiteral("calendar"), QStringLiteral("business"), QStringLiteral("team"),
        QStringLiteral("more"), QStringLiteral("settings") };
    a.permissions = { QStringLiteral("plan.manage"), QStringLiteral("business.manage"),
        QStringLiteral("team.view"), QStringLiteral("team.settings"), QStringLiteral("work.assigned") };
    return a;
}

// Makes the view fill the window edge to edge. Adding it to the layout also makes the window its
// parent, which then owns it. The window is shown last, once its content is in place.
void fill(QWidget *window, QWidget *view)
{
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    window->show();
}

// The flag is true for the person's messages and false for the assistant's. The second message has
// line breaks and bullets, so the picture also covers an answer of several lines.
std::vector<AssistantChatMessage> sampleHistory()
{
    return {
        { true, QStringLiteral("¿Qué tengo pendiente hoy?") },
        { false,
            QStringLiteral("Hoy tienes 3 tareas pendientes:\n• Revisar el presupuesto del trimestre (alta)\n"
                           "• Llamar al proveedor de harina\n• Preparar el inventario del almacén\n"
                           "Y una reunión a las 16:00: «Planificación de la campaña de primavera».") },
        { true, QStringLiteral("Gracias. ¿Y mañana?") },
        { false, QStringLiteral("Mañana solo tienes el recordatorio de entregar el informe a las 11:30.") },
    };
}

const QSize wide(1000, 720);
const QSize narrow(390, 760);

} // namespace

// Four groups: the empty home, a thread with a proposal before and after confirming, a failed
// question, and a used-up plan. A new Scene for each picture keeps one state from leaking into the
// next.
KIVO_GALLERY_PAGE("assistant_home")
{
    for (const auto &[name, size] :
        { std::pair { "empty_wide", wide }, std::pair { "empty_narrow", narrow } }) {
        Scene s(status(true));
        QWidget *w = s.window(g, size);
        // The name starts with two spaces, so the screen is given a name that has not been
        // trimmed.
        fill(w, new AssistantHome(*s.container, owner(QStringLiteral("  Ana María Ruiz"))));
        g.advance(1200ms);
        g.capture(QString::fromLatin1(name), w);
    }
    for (const auto &[name, size] :
        { std::pair { "thread_wide", wide }, std::pair { "thread_narrow", narrow } }) {
        // The confirmed picture is made from a new scene that repeats the same steps, not by going
        // on from the proposal one. Two sizes times two states give four files, such as
        // thread_wide_proposal.
        for (const bool confirm : { false, true }) {
            Scene s(status(true));
            s.chat->history = sampleHistory();
            // The action's id, act-1, is the key by which the card is looked up further down, so
            // the two must stay equal.
            s.chat->reply = ChatReply { QStringLiteral("conv-1"),
                QStringLiteral("Puedo crear ese recordatorio por ti. ¿Lo confirmas?"),
                { ProposedAction { QStringLiteral("act-1"),
                    QStringLiteral(
                        "Crear el recordatorio «Entregar el informe» para mañana a las 11:30.") } },
                false };
            QWidget *w = s.window(g, size);
            auto *home = new AssistantHome(*s.container, owner());
            fill(w, home);
            // The conversation is opened and given 200 ms before the message is sent, so that the
            // stored history is in the thread first and the new question comes after it.
            home->openConversation(QStringLiteral("conv-1"));
            g.advance(200ms);
            home->chat()->send(QStringLiteral("Recuérdame entregar el informe mañana a las 11:30."));
            g.advance(1200ms);
            if (confirm) {
                // The lookup may give null, and then nothing is confirmed but the picture is still
                // taken under the confirmed name.
                if (ProposalCard *card = home->chat()->cardFor(QStringLiteral("act-1")))
                    card->confirm();
                g.advance(400ms);
            }
            g.capture(QString::fromLatin1(name)
                    + (confirm ? QStringLiteral("_confirmed") : QStringLiteral("_proposal")),
                w);
        }
    }
    {
        Scene s(status(true));
        // Must be set before send(), because the chat looks at it when the question is asked.
        s.chat->refusal
            = ChatUnavailable(QStringLiteral("No pude conectar con el servicio. Inténtalo más tarde."),
                QStringLiteral("server_unavailable"));
        QWidget *w = s.window(g, wide);
        auto *home = new AssistantHome(*s.container, owner());
        fill(w, home);
        home->chat()->send(QStringLiteral("¿Qué tengo pendiente hoy?"));
        g.advance(1200ms);
        g.capture(QStringLiteral("error_bubble"), w);
    }
    for (const auto &[name, size] :
        { std::pair { "critical_wide", wide }, std::pair { "critical_narrow", narrow } }) {
        Scene s(status(true));
        // Fails by the same path as the error bubble but with another code,
        // assistant_limit_reached in place of server_unavailable.
        s.chat->refusal = ChatUnavailable(
            QStringLiteral("Has usado todo el asistente de tu plan este mes. Mejora tu plan para seguir."),
            QStringLiteral("assistant_limit_reached"));
        QWidget *w = s.window(g, size);
        auto *home = new AssistantHome(*s.container, owner());
        fill(w, home);
        home->chat()->send(QStringLiteral("¿Qué tengo pendiente hoy?"));
        g.advance(600ms);
        g.capture(QString::fromLatin1(name), w);
    }
}

// The same home for an account whose experience is platform. The Scene gets no status, so that
// provider is left as it is.
KIVO_GALLERY_PAGE("assistant_platform")
{
    for (const auto &[name, size] : { std::pair { "wide", wide }, std::pair { "narrow", narrow } }) {
        Scene s;
        Account a = owner(QStringLiteral("Marta Gil"));
        a.experience = QStringLiteral("platform");
        QWidget *w = s.window(g, size);
        fill(w, new AssistantHome(*s.container, a));
        g.advance(1200ms);
        g.capture(QString::fromLatin1(name), w);
    }
}

KIVO_GALLERY_PAGE("assistant_banner")
{
    // The first text names the picture and the second is the reason in the status. Only
    // limit_reached comes with an assistant that is still available.
    for (const auto &[name, reason, available] : { std::tuple { "not_configured", "not_configured", false },
             std::tuple { "disabled", "disabled", false },
             std::tuple { "limit_reached", "limit_reached", true } }) {
        Scene s(status(available, QString::fromLatin1(reason)));
        QWidget *w = s.window(g, QSize(820, 640));
        fill(w, new AssistantHome(*s.container, owner()));
        g.advance(800ms);
        g.capture(QString::fromLatin1(name), w);
    }
    {
        // Still connecting: the status has not come.
        Scene s;
        QWidget *w = s.window(g, narrow);
        fill(w, new AssistantHome(*s.container, owner()));
        g.advance(800ms);
        g.capture(QStringLiteral("connecting_narrow"), w);
    }
}

// Shows ChatSection by itself, outside AssistantHome, in a small window: first empty, then with
// one answer and one refusal.
KIVO_GALLERY_PAGE("assistant_small")
{
    {
        Scene s;
        QWidget *w = s.window(g, QSize(380, 420));
        auto *chat = new ChatSection(*s.container);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(12, 12, 12, 12);
        l->addWidget(chat);
        w->show();
        g.advance(200ms);
        g.capture(QStringLiteral("empty"), w);
    }
    {
        Scene s;
        s.chat->reply = ChatReply { QStringLiteral("conv-2"),
            QStringLiteral("Tienes 2 tareas para hoy y una reunión a las 16:00."), {}, false };
        QWidget *w = s.window(g, QSize(380, 420));
        auto *chat = new ChatSection(*s.container);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(12, 12, 12, 12);
        l->addWidget(chat);
        w->show();
        chat->send(QStringLiteral("¿Qué tengo pendiente hoy?"));
        g.advance(300ms);
        // The chat is switched between the two questions, after the clock has let the first answer
        // arrive. The one picture therefore holds an answered question followed by a refused one.
        s.chat->reply.reset();
        s.chat->refusal = ChatUnavailable(QStringLiteral("Vas muy rápido: espera unos segundos."),
            QStringLiteral("assistant_rate_limited"));
        chat->send(QStringLiteral("¿Y mañana?"));
        g.advance(300ms);
        g.capture(QStringLiteral("thread"), w);
    }
}

KIVO_GALLERY_PAGE("assistant_bar")
{
    // Texts, names and the numeric value of NoticePriority share one index, so a change in the
    // order of any of them must be made in all three. Index 1, for example, is the important
    // notice about asking too fast.
    const QString texts[] = {
        QStringLiteral("Has usado el 95 % del asistente de este mes."),
        QStringLiteral("Vas muy rápido: espera unos segundos antes de volver a preguntar."),
        QStringLiteral("Consejo: pregúntame «¿Qué tengo pendiente hoy?» para empezar el día."),
    };
    const char *names[] = { "critical", "important", "info" };
    for (int i = 0; i < 3; ++i) {
        Scene s;
        QWidget *w = s.window(g, QSize(640, 120));
        auto *bar = new SmartNoticeBar(*s.container);
        bar->setOnUpgrade([] {});
        // Only the first notice, the critical one, has its fourth field set, through i == 0.
        SmartNotice n { QStringLiteral("k"), NoticePriority(i), texts[i], i == 0, false, false };
        bar->setLocalNotices({ n });
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(16, 16, 16, 16);
        l->addWidget(bar);
        // The stretch takes the spare height, so the bar keeps its natural height at the top of
        // the window.
        l->addStretch(1);
        w->show();
        g.advance(400ms);
        g.capture(QString::fromLatin1(names[i]), w);
    }
}

KIVO_GALLERY_PAGE("assistant_history_sheet")
{
    Scene s(status(true));
    QWidget *w = s.window(g, QSize(820, 640));
    auto *home = new AssistantHome(*s.container, owner());
    fill(w, home);
    g.advance(300ms);
    // Opens the sheet through the real button. The home has had 300 ms to settle before the click,
    // and the sheet gets 400 ms before the capture.
    home->historyButton()->click();
    g.advance(400ms);
    g.capture(QStringLiteral("open"), w);
}
