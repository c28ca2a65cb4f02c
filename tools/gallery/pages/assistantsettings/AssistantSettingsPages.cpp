/*
 * Renders the assistant's settings, conversation history, plan and notice screens in loaded,
 * empty, failed and busy states. Each page builds a Scene from default overrides plus its own,
 * puts a screen in a window attached to that container, advances the clock and captures. States
 * that come from data are set through overrides before the screen exists; the others are reached
 * by clicking the screen's own buttons or calling the assistant controller. The clock has to move
 * between a click and the capture for the result to be seen.
 */
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/platform/LaunchService.h"
#include "core/platform/PresenceProbe.h"
#include "core/state/ProviderContainer.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/data/MemoryPreferencesStore.h"
#include "features/assistant/data/SmartNoticesApi.h"
#include "features/assistant/presentation/AssistantActionsScreen.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/ConversationHistory.h"
#include "features/assistant/presentation/MyPlanScreen.h"
#include "features/assistant/presentation/NoticeSettingsScreen.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

const QSize wide(1000, 760);
const QSize narrow(390, 780);

// A token store whose read never ends, so that a save stays under way.
class WaitingTokenStore final : public TokenStore
{
public:
    // Waits for the destroyed signal of the store's own member, which is not sent while the store
    // lives. A caller that needs the token stays suspended for the whole picture.
    QCoro::Task<std::optional<QString>> read() override
    {
        co_await qCoro(&m_never, &QObject::destroyed);
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString) override { co_return; }
    QCoro::Task<> clear() override { co_return; }

private:
    // Exists only so that read() has a signal to wait for.
    QObject m_never;
};

class StillPresence final : public PresenceProbe
{
public:
    bool isBusy() override { return false; }
};

// Reports launching as disabled, and says a change succeeded without keeping it.
class NoLaunch final : public LaunchService
{
public:
    bool isEnabled() override { return false; }
    bool setEnabled(bool) override { return true; }
};

class QuietPlayer final : public SoundPlayer
{
public:
    void play(KivoSound) override { }
};

// Answers at once with nothing. The history page does not get its titles from here; it overrides
// the conversation list provider itself.
class ListChat final : public AssistantChat
{
public:
    QCoro::Task<std::vector<ChatConversation>> conversations() const override { co_return {}; }
    QCoro::Task<std::vector<AssistantChatMessage>> messages(QString) const override { co_return {}; }
    QCoro::Task<ChatReply> ask(ChatRequest) const override { co_return ChatReply {}; }
    QCoro::Task<QString> confirm(QString) const override { co_return QString(); }
    QCoro::Task<> cancel(QString) const override { co_return; }
    QCoro::Task<> remove(QString) const override { co_return; }
    QCoro::Task<> removeAll() const override { co_return; }
};

struct Scene
{
    // Starts from a working set of defaults: a stored token, an available assistant, and an empty
    // notice list. Pages pass only what differs. Without a token store of its own, a page gets one
    // in memory that already holds a token.
    explicit Scene(std::vector<Override> extra = {}, std::shared_ptr<TokenStore> tokens = nullptr)
    {
        // Aimed at this machine itself, so a request started by a screen does not go to an outside
        // service.
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                tokens ? tokens : std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
            overrideWithValue(assistantChatProvider, std::shared_ptr<AssistantChat>(std::make_shared<ListChat>())),
            overrideWithValue(smartNoticesProvider, SmartNoticeList { true, {} }),
            overrideWithValue(assistantStatusProvider, AssistantStatus { true, std::nullopt, true, true, false, std::nullopt }),
            overrideWithValue(preferencesStoreProvider,
                std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>(SoundPreferences::defaults))),
            overrideWithValue(freshSignInProvider, std::make_shared<FreshSignIn>()),
            overrideWithValue(presenceProbeProvider, std::shared_ptr<PresenceProbe>(std::make_shared<StillPresence>())),
            overrideWithValue(soundPlayerProvider, std::shared_ptr<SoundPlayer>(std::make_shared<QuietPlayer>())),
            overrideWithValue(launchServiceProvider, std::shared_ptr<LaunchService>(std::make_shared<NoLaunch>())),
        };
        // The page's overrides go after the defaults. Several pages override the assistant status
        // a second time and count on the later one taking effect, so this order must be kept.
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // The container is attached before the caller adds a screen to the window.
    QWidget *window(gallery::Context &g, QSize size)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        return w;
    }
    std::unique_ptr<ProviderContainer> container;
};

// The layout gives the window ownership of the view and lets it fill the whole area. Showing comes
// last, when the content is in place.
void fill(QWidget *window, QWidget *view)
{
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    window->show();
}

