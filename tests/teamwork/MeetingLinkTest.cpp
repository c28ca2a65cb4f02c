// Opening a meeting's link: nothing to say when it opened, one snack bar for 4 s when it did not,
// nothing once the calling view is gone.
#include "Finish.h"

#include "core/async/ManualScheduler.h"
#include "core/platform/LinkOpener.h"
#include "core/widgets/SnackBarHost.h"
#include "features/meetings/application/MeetingLink.h"
#include "features/tasks/presentation/TaskPriorityColor.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Answers after 100 ms of the manual clock, with a fixed answer, and records what it was given.
class FakeOpener final : public LinkOpener
{
public:
    explicit FakeOpener(bool answer) : m_answer(answer) { }
    QCoro::Task<bool> open(QString url) const override
    {
        opened->push_back(url);
        co_await Scheduler::current().sleep(100ms);
        co_return m_answer;
    }
    // open() is const, yet it may append here, because constness covers the pointer and not the
    // vector behind it.
    std::shared_ptr<std::vector<QString>> opened = std::make_shared<std::vector<QString>>();

private:
    bool m_answer;
};

class MeetingLink : public ::testing::Test
{
protected:
    // Call this first in a test: opener, container, window and view are null until it runs. The
    // container hands out the fake in place of linkOpenerProvider's own value.
    void use(bool answer)
    {
        opener = std::make_shared<FakeOpener>(answer);
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(linkOpenerProvider, std::shared_ptr<const LinkOpener>(opener)) });
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        container->attachTo(window.get());
        // The window owns the view. A test may still delete the view early, since Qt then takes it
        // off its parent's child list.
        view = new QWidget(window.get());
    }
    void open(const QString &url)
    {
        // The task waits in the fake until the clock has moved 100 ms, so finish() has to come
        // after advance().
        auto task = openMeetingLink(view, url);
        scheduler.advance(100ms);
        test::finish(std::move(task));
    }

    // Declaration order matters: members are destroyed in reverse, so the window and the container
    // go while the manual scheduler is still in place.
    ManualScheduler scheduler;
    ScopedScheduler scoped { scheduler };
    std::shared_ptr<FakeOpener> opener;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    QWidget *view = nullptr;
};

TEST_F(MeetingLink, AnOpenedLinkSaysNothing)
{
    use(true);
    open(QStringLiteral("https://meet.demo.kivo/cafe"));
    EXPECT_EQ(*opener->opened, std::vector<QString> { QStringLiteral("https://meet.demo.kivo/cafe") });
    EXPECT_TRUE(SnackBarHost::of(window.get())->currentMessage().isEmpty());
}

TEST_F(MeetingLink, AFailureShowsOneSnackBarForFourSecondsReplacingTheOneShown)
{
    use(false);
    SnackBarHost *host = SnackBarHost::of(window.get());
    // This bar is given 10 s and the whole test moves the clock by 4.3 s, so when its text is gone
    // it was replaced and did not run out.
    host->show(QStringLiteral("Reunión cancelada"), SnackBarOptions { 10s, {}, {} });
    open(QStringLiteral("https://meet.demo.kivo/x"));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("No se pudo abrir el enlace de la reunión."));
    open(QStringLiteral("https://meet.demo.kivo/x"));
    EXPECT_EQ(host->currentMessage(), QStringLiteral("No se pudo abrir el enlace de la reunión."));
    EXPECT_EQ(host->waitingCount(), 0) << "the second replaces the first";
    // The first failure comes at 100 ms and the second at 200 ms. At 4100 ms the second bar has
    // 100 ms left, and at 4300 ms its 4 s are over.
    scheduler.advance(3900ms);
    EXPECT_FALSE(host->currentMessage().isEmpty());
    scheduler.advance(200ms);
    test::drainEvents();
    EXPECT_TRUE(host->currentMessage().isEmpty());
}

TEST_F(MeetingLink, NothingIsShownOnceTheViewIsGone)
{
    use(false);
    auto task = openMeetingLink(view, QStringLiteral("https://meet.demo.kivo/x"));
    // The coroutine is suspended in the fake's sleep at this point. The window outlives the view,
    // so its host can still be asked.
    delete view;
    scheduler.advance(100ms);
    test::finish(std::move(task));
    EXPECT_TRUE(SnackBarHost::of(window.get())->currentMessage().isEmpty());
}

TEST(TaskPriorityColour, FollowsTheTheme)
{
    QWidget light, dark;
    AppTheme::light().applyTo(&light);
    AppTheme::dark().applyTo(&dark);
    // Low is checked against fixed colours in both themes, medium and high against the palette's
    // warning and danger.
    EXPECT_EQ(colorIn(TaskPriority::low, &light), QColor(0xFF047857u));
    EXPECT_EQ(colorIn(TaskPriority::low, &dark), QColor(0xFF6EE7B7u));
    EXPECT_EQ(colorIn(TaskPriority::medium, &dark), AppPalette::dark().warning);
    EXPECT_EQ(colorIn(TaskPriority::high, &light), AppPalette::light().danger);
}

} // namespace
