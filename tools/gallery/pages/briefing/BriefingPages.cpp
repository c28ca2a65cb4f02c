/*
 * Renders the briefing screen and its preferences dialog in fixed states and captures each one in
 * a wide and a narrow window. Every picture gets its own Scene, a provider container whose
 * overrides decide what the screen finds: a ready value, a load still pending or a failure. The
 * view is built from that container, laid into a window attached to it, given time through the
 * gallery context and then captured. The dialog pictures are driven through the dialog's own
 * widgets, and the failed one waits in real time for its save to end.
 */
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/briefing/presentation/BriefingScreen.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// The gallery's clock stands at 2 March 2026, 09:00.
Briefing sample()
{
    Briefing b;
    b.greeting = QStringLiteral("Buenos días");
    b.name = QStringLiteral("Ana");
    b.pendingTasks = 5;
    // Agrees with the one task below flagged true, dated 27 February, before the gallery's clock.
    // Counts are set by hand and not derived from the lists, so change both together.
    b.overdueTasks = 1;
    b.unreadMessages = 3;
    // Covers a date later today, a date in the past, a title long enough to strain the narrow
    // layout and a task with no date.
    b.priorityTasks = {
        { QStringLiteral("Enviar el presupuesto a Cafés del Sur"), QDateTime(QDate(2026, 3, 2), QTime(13, 0)), false },
        { QStringLiteral("Revisar el inventario del almacén"), QDateTime(QDate(2026, 2, 27), QTime(18, 0)), true },
        { QStringLiteral("Preparar la presentación trimestral para la reunión con los socios y el banco"),
            QDateTime(QDate(2026, 3, 3), QTime(10, 30)), false },
        { QStringLiteral("Llamar a la gestoría"), std::nullopt, false },
    };
    b.meetingsToday = {
        { QStringLiteral("Reunión semanal del equipo"), QDateTime(QDate(2026, 3, 2), QTime(9, 30)) },
        { QStringLiteral("Videollamada con el proveedor de café"), QDateTime(QDate(2026, 3, 2), QTime(16, 0)) },
    };
    return b;
}

// Sets only the greeting and the name; counts and lists keep what a default Briefing holds.
Briefing empty()
{
    Briefing b;
    b.greeting = QStringLiteral("Buenas tardes");
    b.name = QStringLiteral("Elena");
    return b;
}

// Screens are handed a reference to the container, so a scene must stay in scope until its picture
// is captured.
struct Scene
{
    explicit Scene(std::vector<Override> extra = {})
    {
        // The client points at the local machine, so no picture depends on an outside server.
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
        };
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    QWidget *window(gallery::Context &g, QSize size)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        return w;
    }
    std::unique_ptr<ProviderContainer> container;
};

// The layout installs itself on the window, and addWidget makes the view the window's child.
// Without margins the view covers the full window size.
void fill(QWidget *window, QWidget *view)
{
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    window->show();
}

// Runs the event loop in real time until done() holds or ms has passed. It returns the same way in
// both cases, so a caller that must know has to test the condition again.
void spin(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

const std::pair<const char *, QSize> sizes[] = { { "wide", QSize(1200, 800) }, { "narrow", QSize(390, 800) } };

} // namespace

KIVO_GALLERY_PAGE("briefing_screen")
{
    for (const auto &[suffix, size] : sizes) {
        const QString s = QString::fromLatin1(suffix);
        // Builds a fresh scene for each call, so nothing carries over between pictures. The name
        // joins state and size, as in "company-wide".
        const auto screen = [&](const QString &name, Briefing b, bool personal) {
            Scene scene({ overrideWithValue(briefingProvider, b) });
            QWidget *w = scene.window(g, size);
            fill(w, new BriefingScreen(*scene.container, personal));
            g.advance(900ms);
            g.capture(name + QLatin1Char('-') + s, w);
        };
        screen(QStringLiteral("company"), sample(), false);
        screen(QStringLiteral("personal"), sample(), true);
        screen(QStringLiteral("empty"), empty(), false);
        {
            // The sleep far outlasts the 300 ms advanced below, so the briefing is still pending
            // when the picture is taken.
            Scene scene({ overrideWith(briefingProvider, QueryProvider<Briefing>::Factory([](Ref) -> QCoro::Task<Briefing> {
                co_await Scheduler::current().sleep(24h);
                co_return Briefing {};
            })) });
            QWidget *w = scene.window(g, size);
            fill(w, new BriefingScreen(*scene.container, false));
            g.advance(300ms);
            g.capture(QStringLiteral("loading-") + s, w);
        }
        {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The failure is therefore kept in the task and surfaces when that is awaited, not out
            // of the factory call itself.
            Scene scene({ overrideWith(briefingProvider, QueryProvider<Briefing>::Factory([](Ref) -> QCoro::Task<Briefing> {
                throw ApiFailure(QStringLiteral("server_unavailable"),
                    QStringLiteral("No se pudo conectar con el servidor. Revisa tu conexión."));
                co_return Briefing {};
            })) });
            QWidget *w = scene.window(g, size);
            fill(w, new BriefingScreen(*scene.container, false));
            g.advance(900ms);
            g.capture(QStringLiteral("failed-") + s, w);
        }
    }
}

KIVO_GALLERY_PAGE("briefing_preferences")
{
    for (const auto &[suffix, size] : sizes) {
        const QString s = QString::fromLatin1(suffix);
        const BriefingPreferences loaded { QStringLiteral("Anita"), 6, 14, 20 };
        // Shows the window before putting the dialog up in it. The dialog's result is not awaited;
        // callers go on with the returned pointer.
        const auto open = [&](Scene &scene, QWidget *w) {
            auto *dialog = new BriefingPreferencesDialog(scene.container->read(briefingApiProvider), loaded, {});
            w->show();
            auto task = DialogHost::of(w)->show(dialog);
            g.advance(400ms);
            return dialog;
        };
        {
            Scene scene;
            QWidget *w = scene.window(g, size);
            open(scene, w);
            g.capture(QStringLiteral("idle-") + s, w);
        }
        {
            Scene scene;
            QWidget *w = scene.window(g, size);
            auto *d = open(scene, w);
            d->hourBox(1)->setCurrentIndex(6);
            // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
            // it is emitted by hand.
            Q_EMIT d->hourBox(1)->activated(6);
            d->saveButton()->click();
            g.advance(100ms);
            g.capture(QStringLiteral("refused-") + s, w);
        }
        {
            Scene scene;
            QWidget *w = scene.window(g, size);
            auto *d = open(scene, w);
            d->saveButton()->click();
            // Captured straight after the click, with no time advanced, so the save is still under
            // way.
            g.capture(QStringLiteral("saving-") + s, w);
        }
        {
            Scene scene;
            QWidget *w = scene.window(g, size);
            auto *d = open(scene, w);
            d->saveButton()->click();
            // The reply arrives through the real event loop, hence spin. After 3 seconds the
            // picture is taken even if the save has not ended.
            spin([&] { return !d->isSaving(); });
            g.advance(100ms);
            g.capture(QStringLiteral("failed-") + s, w);
        }
    }
}