// A company about 62 % through its month: 312450 of 500000 tokens. The limit for one person is a
// tenth of the company's. Pages take the result by value and change single fields for the special
// cases.
AssistantUsage usage(QString plan = QStringLiteral("Pyme"), bool provisional = true)
{
    AssistantUsage u;
    u.tokensUsed = 312450;
    u.tokenLimit = 500000;
    u.requests = 184;
    u.plan = std::move(plan);
    u.provisional = provisional;
    u.renewsOn = QStringLiteral("2027-01-01");
    u.perUserTokenLimit = 50000;
    return u;
}

// The fields are given by position. Compared with the default status in Scene, the fourth and
// fifth flags are swapped and usage may be present, which is what turns the employee pictures into
// the company ones.
AssistantStatus ownerStatus(std::optional<AssistantUsage> u)
{
    return AssistantStatus { true, std::nullopt, true, false, true, std::move(u) };
}

// The name becomes the end of the file name, so each loop over this list gives one picture per
// size without a clash.
const std::pair<const char *, QSize> sizes[] = { { "wide", wide }, { "narrow", narrow } };

// Seven of the ten arguments are neighbouring numbers or flags that convert to each other, so the
// compiler would not notice a swap. The order is the one PublicPlan is filled in.
PublicPlan plan(const char *code, const char *label, const char *price, bool trial, qint64 tokens, qint64 searches,
    qint64 docs, qint64 voice, qint64 automations, qint64 members)
{
    return PublicPlan { QString::fromUtf8(code), QString::fromUtf8(label), QString::fromUtf8(price), trial, tokens,
        searches, docs, voice, automations, members };
}

// The current plan is picked by position: the free trial at 0 or Pyme at 2, so a plan added or
// moved in the list must not shift these two. The prices are written in different ways, 9.5 next
// to 29.00, and the last label is very long, to show how the screen lays them out.
MyPlan catalogue(bool trialCurrent)
{
    const std::vector<PublicPlan> plans {
        plan("prueba", "Prueba gratuita", "0.00", true, 20000, 10, 5, 0, 0, 1),
        plan("personal", "Personal", "9.5", false, 100000, 50, 50, 30, 3, 1),
        plan("pyme", "Pyme", "29.00", false, 500000, 200, 300, 120, 10, 15),
        plan("empresa", "Empresa con un nombre de plan bastante largo para ver cómo se corta", "79.00", false, 2000000,
            1000, 2000, 600, 50, 100),
    };
    return MyPlan { trialCurrent ? plans[0] : plans[2], plans, true,
        QStringLiteral("Para cambiar de plan escríbenos a planes@demo.kivo y lo cambiamos el mismo día.") };
}

} // namespace

// Goes from the plain employee view to the company view, then to three unusual usage reports, and
// ends with a save under way and a save with a typed limit.
KIVO_GALLERY_PAGE("assistant_settings")
{
    for (const auto &[name, size] : sizes) {
        {
            Scene s;
            QWidget *w = s.window(g, size);
            fill(w, new AssistantActionsScreen(*s.container));
            g.advance(300ms);
            g.capture(QStringLiteral("employee_") + QString::fromLatin1(name), w);
        }
        {
            Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(usage())) });
            QWidget *w = s.window(g, size);
            fill(w, new AssistantActionsScreen(*s.container));
            g.advance(300ms);
            g.capture(QStringLiteral("company_") + QString::fromLatin1(name), w);
        }
    }
    {
        AssistantUsage over = usage(QString(), false);
        // Usage above the limit: 1500 of 1000 is 150 %, so the picture shows what the screen does
        // past 100 %. There is no plan name and no renewal date either.
        over.tokensUsed = 1500;
        over.tokenLimit = 1000;
        over.renewsOn.clear();
        Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(over)) });
        QWidget *w = s.window(g, wide);
        fill(w, new AssistantActionsScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("company_no_plan_used_up"), w);
    }
    {
        // An owner whose status came without a usage report, as opposed to one with a report of
        // zero.
        Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(std::nullopt)) });
        QWidget *w = s.window(g, wide);
        fill(w, new AssistantActionsScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("company_no_usage"), w);
    }
    {
        AssistantUsage personal = usage(QStringLiteral("Personal"), false);
        // usage() leaves this flag at its default, so it has to be cleared here for a personal
        // plan.
        personal.isCompany = false;
        Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(personal)) });
        QWidget *w = s.window(g, narrow);
        fill(w, new AssistantActionsScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("personal_usage_narrow"), w);
    }
    for (const auto &[name, size] : sizes) {
        // A save under way: every control waits.
        Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(usage())) }, std::make_shared<WaitingTokenStore>());
        QWidget *w = s.window(g, size);
        auto *screen = new AssistantActionsScreen(*s.container);
        fill(w, screen);
        g.advance(300ms);
        // The button is found by its object name, so renaming it in the screen makes this find
        // nothing. The click is then skipped without an error and the picture shows the screen at
        // rest.
        if (auto *b = screen->findChild<QPushButton *>(QStringLiteral("saveLimitButton")))
            b->click();
        g.advance(300ms);
        g.capture(QStringLiteral("saving_") + QString::fromLatin1(name), w);
    }
    for (const auto &[name, size] : sizes) {
        Scene s({ overrideWithValue(assistantStatusProvider, ownerStatus(usage())) });
        QWidget *w = s.window(g, size);
        auto *screen = new AssistantActionsScreen(*s.container);
        fill(w, screen);
        g.advance(300ms);
        // The text must be in the field before the click, as the click starts the save. This scene
        // has the in-memory token store, so unlike the one above the save is not held up at
        // reading the token.
        if (auto *field = screen->findChild<QLineEdit *>(QStringLiteral("limitField")))
            field->setText(QStringLiteral("999"));
        if (auto *b = screen->findChild<QPushButton *>(QStringLiteral("saveLimitButton")))
            b->click();
        g.advance(300ms);
        g.capture(QStringLiteral("banner_") + QString::fromLatin1(name), w);
    }
}

