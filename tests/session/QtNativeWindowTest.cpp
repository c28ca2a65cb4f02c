#include "SessionFixture.h"

#include "core/platform/QtNativeWindow.h"

#include <QCloseEvent>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct CloseRecorder : WindowListener
{
    int closeRequests = 0;
    int closed = 0;
    void onWindowCloseRequested() override { ++closeRequests; }
    void onWindowClosed() override { ++closed; }
};

TEST(QtNativeWindowTest, TheMarkedTopLevelWidgetIsTheWindow)
{
    QtNativeWindowService service;
    EXPECT_EQ(service.currentWindow(), nullptr);
    {
        QWidget widget;
        QtNativeWindowService::markMainWindow(&widget);
        NativeWindow *w = service.currentWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(service.currentWindow(), w);
    }
    EXPECT_EQ(service.currentWindow(), nullptr) << "a window that is gone is not handed out";
    EXPECT_FALSE(service.displays().empty());
    ASSERT_TRUE(service.primaryDisplay());
    EXPECT_TRUE(service.primaryDisplay()->workArea.isValid());
}

TEST(QtNativeWindowTest, FloatingAndFramedFlagsSwitchOnTheSameWidget)
{
    QWidget widget;
    widget.setAttribute(Qt::WA_TranslucentBackground);
    QtNativeWindow w(&widget);
    w.setBounds(QRect(100, 120, 480, 372));
    w.show();
    w.setFrameless(true);
    w.setShadow(false);
    w.setAlwaysOnTop(true);
    w.setShownInTaskbar(false);
    const Qt::WindowFlags floating = widget.windowFlags();
    EXPECT_TRUE(floating.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(floating.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(floating.testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_EQ(floating & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(widget.isVisible()) << "re-created and shown again";
    EXPECT_EQ(w.bounds(), QRect(100, 120, 480, 372));

    w.setFrameless(false);
    w.setShadow(true);
    w.setAlwaysOnTop(false);
    w.setShownInTaskbar(true);
    const Qt::WindowFlags framed = widget.windowFlags();
    EXPECT_EQ(framed & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(framed & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint));
    EXPECT_TRUE(widget.isVisible());

    // Asking again for what is already there does not re-create the native window.
    const WId id = widget.winId();
    w.setFrameless(false);
    w.setShownInTaskbar(true);
    EXPECT_EQ(widget.winId(), id);
}

Qt::CursorShape shownCursor()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// The grip band takes the presses at the window's edges and resizes it; the offscreen platform runs
// no system resize, so the window follows the pointer itself, as under X11 with no window manager.
TEST(QtNativeWindowTest, TheGripResizesByTheEdgesDownToTheMinimumAndOnlyWhileOffered)
{
    QWidget widget;
    auto *button = new QPushButton(&widget);
    button->setGeometry(0, 0, 700, 600);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QtNativeWindow w(&widget);
    {
        const FlagBatch batch(w);
        w.setFrameless(true);
        w.setBounds(QRect(50, 40, 700, 600));
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QWindow *handle = widget.windowHandle();
    ASSERT_NE(handle, nullptr);

    // Not offered: the edge is the button's, with no resize cursor.
    QTest::mouseMove(handle, QPoint(697, 300));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(697, 300));
    EXPECT_EQ(clicks, 1);

    w.setUserResizable(QSize(360, 560));
    EXPECT_EQ(widget.minimumSize(), QSize(360, 560));
    QTest::mouseMove(handle, QPoint(696, 300));
    EXPECT_EQ(shownCursor(), Qt::SizeHorCursor);
    QTest::mouseMove(handle, QPoint(2, 597));
    EXPECT_EQ(shownCursor(), Qt::SizeBDiagCursor);
    QTest::mouseMove(handle, QPoint(350, 300));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "inside, the widgets' own cursors";

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(697, 300));
    QTest::mouseMove(handle, QPoint(547, 300));
    EXPECT_EQ(widget.geometry(), QRect(50, 40, 550, 600));
    QTest::mouseMove(handle, QPoint(397, 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(397, 300));
    EXPECT_EQ(widget.geometry(), QRect(50, 40, 400, 600));
    EXPECT_EQ(clicks, 1) << "a press in the band is the grip's";
    QTest::qWait(600);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(398, 300));
    QTest::mouseMove(handle, QPoint(10, 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(widget.geometry(), QRect(50, 40, 360, 600)) << "never below the minimum";

    // Maximised, and back to a size of the program's own.
    w.toggleMaximized();
    EXPECT_TRUE(widget.isMaximized());
    w.setSize(QSize(700, 600));
    EXPECT_FALSE(widget.isMaximized());
    EXPECT_EQ(widget.size(), QSize(700, 600));

    // Taken back: no minimum, and the edge is the button's again.
    w.setUserResizable(std::nullopt);
    EXPECT_EQ(widget.minimumSize(), QSize(0, 0));
    QTest::mouseMove(handle, QPoint(697, 300));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::qWait(600);
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(697, 300));
    EXPECT_EQ(clicks, 2);
}

// Counts the times the widget was hidden and where it stood each time it was shown.
struct ShowRecorder : QObject
{
    int hides = 0;
    QList<QRect> shownAt;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            ++hides;
        if (e->type() == QEvent::Show)
            shownAt << static_cast<QWidget *>(o)->geometry();
        return false;
    }
};

TEST(QtNativeWindowTest, ABatchReCreatesTheWindowOnceAlreadyAtItsNewBounds)
{
    QWidget widget;
    widget.setAttribute(Qt::WA_TranslucentBackground);
    QtNativeWindow w(&widget);
    w.setBounds(QRect(100, 120, 460, 740));
    w.show();
    ShowRecorder recorder;
    widget.installEventFilter(&recorder);
    {
        const FlagBatch batch(w);
        w.setFrameless(true);
        w.setShadow(false);
        w.setAlwaysOnTop(true);
        w.setShownInTaskbar(false);
        w.setBounds(QRect(1432, 700, 480, 372));
        EXPECT_EQ(recorder.hides, 0) << "nothing happens before the batch ends";
        EXPECT_EQ(w.bounds(), QRect(1432, 700, 480, 372));
    }
    EXPECT_EQ(recorder.hides, 1);
    EXPECT_EQ(recorder.shownAt, QList<QRect> { QRect(1432, 700, 480, 372) });
    EXPECT_EQ(widget.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(widget.isVisible());

    // A batch that changes no flag only moves the window.
    {
        const FlagBatch batch(w);
        w.setFrameless(true);
        w.setSize(QSize(560, 700));
        w.center();
    }
    EXPECT_EQ(recorder.hides, 1);
    EXPECT_EQ(widget.size(), QSize(560, 700));
    widget.removeEventFilter(&recorder);
}

TEST(QtNativeWindowTest, PreventedCloseOnlyTellsTheListenersButCloseStillCloses)
{
    QWidget widget;
    QtNativeWindow w(&widget);
    CloseRecorder recorder;
    w.addListener(&recorder);
    w.show();
    w.setPreventClose(true);
    widget.close(); // as the window manager would ask
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(recorder.closeRequests, 1);
    test::drainEvents();
    EXPECT_EQ(recorder.closed, 0) << "a prevented close closes nothing";

    w.close();
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(recorder.closeRequests, 1);
    test::drainEvents();
    EXPECT_EQ(recorder.closed, 1);
    w.removeListener(&recorder);
}

// Closed is told once the close went through: a hide, a widget that refuses the close and the
// re-creation of the native window for new flags are no close.
TEST(QtNativeWindowTest, OnlyAnAcceptedCloseIsAClose)
{
    struct Refusing : QWidget
    {
        bool refuse = true;
        void closeEvent(QCloseEvent *e) override { e->setAccepted(!refuse); }
    } widget;
    QtNativeWindow w(&widget);
    CloseRecorder recorder;
    w.addListener(&recorder);
    w.show();
    w.hide();
    w.show();
    w.setShownInTaskbar(false);
    widget.close();
    test::drainEvents();
    EXPECT_EQ(recorder.closed, 0);
    widget.refuse = false;
    widget.close(); // as the window manager would ask
    test::drainEvents();
    EXPECT_EQ(recorder.closed, 1);
    w.removeListener(&recorder);
}

// After the window went framed and back to floating (a sign-out from the full window), the island
// is active again: clicked fields get the focus (ring, caret) and the focus events that drive them.
TEST(QtNativeWindowTest, TheWindowIsActiveAgainAfterItsFlagsChanged)
{
    QWidget widget;
    widget.setAttribute(Qt::WA_TranslucentBackground);
    auto *field = new QLineEdit(&widget);
    auto *other = new QLineEdit(&widget);
    int focusIns = 0;
    struct Counter : QObject
    {
        int *n;
        explicit Counter(int *count) : n(count) { }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::FocusIn)
                ++*n;
            return false;
        }
    } counter(&focusIns);
    field->installEventFilter(&counter);
    QtNativeWindow w(&widget);
    auto floating = [&] {
        const FlagBatch batch(w);
        w.setFrameless(true);
        w.setShadow(false);
        w.setAlwaysOnTop(true);
        w.setShownInTaskbar(false);
        w.setBounds(QRect(1432, 660, 480, 372));
    };
    auto framed = [&] {
        const FlagBatch batch(w);
        w.setFrameless(true);
        w.setShadow(true);
        w.setAlwaysOnTop(false);
        w.setShownInTaskbar(true);
        w.setBounds(QRect(360, 120, 1200, 800));
    };
    floating();
    w.show();
    w.focus();
    ASSERT_TRUE(test::spinUntil([&] { return widget.isActiveWindow(); }));
    other->setFocus();
    framed();
    w.show();
    test::drainEvents();
    floating();
    w.show();
    w.focus();
    test::drainEvents();
    EXPECT_TRUE(widget.isActiveWindow());
    EXPECT_TRUE(widget.windowHandle()->isActive());
    focusIns = 0;
    field->setFocus(Qt::MouseFocusReason);
    test::drainEvents();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(focusIns, 1) << "the field heard of its focus";
}

} // namespace
} // namespace kivo
