/*
 * Checks the life of one submitted action: busy from the start, then ended by success, by a
 * service failure or by some other exception. Form supplies a button, an action that sleeps on a
 * manual clock, and counters for what was sent, changed and done. A test submits, looks at the
 * busy state while the action is suspended, then advances the clock by 100 ms to let it end. No
 * real time passes, so both states can be observed exactly.
 */
#include "core/kit/BusySubmit.h"
#include "core/async/ManualScheduler.h"
#include "core/network/ApiFailure.h"

#include "Await.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// A form with a button, whose action takes 100 ms of the manual clock and then ends as told.
struct Form
{
    enum class End { success, apiFailure, otherFailure };

    // Members are initialised in the order they are declared, so widget exists before button and
    // submit use it. The button is a child of widget and is deleted with it.
    Form()
        : widget(std::make_unique<QWidget>())
        , button(new QPushButton(QStringLiteral("Enviar"), widget.get()))
        , submit(new BusySubmit(widget.get(), { button }, [this] { ++changes; }))
    { }

    BusySubmit::Action action(End end)
    {
        // The captures live in the lambda object, not in the coroutine, and end is read after the
        // sleep, so whoever runs the action must keep it alive until it finishes.
        return [this, end]() -> QCoro::Task<> {
            // Counted before the first suspension, so sent tells how many runs began, whatever
            // their end.
            ++sent;
            co_await Scheduler::current().sleep(100ms);
            if (end == End::apiFailure)
                throw ApiFailure(QStringLiteral("wrong_password"), QStringLiteral("Contraseña incorrecta."));
            if (end == End::otherFailure)
                throw std::runtime_error("a record that could not be read");
        };
    }

    ManualScheduler clock;
    // Declared after clock, so it is destroyed before the clock it refers to.
    ScopedScheduler scoped { clock };
    std::unique_ptr<QWidget> widget;
    QPushButton *button;
    BusySubmit *submit;
    int changes = 0;
    int sent = 0;
    int done = 0;
};

TEST(BusySubmitTest, EveryEndOfARunEndsTheBusyStateWithItsMessage)
{
    const struct
    {
        const char *name;
        Form::End end;
        std::optional<QString> failure;
        QString code;
        int done;
    } cases[] = {
        { "success", Form::End::success, std::nullopt, QString(), 1 },
        { "service failure", Form::End::apiFailure, QStringLiteral("Contraseña incorrecta."),
            QStringLiteral("wrong_password"), 0 },
        { "any other failure", Form::End::otherFailure,
            QStringLiteral("Revisa los datos e inténtalo de nuevo."), QString(), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        // An unknown failure is told with an empty code, so an empty start value could not tell
        // that signal from no signal.
        QString code = QStringLiteral("none");
        QObject::connect(f.submit, &BusySubmit::failed, [&](const QString &k, const QString &) { code = k; });
        EXPECT_TRUE(f.submit->submit(f.action(c.end), [&] { ++f.done; }));
        EXPECT_TRUE(f.submit->isBusy());
        EXPECT_FALSE(f.button->isEnabled());
        EXPECT_EQ(f.changes, 1);
        f.clock.advance(100ms);
        EXPECT_FALSE(f.submit->isBusy());
        EXPECT_TRUE(f.button->isEnabled());
        EXPECT_EQ(f.submit->failure(), c.failure);
        EXPECT_EQ(f.done, c.done);
        // One change for the start of the run and one for its end.
        EXPECT_EQ(f.changes, 2);
        if (c.failure)
            EXPECT_EQ(code, c.code);
        else
            EXPECT_EQ(code, QStringLiteral("none")) << "no failure is told after a success";
    }
}

TEST(BusySubmitTest, ASecondSubmitWhileBusySendsNothing)
{
    Form f;
    QObject::connect(f.button, &QPushButton::clicked,
        [&] { f.submit->submit(f.action(Form::End::apiFailure), [&] { ++f.done; }); });
    f.button->click();
    // The click above left a run suspended, so this call is turned down and its action is not
    // started: sent stays at 1.
    EXPECT_FALSE(f.submit->submit(f.action(Form::End::success)));
    f.button->click(); // disabled: nothing happens
    EXPECT_EQ(f.sent, 1);
    f.clock.advance(100ms);
    EXPECT_EQ(f.submit->failure(), QStringLiteral("Contraseña incorrecta."));

    // The next run starts with the failure cleared.
    EXPECT_TRUE(f.submit->submit(f.action(Form::End::success), [&] { ++f.done; }));
    // The clock has not moved since the submit, so the old message is gone while the new run is
    // still busy, not just once it succeeds.
    EXPECT_EQ(f.submit->failure(), std::nullopt);
    f.clock.advance(100ms);
    EXPECT_EQ(f.sent, 2);
    // The first run failed and did not call its done callback; the single count comes from the
    // second.
    EXPECT_EQ(f.done, 1);
}

TEST(BusySubmitTest, AFormThatGoesMidRunIsNeverTouched)
{
    for (auto end : { Form::End::success, Form::End::apiFailure, Form::End::otherFailure }) {
        Form f;
        int failed = 0;
        QObject::connect(f.submit, &BusySubmit::failed, [&] { ++failed; });
        f.submit->submit(f.action(end), [&] { ++f.done; });
        // Deletes the widget while the action sleeps. f.button dangles from here on, so the checks
        // below read the counters of f, which is still alive for the action that resumes.
        f.widget.reset();
        f.clock.advance(100ms);
        test::drainEvents();
        EXPECT_EQ(f.changes, 1) << "only the start was told";
        EXPECT_EQ(f.done, 0);
        EXPECT_EQ(failed, 0);
    }
}

} // namespace