// Opens the history from the home, over a conversation, with a full, short, empty and failed list,
// and then with the question that comes before deleting everything.
KIVO_GALLERY_PAGE("assistant_history")
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Ruiz");
    a.sections = { QStringLiteral("chat"), QStringLiteral("settings") };
    std::vector<ChatConversation> many;
    const QStringList titles { QStringLiteral("Presupuesto del trimestre"), QStringLiteral("Inventario del almacén"),
        QStringLiteral("Recordatorio: entregar el informe mañana a las 11:30"),
        QStringLiteral("Un título muy largo de conversación que no cabe en una sola línea del historial y se corta"),
        QStringLiteral("¿Cómo envío un mensaje a un compañero?"), QStringLiteral("Campaña de primavera") };
    // Fourteen rows from six titles: the ids c0 to c13 are all different, while the titles start
    // again at i = 6, which gets the first one once more. The number of rows is meant to exceed
    // the titles, not to match them.
    for (int i = 0; i < 14; ++i)
        many.push_back({ QStringLiteral("c%1").arg(i), titles[i % titles.size()] });
    struct Shot
    {
        const char *name;
        QSize size;
        std::optional<std::vector<ChatConversation>> list; // none: the list failed
        // When set, the delete-all button is clicked as well before the picture is taken.
        bool confirm = false;
    };
    // The short list takes the first three entries, c0 to c2, so it still contains c1, the
    // conversation opened below.
    const Shot shots[] = {
        { "list_wide", wide, many },
        { "list_narrow", narrow, many },
        { "short_wide", wide, std::vector<ChatConversation>(many.begin(), many.begin() + 3) },
        { "empty_narrow", narrow, std::vector<ChatConversation> {} },
        { "error_wide", wide, std::nullopt },
        { "confirm_wide", wide, many, true },
        { "confirm_narrow", narrow, many, true },
    };
    for (const Shot &shot : shots) {
        std::vector<Override> extra;
        // An empty list and a failed one are different cases: the first is an optional holding a
        // list with no entries, the second an optional holding nothing.
        if (shot.list)
            extra.push_back(overrideWithValue(conversationsListProvider, *shot.list));
        else
            extra.push_back(overrideWith(conversationsListProvider,
                QueryProvider<std::vector<ChatConversation>>::Factory(
                    [](Ref) -> QCoro::Task<std::vector<ChatConversation>> {
                        // The co_return after it is not reached but makes the lambda a coroutine,
                        // so the exception is kept in the task and shows up as a failed list
                        // instead of leaving the factory call.
                        throw ChatUnavailable(QStringLiteral("Sin conexión."));
                        co_return {};
                    })));
        Scene s(std::move(extra));
        QWidget *w = s.window(g, shot.size);
        auto *home = new AssistantHome(*s.container, a);
        fill(w, home);
        // Opens c1 first, so the history is seen while one of its conversations is the current
        // one. In the empty and failed shots no row matches it.
        home->openConversation(QStringLiteral("c1"));
        g.advance(300ms);
        home->historyButton()->click();
        g.advance(500ms);
        if (shot.confirm) {
            // The history is looked for only after the click and its 500 ms, and from the window
            // down, so it is found wherever in the window it was added. If it is not there, the
            // click is skipped.
            if (auto *history = w->findChild<ConversationHistory *>())
                history->deleteAllButton()->click();
            g.advance(500ms);
        }
        g.capture(QString::fromLatin1(shot.name), w);
    }
}

