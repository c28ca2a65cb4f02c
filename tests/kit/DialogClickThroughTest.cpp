// The rest of a click that closed a dialog never reaches what lay under the dialog: a double click on
// "Guardar" saves once and opens nothing beneath.
#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"

#include "Await.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

using namespace kivo;

namespace {

// A window filled by a tile, and a form over it whose "Guardar" closes it, at once or, like a save
// that waits for the service, from the event loop a moment later.
struct Stage
{
    explicit Stage(bool closesLater)
    {
        tile = new QPushButton(QStringLiteral("Tarea"), &window);
        QObject::connect(tile, &QAbstractButton::clicked, [this] { ++tileClicks; });
        window.resize(800, 600);
        tile->setGeometry(window.rect());
        window.show();
        save = new QPushButton(QStringLiteral("Guardar"));
        save->setProperty("kivoButton", QStringLiteral("filled"));
        QObject::connect(save, &QAbstractButton::clicked, [this, closesLater] {
            ++saves;
            if (closesLater)
                QMetaObject::invokeMethod(save, [this] { DialogHost::done(save, true); }, Qt::QueuedConnection);
            else
                DialogHost::done(save, true);
        });
        auto *dialog = new FormDialog(QStringLiteral("Nueva tarea"), new QLabel(QStringLiteral("Título")), { save });
        launch([this, dialog]() -> QCoro::Task<> { (void)co_await DialogHost::of(&window)->show(dialog); });
        test::drainEvents();
    }

    // One press or release at a point of the window, at a time of its own (ms), as the window
    // system delivers it.
    void send(QEvent::Type type, QPoint at, int time)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        qt_handleMouseEvent(window.windowHandle(), at, window.mapToGlobal(at), held, Qt::LeftButton, type,
            Qt::NoModifier, time);
        test::drainEvents();
    }
    void click(QPoint at, int time)
    {
        send(QEvent::MouseButtonPress, at, time);
        send(QEvent::MouseButtonRelease, at, time + 40);
    }

    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    ScopedMotionSettings motion { true };
    QWidget window;
    QPushButton *tile = nullptr;
    QPushButton *save = nullptr;
    int tileClicks = 0;
    int saves = 0;
};

} // namespace

TEST(DialogClickThroughTest, TheRestOfTheClosingClickStaysOffWhatLayUnder)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case
    {
        const char *name;
        bool closesLater;
        int gap; // from the first release to the second press
        QPoint offset; // of the second press from the first
        int tileClicks;
    };
    const Case cases[] = {
        { "a double click on Guardar", false, interval / 4, {}, 0 },
        { "a double click on a Guardar that closes after a round trip", true, interval / 4, {}, 0 },
        { "the second press a little off the first", false, interval / 4, { 2, 1 }, 0 },
        { "a new click, later", false, interval + 50, {}, 1 },
        { "a quick click somewhere else", false, interval / 4, { 0, 200 }, 1 },
    };
    int time = 100000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        time += 10000;
        Stage s(c.closesLater);
        ASSERT_TRUE(s.save->isVisible());
        const QPoint at = s.save->mapTo(&s.window, s.save->rect().center());
        s.click(at, time);
        EXPECT_EQ(s.saves, 1);
        ASSERT_TRUE(DialogHost::of(&s.window)->dialogs().isEmpty()) << "the first click closed the form";
        s.click(at + c.offset, time + 40 + c.gap);
        EXPECT_EQ(s.tileClicks, c.tileClicks);
        EXPECT_EQ(s.saves, 1);
        // Whatever the guard held back, the next click is the user's own again.
        s.click(at, time + 40 + c.gap + 40 + interval + 50);
        EXPECT_EQ(s.tileClicks, c.tileClicks + 1);
    }
}

// A dialog closed from the keyboard, or by its caller, holds back no click that follows it.
TEST(DialogClickThroughTest, ADialogClosedWithoutAClickHoldsNothingBack)
{
    Stage s(false);
    const QPoint at = s.save->mapTo(&s.window, s.save->rect().center());
    DialogHost::of(&s.window)->close(DialogHost::of(&s.window)->topDialog());
    test::drainEvents();
    s.click(at, 500000);
    EXPECT_EQ(s.tileClicks, 1);
}
