#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextScale.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"

#include "Await.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

void hover(QWidget *w, bool inside)
{
    if (inside) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

QWidget *form()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        l->addWidget(new KivoTextField(QStringLiteral("Campo %1").arg(i)));
    l->addWidget(new NoticeBanner(QStringLiteral("Aviso")));
    w->setMinimumWidth(400);
    return w;
}

struct Window
{
    explicit Window(QSize size)
    {
        AppTheme::light().applyTo(&widget);
        widget.resize(size);
        widget.show();
    }
    QWidget widget;
};

TEST(FormDialogTest, ShapeFollowsTheWindowWidth)
{
    struct Case
    {
        int width;
        FormDialog::Shape shape;
    };
    for (const Case c : { Case { 640, FormDialog::Shape::alert }, Case { 639, FormDialog::Shape::fullScreen },
             Case { 1200, FormDialog::Shape::alert }, Case { 360, FormDialog::Shape::fullScreen } }) {
        SCOPED_TRACE(c.width);
        Window win(QSize(c.width, 700));
        auto *dialog = new FormDialog(QStringLiteral("Nueva tarea"), form(),
            { new QPushButton(QStringLiteral("Cancelar")), new QPushButton(QStringLiteral("Crear")) });
        auto task = DialogHost::of(&win.widget)->show(dialog);
        test::drainEvents();
        EXPECT_EQ(dialog->shape(), c.shape);
        if (c.shape == FormDialog::Shape::fullScreen) {
            // Fills the window, no close control of its own: only the caller's two actions.
            EXPECT_EQ(dialog->geometry().size(), win.widget.size());
            EXPECT_EQ(dialog->findChildren<QAbstractButton *>(Qt::FindChildrenRecursively).size(), 2 + 0);
        } else {
            EXPECT_LT(dialog->width(), c.width);
            EXPECT_LE(dialog->width(), 560);
            // Everything fits: nothing to scroll.
            EXPECT_EQ(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
        }
    }
}

TEST(FormDialogTest, ReshapesWhenTheWindowCrossesTheLimit)
{
    Window win(QSize(800, 700));
    auto *dialog = new FormDialog(QStringLiteral("Nueva reunión"), form(), {});
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    EXPECT_EQ(dialog->shape(), FormDialog::Shape::alert);
    win.widget.resize(639, 700);
    test::drainEvents();
    EXPECT_EQ(dialog->shape(), FormDialog::Shape::fullScreen);
    EXPECT_EQ(dialog->geometry().size(), QSize(639, 700));
}

TEST(FormDialogTest, FullScreenWithoutActionsHasNoActionBarAndScrolls)
{
    Window win(QSize(390, 300));
    auto *dialog = new FormDialog(QStringLiteral("Detalle"), form(), {});
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    EXPECT_EQ(dialog->actionBar(), nullptr);
    // The content is taller than the page: it scrolls in the remaining height.
    EXPECT_GT(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(dialog->contentArea()->height(), 150);
}

TEST(FormDialogTest, ActionBarWrapsWhenNarrow)
{
    Window win(QSize(300, 600));
    QList<QWidget *> actions;
    for (auto t : { "Cancelar", "Eliminar la reunión", "Guardar los cambios" }) {
        auto *b = new QPushButton(QString::fromUtf8(t));
        b->setMinimumWidth(120);
        actions << b;
    }
    auto *dialog = new FormDialog(QStringLiteral("Reunión"), form(), actions);
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    ASSERT_NE(dialog->actionBar(), nullptr);
    // The last action sits at the end of its line, lines are 4 apart.
    const QRect a = actions[0]->geometry();
    const QRect c = actions[2]->geometry();
    EXPECT_GT(c.top(), a.top());
    EXPECT_EQ(c.right(), dialog->actionBar()->width() - 16 - 1);
}

} // namespace
