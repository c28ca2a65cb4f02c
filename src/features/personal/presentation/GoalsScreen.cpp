/*
 * Connects the goals provider to a list page. Each state of the provider goes through follow(),
 * which uses rowFor() to make a row with buttons for completing and deleting. Those buttons and
 * add() send a request and then invalidate the provider, so what is shown comes from the provider
 * and not from local edits.
 */
#include "features/personal/presentation/GoalsScreen.h"

#include "core/async/Launch.h"
#include "core/widgets/DialogHost.h"
#include "features/personal/data/PersonalApi.h"
#include "features/personal/presentation/GoalDialog.h"
#include "features/personal/presentation/PersonalKit.h"
#include "features/personal/presentation/PersonalListPage.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

// The nullptr stands where the calendar screen passes its month grid: this page has only the list.
GoalsScreen::GoalsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_page(new PersonalListPage({ QStringLiteral("Metas"), QStringLiteral("Nueva meta"),
                                      QStringLiteral("Aún no tienes metas."), MascotExpression::goal },
          nullptr, this))
{
    setObjectName(QStringLiteral("goalsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(m_page, &PersonalListPage::addRequested, this, [this] {
        launch([self = QPointer<GoalsScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->add();
        });
    });
    // Retrying just drops the provider's state; the watch below brings the outcome to the page.
    connect(m_page, &PersonalListPage::retryRequested, this, [this] { m_link.container().invalidate(goalsProvider); });
    m_link.watch(goalsProvider, [this](const AsyncValue<std::vector<Goal>> &s) { follow(s); });
    // Shows the state the provider has now, so the page does not depend on a later change to be
    // filled.
    follow(m_link.read(goalsProvider));
}

void GoalsScreen::follow(const AsyncValue<std::vector<Goal>> &state)
{
    m_page->follow(state, [this](const Goal &g) { return rowFor(g); });
}

PersonalRow GoalsScreen::rowFor(const Goal &goal)
{
    ProviderContainer *c = &m_link.container();
    PersonalRow row;
    row.title = goal.title;
    row.subtitle = goal.done ? QStringLiteral("Alcanzada") : QString();
    // The button works only for an open goal. An open one gets the flag icon and an enabled
    // button; a reached one gets the trophy and a disabled button, so it cannot be completed twice
    // from here or set back.
    row.leadingButton = RowButton { goal.done ? QStringLiteral("emoji_events") : QStringLiteral("outlined_flag"),
        goal.done ? QStringLiteral("Meta alcanzada") : QStringLiteral("Marcar como alcanzada"), !goal.done,
        [this, c, id = goal.id] {
            launchGuarded(this, [c, id]() -> QCoro::Task<> {
                const auto api = c->read(personalApiProvider);
                QCoro::Task<> sent = api->completeGoal(id);
                co_await std::move(sent);
                // Comes after the await so that the reload sees the completed goal; if the request
                // throws, it is not reached.
                c->invalidate(goalsProvider);
            });
        } };
    row.leadingButton->finished = goal.done;
    // Deletes without asking first. The id is copied, since the goal reference does not outlive
    // the building of the row.
    row.trailing = RowButton { QStringLiteral("delete_outline"), QStringLiteral("Borrar meta"), true, [this, c, id = goal.id] {
        launchGuarded(this, [c, id]() -> QCoro::Task<> {
            const auto api = c->read(personalApiProvider);
            QCoro::Task<> sent = api->deleteGoal(id);
            co_await std::move(sent);
            c->invalidate(goalsProvider);
        });
    } };
    return row;
}

QCoro::Task<> GoalsScreen::add()
{
    QPointer<GoalsScreen> self(this);
    const std::optional<QString> text = co_await DialogHost::of(this)->showFor<QString>(new GoalDialog);
    // Stops when the screen was destroyed during the dialog or the dialog gave no text.
    if (!self || !text)
        co_return;
    ProviderContainer *c = &m_link.container();
    // The text is copied into the closure, so the request does not depend on this function's local
    // optional.
    QCoro::Task<> run = guarded(self.data(), [c, t = *text]() -> QCoro::Task<> {
        const auto api = c->read(personalApiProvider);
        QCoro::Task<> sent = api->createGoal(t);
        co_await std::move(sent);
        c->invalidate(goalsProvider);
    });
    co_await std::move(run);
}

} // namespace kivo