// The plan screen with Pyme as the current plan, with the trial as the current plan, and with a
// request that failed.
KIVO_GALLERY_PAGE("assistant_plan")
{
    for (const auto &[name, size] : sizes) {
        Scene s({ overrideWithValue(myPlanProvider, catalogue(false)) });
        QWidget *w = s.window(g, size);
        fill(w, new MyPlanScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("loaded_") + QString::fromLatin1(name), w);
    }
    {
        Scene s({ overrideWithValue(myPlanProvider, catalogue(true)) });
        QWidget *w = s.window(g, narrow);
        fill(w, new MyPlanScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("trial_narrow"), w);
    }
    for (const auto &[name, size] : sizes) {
        // The provider is given a task that throws, so the screen goes through its own error
        // handling and shows the message from the failure.
        Scene s({ overrideWith(myPlanProvider, QueryProvider<MyPlan>::Factory([](Ref) -> QCoro::Task<MyPlan> {
            throw ApiFailure(QStringLiteral("server_unavailable"),
                QStringLiteral("No pudimos conectar con el servidor. Revisa tu conexión."));
            co_return MyPlan {};
        })) });
        QWidget *w = s.window(g, size);
        fill(w, new MyPlanScreen(*s.container));
        g.advance(300ms);
        g.capture(QStringLiteral("error_") + QString::fromLatin1(name), w);
    }
}

// The same screen in its two forms: the sound settings when its last argument is true, and the
// list of notices when it is false.
KIVO_GALLERY_PAGE("assistant_notices")
{
    for (const auto &[name, size] : sizes) {
        for (const bool masterOff : { false, true }) {
            Scene s;
            QWidget *w = s.window(g, size);
            // Keeps the assistant controller in use until the end of the block, so the screen
            // meets the same controller that is changed here. It is declared after the scene and
            // so is released before the container.
            auto keep = s.container->watch(assistantControllerProvider, [](const AssistantState &) { });
            auto controller = s.container->notifier(assistantControllerProvider);
            // One sound is silenced by itself in both pictures. With the main switch on, it
            // differs from the others; with it off, the picture shows how the two settings appear
            // together.
            controller->setSoundSilenced(KivoSound::message, true);
            if (masterOff)
                controller->setSoundsEnabled(false);
            fill(w, new NoticeSettingsScreen(*s.container, true));
            g.advance(300ms);
            g.capture(QStringLiteral("sounds_") + (masterOff ? QStringLiteral("off_") : QString()) + QString::fromLatin1(name), w);
            controller->setSoundsEnabled(true);
        }
        // No notices for the empty list, and 45 for one that is longer than the window.
        for (const int count : { 0, 45 }) {
            Scene s;
            QWidget *w = s.window(g, size);
            auto keep = s.container->watch(assistantControllerProvider, [](const AssistantState &) { });
            auto controller = s.container->notifier(assistantControllerProvider);
            // Set before the loop, so all the notices are raised while the assistant is muted.
            controller->setMuted(true);
            for (int i = 0; i < count; ++i) {
                // Goes round the kinds of event in order and starts again after the last, so the
                // index stays in range for any count.
                const MascotEvent e = MascotEvent::all()[std::size_t(i % MascotEvent::count)];
                // Mixes the forms a row can take. The long text comes when i % 7 is 3, so at 3,
                // 10, 17 and on to 38, six times in 45. The extra text comes at each third notice
                // from 0, fifteen times. At i = 3 and i = 24 both fall together. The numbers shown
                // start at 1, so i = 0 reads as notice 1.
                controller->notify(makeNotice(e,
                                       i % 7 == 3 ? QStringLiteral("Un mensaje de aviso bastante largo que no cabe en "
                                                                   "una línea y se corta con puntos suspensivos al final")
                                                  : QStringLiteral("Aviso número %1 de esta sesión").arg(i + 1),
                                       i % 3 == 0 ? std::optional(QStringLiteral("Revisar inventario")) : std::nullopt),
                    KivoSound::task);
            }
            // Built after the notices have been raised, so the screen finds the whole list when it
            // opens.
            fill(w, new NoticeSettingsScreen(*s.container, false));
            g.advance(300ms);
            g.capture(QStringLiteral("notifications_%1_").arg(count) + QString::fromLatin1(name), w);
        }
    }
}
