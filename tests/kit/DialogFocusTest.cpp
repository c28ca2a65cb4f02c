/*
 * Checks that an open dialog keeps the keyboard focus to itself. Scene builds a window with
 * focusable fields, gives one of them the focus, then shows a dialog over it through DialogHost,
 * so the focus has to move for the tests to begin. The tests then try to get it out: by Tab and
 * Shift+Tab, by disabling the focused widget, and by asking for focus under the dialog.
 */
#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/DialogHost.h"

#include "Await.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// A window with a form of its own, and a dialog of two fields and a button over it.
struct Scene
{
    Scene()
    {
        auto *column = new QVBoxLayout(&window);
        for (const char *name : { "under1", "under2" }) {
            auto *edit = new QLineEdit(&window);
            edit->setObjectName(QString::fromLatin1(name));
            column->addWidget(edit);
        }
        auto *underButton = new QPushButton(QStringLiteral("Debajo"), &window);
        column->addWidget(underButton);
        window.resize(600, 400);
        window.show();
        // Qt reports a focus widget only for the active window, so without this the focus checks
        // would see null.
        QApplication::setActiveWindow(&window);
        window.findChild<QLineEdit *>(QStringLiteral("under1"))->setFocus();

        dialog = new QWidget;
        dialog->setMinimumSize(240, 160);
        auto *inside = new QVBoxLayout(dialog);
        for (const char *name : { "first", "second" }) {
            auto *edit = new QLineEdit(dialog);
            edit->setObjectName(QString::fromLatin1(name));
            inside->addWidget(edit);
        }
        button = new QPushButton(QStringLiteral("Aceptar"), dialog);
        // StrongFocus accepts Tab as well as a click, which makes the button a stop on the Tab
        // round.
        button->setFocusPolicy(Qt::StrongFocus);
        inside->addWidget(button);
        launch([this]() -> QCoro::Task<> { (void)co_await DialogHost::of(&window)->show(dialog); });
        test::drainEvents();
    }

    // False when nothing has the focus. It is also false when the dialog widget itself has it,
    // since a widget is not its own ancestor.
    bool focusInside() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && dialog->isAncestorOf(f);
    }

    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    ScopedMotionSettings motion { false };
    QWidget window;
    QWidget *dialog = nullptr;
    QPushButton *button = nullptr;
};

TEST(DialogFocusTest, TabAndShiftTabGoRoundTheDialogOnly)
{
    Scene s;
    ASSERT_TRUE(s.focusInside());
    for (const auto key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        QStringList visited;
        // With three stops, seven steps go round twice and one further, so the wrap at the end is
        // crossed in either direction. The Backtab round starts where the Tab round stopped.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key,
                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            // Stops at the first step that leaves the dialog, so the next key is not sent to a
            // widget outside it.
            ASSERT_TRUE(s.focusInside())
                << "step " << i << " reached " << qPrintable(QApplication::focusWidget()->objectName());
            // The button has no object name, so it shows up as the empty string looked for below.
            visited << QApplication::focusWidget()->objectName();
        }
        // Every widget of the dialog takes its turn.
        EXPECT_TRUE(visited.contains("first") && visited.contains("second") && visited.contains(QString()))
            << qPrintable(visited.join(','));
    }
}

TEST(DialogFocusTest, TheFocusComesBackWhenTheFocusedWidgetIsDisabled)
{
    Scene s;
    s.button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), s.button);
    // A disabled widget cannot keep the focus, so Qt takes it away; it must land on another widget
    // of the dialog, not on a field under it or nowhere.
    s.button->setEnabled(false); // as a busy form does
    EXPECT_TRUE(s.focusInside());
    // And a widget under the scrim asked for directly gives the focus back.
    s.window.findChild<QLineEdit *>(QStringLiteral("under2"))->setFocus();
    EXPECT_TRUE(s.focusInside());
}

} // namespace
