#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DateTimePickers.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"

#include "Await.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

TEST(ConfirmDialogTest, OnlyTheConfirmButtonAnswersYes)
{
    for (const char *how : { "confirm", "cancel", "scrim", "escape" }) {
        SCOPED_TRACE(how);
        ManualScheduler clock;
        ScopedScheduler scoped(clock);
        ScopedMotionSettings motion(true);
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto answer = std::make_shared<std::optional<bool>>();
        launch([&window, answer]() -> QCoro::Task<> {
            ConfirmDialog::Texts texts { QStringLiteral("Borrar tarea"), QStringLiteral("¿Seguro?"),
                QStringLiteral("Cancelar"), QStringLiteral("Borrar"), QSize(110, 44) };
            *answer = co_await ConfirmDialog::ask(&window, std::move(texts));
        });
        test::drainEvents();
        auto *host = DialogHost::of(&window);
        auto *dialog = qobject_cast<ConfirmDialog *>(host->topDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_GE(dialog->confirmButton()->minimumSize().width(), 110);
        EXPECT_GE(dialog->confirmButton()->minimumSize().height(), 44);
        const std::string h = how;
        if (h == "confirm")
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (h == "cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (h == "scrim")
            QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        test::drainEvents();
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(**answer, h == "confirm");
    }
}

TEST(CrossFadeStackTest, ANewKeyFadesAndTheSameKeyReplacesAtOnce)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(false);
    CrossFadeStack stack;
    stack.resize(300, 200);
    stack.show();
    stack.showView(QStringLiteral("tasks-loading"), new QLabel(QStringLiteral("a")));
    EXPECT_FALSE(stack.isFading());
    stack.showView(QStringLiteral("tasks-data"), new QLabel(QStringLiteral("b")));
    EXPECT_TRUE(stack.isFading());
    EXPECT_EQ(stack.leaving()->objectName(), "tasks-loading");
    EXPECT_EQ(stack.current()->objectName(), "tasks-data");
    clock.advance(std::chrono::milliseconds(CrossFadeStack::durationMs + 20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stack.isFading());
    EXPECT_EQ(stack.leaving(), nullptr);
    EXPECT_EQ(stack.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    stack.showView(QStringLiteral("tasks-data"), new QLabel(QStringLiteral("c")));
    EXPECT_FALSE(stack.isFading());
    test::drainEvents();
    EXPECT_EQ(qobject_cast<QLabel *>(stack.current())->text(), "c");
}

TEST(PickedMomentTest, AGapTimeMovesForwardAndOtherTimesStay)
{
    // The test program runs in Europe/Madrid, which skipped from 02:00 to 03:00 on 29 March 2026.
    const QDateTime gap = pickedMoment(QDate(2026, 3, 29), QTime(2, 30, 45));
    ASSERT_TRUE(gap.isValid());
    EXPECT_EQ(gap.time(), QTime(3, 30));
    EXPECT_EQ(gap.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(pickedMoment(QDate(2026, 3, 29), QTime(3, 0)).time(), QTime(3, 0));
    EXPECT_EQ(pickedMoment(QDate(2026, 10, 25), QTime(2, 30)).time(), QTime(2, 30));
    EXPECT_EQ(pickedMoment(QDate(2026, 3, 5), QTime(17, 30, 12)), QDateTime(QDate(2026, 3, 5), QTime(17, 30)));
}

TEST(FilterChipTest, ShowsItsTextWholeAndToggles)
{
    FilterChip chip(QStringLiteral("Ana & Bruno"));
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.shownText(), "Ana & Bruno");
    EXPECT_FALSE(chip.isChecked());
    const int plain = chip.sizeHint().width();
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(chip.isChecked());
    EXPECT_GT(chip.sizeHint().width(), plain); // room for the check mark
    chip.setDot(QColor(Qt::red));
    EXPECT_TRUE(chip.dot().has_value());
}

} // namespace
