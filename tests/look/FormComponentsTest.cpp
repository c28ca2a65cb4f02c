/*
 * Checks the widgets that forms are built from: the dialog frame, buttons, text fields, notices
 * and filter chips. Each dialog case opens a Window of a chosen size, hands a FormDialog to the
 * DialogHost of that window and drains the event queue before it reads shapes, sizes or focus,
 * because layout settles through events. Button cases drive hover with hand-made events, and where
 * a lift is animated they step a ManualScheduler. Some cases grab the window and look at pixels,
 * since a focus ring or a clipped corner cannot be read from a getter.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/GlowEffect.h"
#include "core/theme/TextScale.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/PrimaryButton.h"

#include "Await.h"

#include <QApplication>
#include <QComboBox>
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

// Sends the enter or leave event straight to the widget. The hover state then depends only on the
// test, and it stays as it is until the opposite event is sent, even if the real pointer is
// elsewhere.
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

// Builds a sample content of three fields and a notice. It is returned without a parent, so the
// caller has to hand it to a dialog or a layout that takes it over.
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

// A themed, shown window of a given size. The size is set before anything is placed in it, because
// the dialogs and add buttons tested here choose their shape from the window's width.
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
    // The limit is 640 and belongs to the alert: 640 is still an alert, 639 fills the window. 1200
    // and 360 stand for widths far from the limit.
    for (const Case c : { Case { 640, FormDialog::Shape::alert }, Case { 639, FormDialog::Shape::fullScreen },
             Case { 1200, FormDialog::Shape::alert }, Case { 360, FormDialog::Shape::fullScreen } }) {
        SCOPED_TRACE(c.width);
        Window win(QSize(c.width, 700));
        auto *dialog = new FormDialog(QStringLiteral("Nueva tarea"), form(),
            { new QPushButton(QStringLiteral("Cancelar")), new QPushButton(QStringLiteral("Crear")) });
        auto task = DialogHost::of(&win.widget)->show(dialog);
        // Sizes are read only after the queued layout work has run; read straight after show they
        // could still be those of an unfinished layout.
        test::drainEvents();
        EXPECT_EQ(dialog->shape(), c.shape);
        if (c.shape == FormDialog::Shape::fullScreen) {
            // Fills the window, no close control of its own: only the caller's two actions.
            EXPECT_EQ(dialog->geometry().size(), win.widget.size());
            // The search goes through the whole dialog. The plain fields in the form have no
            // button of their own, so the total is exactly the two actions passed in.
            EXPECT_EQ(dialog->findChildren<QAbstractButton *>(Qt::FindChildrenRecursively).size(), 2 + 0);
        } else {
            EXPECT_LT(dialog->width(), c.width);
            // However wide the window, the alert stops growing at 560.
            EXPECT_LE(dialog->width(), 560);
            // Everything fits: nothing to scroll.
            EXPECT_EQ(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
        }
    }
}

// In the full-window shape a title too long for one line wraps, and its bar keeps every line.
TEST(FormDialogTest, AFullWindowTitleKeepsAllItsLines)
{
    Window win(QSize(360, 700));
    auto *dialog = new FormDialog(QStringLiteral("Reunión trimestral de revisión de precios con los proveedores de la zona norte"),
        form(), { new QPushButton(QStringLiteral("Cancelar")) });
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    ASSERT_EQ(dialog->shape(), FormDialog::Shape::fullScreen);
    // The title is found by its object name, so that name is part of what the dialog must keep.
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("kivoDialogTitle"));
    ASSERT_TRUE(title);
    // The height the wrapped text needs at the width the layout really gave it, which is the only
    // fair measure for a label whose lines depend on its width.
    const int needed = title->heightForWidth(title->width());
    // Guards the case itself: if the title fitted on one or two lines, the checks below would pass
    // without proving anything.
    ASSERT_GT(needed, 2 * title->fontMetrics().height()) << "the case needs a title of several lines";
    EXPECT_GE(title->height(), needed);
    // A title of the right height can still hang out of its bar, so its rectangle must also lie
    // inside the parent.
    EXPECT_TRUE(title->parentWidget()->rect().contains(title->geometry()));
}

TEST(FormDialogTest, ReshapesWhenTheWindowCrossesTheLimit)
{
    Window win(QSize(800, 700));
    auto *dialog = new FormDialog(QStringLiteral("Nueva reunión"), form(), {});
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    EXPECT_EQ(dialog->shape(), FormDialog::Shape::alert);
    // The window shrinks past the limit with the dialog already open. The same dialog object has
    // to change shape and then fill the new size.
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
    // With no actions there is no bar object at all, so code that uses actionBar() has to expect
    // null.
    EXPECT_EQ(dialog->actionBar(), nullptr);
    // The content is taller than the page: it scrolls in the remaining height.
    EXPECT_GT(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
    // In a window 300 high the content keeps more than half of the height; the title may not
    // squeeze it away.
    EXPECT_GT(dialog->contentArea()->height(), 150);
}

TEST(FormDialogTest, ActionBarWrapsWhenNarrow)
{
    Window win(QSize(300, 600));
    QList<QWidget *> actions;
    for (auto t : { "Cancelar", "Eliminar la reunión", "Guardar los cambios" }) {
        auto *b = new QPushButton(QString::fromUtf8(t));
        // Three buttons of at least 120 need 360 in a window 300 wide, so the row has to wrap
        // whatever font is in use.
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
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the extra 1. With a margin of 16, a bar 300 wide puts the last action's right column at 283.
    EXPECT_EQ(c.right(), dialog->actionBar()->width() - 16 - 1);
}

// A form whose content changes while it is open: a wrapped warning appears, then a section opens.
// The alert follows the content's height each time and shows the warning whole, without scrolling,
// while the window has room; past the window's height the content scrolls instead.
TEST(FormDialogTest, TheAlertFollowsItsContentAsItChanges)
{
    struct Case
    {
        QSize window;
        bool fits;
    };
    // Both windows are at least 640 wide, so both give the alert shape. Only the height differs:
    // 900 has room for everything, 420 does not.
    for (const Case c : { Case { QSize(800, 900), true }, Case { QSize(700, 420), false } }) {
        SCOPED_TRACE(c.window.height());
        Window win(c.window);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new KivoTextField(QStringLiteral("Nombre")));
        // Nested one level down, as a dialog's own sections are.
        auto *section = new QWidget;
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        auto *banner = new NoticeBanner(QString(QStringLiteral("No se pudo guardar el cambio. ")).repeated(8));
        // Hidden explicitly before the dialog opens, so it takes no space in the first layout and
        // showing it later is a real change of the content's height.
        banner->hide();
        sectionColumn->addWidget(banner);
        auto *extra = new QWidget;
        // A fixed height makes the growth exact, so the later check can use an equality instead of
        // a lower bound.
        extra->setFixedHeight(160);
        extra->hide();
        sectionColumn->addWidget(extra);
        column->addWidget(section);
        auto *dialog = new FormDialog(QStringLiteral("Editar"), content, { new QPushButton(QStringLiteral("Guardar")) });
        auto task = DialogHost::of(&win.widget)->show(dialog);
        test::drainEvents();
        ASSERT_EQ(dialog->shape(), FormDialog::Shape::alert);
        const int before = dialog->height();

        banner->show();
        test::drainEvents();
        const int withBanner = dialog->height();
        // The warning wraps to several lines, so the growth has to be well beyond one line of
        // text.
        EXPECT_GT(withBanner, before + 40);
        QLabel *text = banner->messageLabel();
        // Every wrapped line is inside the banner.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_GE(banner->height(), text->height() + 24);

        extra->show();
        test::drainEvents();
        QScrollBar *scroll = dialog->contentArea()->verticalScrollBar();
        if (c.fits) {
            // The banner and the section are now both visible, so the growth is 160 plus one gap
            // between them. Both columns use the default spacing, so the outer column's value
            // serves for the inner one.
            EXPECT_EQ(dialog->height(), withBanner + 160 + column->spacing());
            EXPECT_EQ(scroll->maximum(), 0);
        } else {
            // When there is no room, the alert must stay inside the window and the overflow goes
            // to the scroll bar.
            EXPECT_LE(dialog->geometry().bottom(), c.window.height());
            EXPECT_GT(scroll->maximum(), 0);
        }

        // Closing the section gives the height back.
        extra->hide();
        banner->hide();
        test::drainEvents();
        // Exact equality: the dialog must not keep the largest height it has reached, or any
        // height left over from scrolling.
        EXPECT_EQ(dialog->height(), before);
    }
}

// A check's message shown under the fields, a direct child of the content, grows the dialog too.
TEST(FormDialogTest, AMessageUnderTheFieldsGrowsTheAlert)
{
    Window win(QSize(1200, 800));
    auto *fields = form();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fields);
    auto *message = new PlainLabel(PlainLabel::Lines::wrap, content);
    // Hidden before the dialog measures its content, so the height taken below is the one without
    // a message.
    message->hide();
    column->addWidget(message);
    auto *dialog = new FormDialog(QStringLiteral("Registrar venta"), content, { new QPushButton(QStringLiteral("Guardar")) });
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    const int before = dialog->height();
    // The text is set while the label is still hidden, so the dialog is asked to make room only
    // once, for the final text.
    message->setText(QStringLiteral("Indica qué vendiste y el importe."));
    message->show();
    test::drainEvents();
    EXPECT_GT(dialog->height(), before + 10);
    EXPECT_EQ(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
}

// The dialog opens on its first field whatever order its parts were made in: here the fields come
// before the frame around them and a drop-down heads them.
TEST(FormDialogTest, OpensOnTheFirstFieldAndTabEndsOnTheActions)
{
    Window win(QSize(900, 700));
    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    auto *choice = new QComboBox(fields);
    choice->addItem(QStringLiteral("Otro"));
    fieldColumn->addWidget(choice);
    auto *name = new KivoTextField(QStringLiteral("Nombre"), fields);
    fieldColumn->addWidget(name);
    auto *wrapper = new QWidget;
    auto *wrapperColumn = new QVBoxLayout(wrapper);
    wrapperColumn->addWidget(fields);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
    auto *save = new QPushButton(QStringLiteral("Guardar"));
    auto *dialog = new FormDialog(QStringLiteral("Registrar"), wrapper, { cancel, save });
    auto task = DialogHost::of(&win.widget)->show(dialog);
    test::drainEvents();
    // The drop-down is the first field on the screen, so it takes the focus on opening, ahead of
    // the text field.
    EXPECT_EQ(QApplication::focusWidget(), choice);
    // The key goes to whichever widget holds the focus at that moment, so each Tab starts from
    // where the last one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus lands on the inner line edit, not on the KivoTextField around it, so that is the
    // widget to compare with.
    EXPECT_EQ(QApplication::focusWidget(), name->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), save);
}

// A form that fills its content after the frame was built (as a subclass's constructor does), and
// a field that arrives once it is shown (chips after a load): the first field still takes the
// focus and Tab still ends on the actions, in the alert and in the full-window shape.
TEST(FormDialogTest, FieldsMadeAfterTheFrameStillComeBeforeTheActions)
{
    // 900 gives the alert and 500 the full-window shape; the Tab order has to be the same in both.
    for (const int width : { 900, 500 }) {
        SCOPED_TRACE(width);
        Window win(QSize(width, 700));
        auto *content = new QWidget;
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"));
        auto *save = new QPushButton(QStringLiteral("Guardar"));
        // The dialog is built while its content is still empty, so it cannot settle the Tab order
        // in its constructor.
        auto *dialog = new FormDialog(QStringLiteral("Nueva tarea"), content, { cancel, save });
        auto *column = new QVBoxLayout(content);
        auto *title = new KivoTextField(QStringLiteral("Título"), content);
        column->addWidget(title);
        auto task = DialogHost::of(&win.widget)->show(dialog);
        test::drainEvents();
        EXPECT_EQ(QApplication::focusWidget(), title->lineEdit());
        // Created last of all, with the dialog already open. In Qt's default order it would come
        // after the two actions, but it has to come before them because it stands in the content.
        auto *late = new QPushButton(QStringLiteral("Bruno Díaz"), content);
        column->addWidget(late);
        late->show();
        test::drainEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), late);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), save);
        // Tab from the last action goes back to the first field, so the focus stays in the open
        // dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), title->lineEdit());
        // Closes the dialog and lets the closing finish before the window of this round is
        // destroyed.
        DialogHost::done(dialog);
        test::drainEvents();
    }
}

// A wrapped warning in a column keeps all of its lines at every width, the narrow ones included.
TEST(NoticeBannerTest, WrappedTextIsNeverCutAtAnyWidth)
{
    for (const int width : { 600, 360, 240 }) {
        SCOPED_TRACE(width);
        Window win(QSize(width, 800));
        auto *column = new QVBoxLayout(&win.widget);
        auto *banner = new NoticeBanner(
            QString(QStringLiteral("El servicio no responde; revisa tu conexión. ")).repeated(6), &win.widget);
        column->addWidget(banner);
        // The stretch takes the spare height, so the banner gets only what it asks for and a
        // height that is too small is not hidden.
        column->addStretch(1);
        test::drainEvents();
        QLabel *text = banner->messageLabel();
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // Neither more nor less: the layout must give the banner exactly the height it reports for
        // its width.
        EXPECT_EQ(banner->height(), banner->heightForWidth(banner->width()));
    }
}

// Focus is the theme's ring in its primary colour around the pill, past the button's own edges,
// and only for the keyboard: a click neither moves the focus into it nor leaves a ring.
TEST(PrimaryButtonTest, TheFocusRingIsTheThemesAndOnlyForTheKeyboard)
{
    ScopedMotionSettings motion(true);
    Window win(QSize(400, 120));
    // A second widget that can hold the focus, so the button does not have it at the start and a
    // click on the button could be seen to steal it.
    auto *field = new QLineEdit(&win.widget);
    field->setGeometry(50, 90, 300, 24);
    auto *b = new PrimaryButton(QStringLiteral("Ingresar"), &win.widget);
    b->setGeometry(50, 30, 300, 48);
    b->show();
    field->show();
    field->setFocus();
    win.widget.activateWindow();
    // A widget counts as focused only while its window is active, and activation comes from the
    // window system after a delay. Without this wait the focus checks below could fail at random.
    ASSERT_TRUE(test::spinUntil([&] { return win.widget.isActiveWindow(); }));
    auto *effect = qobject_cast<GlowEffect *>(b->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->hasFocus());
    // An invalid colour means that no ring is drawn.
    EXPECT_FALSE(effect->ring().isValid());
    // The sampled pixel is 3 to the left of the button and halfway down its 48. It is taken first
    // without a ring, so the later grab has something to differ from.
    const QColor before = win.widget.grab().toImage().pixelColor(50 - 3, 30 + 24);

    // The reason matters: the focus is given as if by the Tab key, which is the case that must
    // show the ring.
    b->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(b->hasFocus());
    EXPECT_EQ(effect->ring(), AppPalette::light().primary);
    // Drawn beside the pill's rounded end, outside the button's rectangle.
    const QColor beside = win.widget.grab().toImage().pixelColor(50 - 3, 30 + 24);
    EXPECT_NE(beside, before);
    EXPECT_GT(beside.blue(), beside.green() + 40) << "purple";
    b->clearFocus();
    EXPECT_FALSE(effect->ring().isValid());
}

TEST(PrimaryButtonTest, BusyIgnoresTapsDropsTheGlowAndDoesNotLift)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(false);
    Window win(QSize(400, 120));
    auto *b = new PrimaryButton(QStringLiteral("Entrar"), &win.widget);
    b->setGeometry(20, 20, 300, 48);
    b->show();
    int taps = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++taps; });

    EXPECT_EQ(b->height(), 48);
    EXPECT_NEAR(b->glowStrength(), 0.8, 1e-9);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    hover(b, true);
    // 150 ms is enough for the lift to reach its end, so the scale can be compared with the exact
    // final value.
    clock.advance(150ms);
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.02);

    // Busy acts in three ways at once: it disables the button, takes the glow to 0 and brings the
    // scale back to 1, although no leave event has been sent.
    b->setBusy(true);
    clock.advance(150ms);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->glowStrength(), 0.0);
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.0);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // Done under the resting pointer: it lifts again at once, without a new enter.
    b->setBusy(false);
    clock.advance(150ms);
    EXPECT_TRUE(b->isHovered());
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.02);
    hover(b, false);
    clock.advance(150ms);
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.0);
}

TEST(PrimaryButtonTest, HoverLiftIsImmediateUnderReducedMotion)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    Window win(QSize(400, 120));
    auto *b = new PrimaryButton(QStringLiteral("Entrar"), &win.widget);
    b->show();
    hover(b, true);
    // The clock is not advanced between the hover and the check, so the scale has to jump. Nothing
    // may be left scheduled afterwards either.
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.02);
    hover(b, false);
    EXPECT_DOUBLE_EQ(b->liftScale(), 1.0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

// Lifted under the pointer in a parent that ends where the button does (a dialog's action bar, a
// card's column), the pill keeps its round ends: the lift has room inside the button's own bounds.
TEST(PrimaryButtonTest, TheLiftKeepsTheRoundEndsInATightParent)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    for (const int width : { 140, 300, 520 }) {
        SCOPED_TRACE(width);
        Window win(QSize(width + 100, 120));
        auto *bar = new QWidget(&win.widget);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        auto *b = new PrimaryButton(QStringLiteral("Guardar"), bar);
        row->addWidget(b);
        // The bar is exactly as large as the button has to be, so anything drawn beyond the
        // button's edges would be clipped by the parent.
        bar->setGeometry(50, 30, width, 48);
        bar->show();
        test::drainEvents();
        // The pixel positions below count from the bar's corner at (50, 30), so they hold only if
        // the button fills the bar completely.
        ASSERT_EQ(b->geometry(), QRect(0, 0, width, 48));
        hover(b, true);
        ASSERT_DOUBLE_EQ(b->liftScale(), 1.02);
        const QImage shot = win.widget.grab().toImage();
        // Tells the pill's fill from the light background and the white label: the red must be
        // moderate and the blue clearly above the green.
        auto purple = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() < 200 && c.blue() > c.green() + 60;
        };
        // A cut end is a straight edge down the bar's outer columns; a round one touches them at most
        // around its middle.
        for (const int x : { 50, 50 + width - 1 }) {
            // Counts the filled pixels in one outer column, over the bar's 48 rows. A rounded end
            // may touch that column in at most 8 rows, whereas a clipped one would fill far more.
            int inked = 0;
            for (int y = 30; y < 78; ++y)
                inked += purple(x, y);
            EXPECT_LE(inked, 8) << "column " << x;
        }
        // And it did lift: the pill reaches within a few pixels of the bar's ends.
        int left = 50 + width;
        // Both start values lie on the wrong side, so if no purple pixel is found at all, the two
        // checks below fail instead of passing.
        int right = 0;
        for (int x = 50; x < 50 + width; ++x)
            if (purple(x, 54)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        // For a width of 300 the fill on the middle row must begin at column 53 or earlier and end
        // at 346 or later, with the bar covering 50 through 349.
        EXPECT_LE(left, 50 + 3);
        EXPECT_GE(right, 50 + width - 4);
    }
}

TEST(PrimaryButtonTest, LongLabelsStayOnOneLineWithAnEllipsis)
{
    const QString label = QStringLiteral("Guardar todos los cambios de la empresa y volver al inicio");
    struct Case
    {
        bool busy;
    };
    int shownWhenIdle = 0;
    // The idle case has to come first: it records the length that the busy case is compared with.
    for (const Case c : { Case { false }, Case { true } }) {
        SCOPED_TRACE(c.busy);
        Window win(QSize(400, 120));
        auto *b = new PrimaryButton(label, &win.widget);
        b->setGeometry(0, 0, 220, 48);
        b->setBusy(c.busy);
        const QString shown = b->shownLabel();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_LT(shown.size(), label.size());
        // The spinner keeps its room: the label is what shrinks.
        if (c.busy) {
            EXPECT_LT(shown.size(), shownWhenIdle);
        } else {
            shownWhenIdle = int(shown.size());
        }
        // Shortening affects only what is drawn. Screen readers still get the full label.
        EXPECT_EQ(b->accessibleName(), label);
    }
}

TEST(AddActionButtonTest, ShapeFollowsWidthOverTextScale)
{
    struct Case
    {
        int windowWidth;
        double scale;
        AddActionButton::Shape shape;
    };
    // The shape depends on the width divided by the text scale, with the limit at 360. 700 at
    // scale 2 counts as 350 and shows only the icon, 720 at scale 2 counts as 360 and keeps the
    // label, and 359 at scale 1 just misses it.
    for (const Case c : { Case { 700, 1.0, AddActionButton::Shape::labelled },
             Case { 700, 2.0, AddActionButton::Shape::iconOnly },
             Case { 360, 1.0, AddActionButton::Shape::labelled },
             Case { 359, 1.0, AddActionButton::Shape::iconOnly },
             Case { 720, 2.0, AddActionButton::Shape::labelled } }) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " / " << c.scale);
        Window win(QSize(c.windowWidth, 100));
        // The scale is set on the window, not on the button, and before the button is made, so the
        // button has to pick it up from the window it stands in.
        setTextScaleFactor(&win.widget, c.scale);
        auto *b = new AddActionButton(QStringLiteral("Nueva tarea"), QStringLiteral("add"), &win.widget);
        b->show();
        EXPECT_EQ(b->shape(), c.shape);
        if (c.shape == AddActionButton::Shape::iconOnly) {
            // With the label gone, the tooltip is what names the action. The labelled shape has no
            // tooltip, because it would only repeat the visible text.
            EXPECT_EQ(b->toolTip(), QStringLiteral("Nueva tarea"));
            EXPECT_EQ(b->sizeHint(), QSize(40, 40));
        } else {
            EXPECT_TRUE(b->toolTip().isEmpty());
            EXPECT_EQ(b->sizeHint().height(), 44);
        }
    }
}

TEST(AddActionButtonTest, FollowsWindowResizesAndCanBeDisabled)
{
    Window win(QSize(700, 100));
    auto *b = new AddActionButton(QStringLiteral("Subir"), QStringLiteral("upload_file"), &win.widget);
    b->show();
    EXPECT_EQ(b->shape(), AddActionButton::Shape::labelled);
    win.widget.resize(300, 100);
    // No event draining in between: the shape has to be right as soon as the window's resize has
    // been delivered.
    EXPECT_EQ(b->shape(), AddActionButton::Shape::iconOnly);
    int taps = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++taps; });
    // A click presses it without taking the focus (no ring after a click); Tab reaches it.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(b->hasFocus());
    EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
    // A disabled button swallows the click, so the count stays at the one tap made before.
    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(KivoTextFieldTest, PasswordModeTogglesVisibility)
{
    Window win(QSize(400, 120));
    auto *f = new KivoTextField(QStringLiteral("Contraseña"), &win.widget);
    f->setObscure(true);
    f->setText(QStringLiteral("secreto"));
    // The button exists only once the field is obscured, so it is checked before it is used
    // through the pointer.
    ASSERT_NE(f->visibilityButton(), nullptr);
    EXPECT_TRUE(f->isObscured());
    EXPECT_EQ(f->lineEdit()->echoMode(), QLineEdit::Password);
    // The tooltip names what a press will do, not the present state: it offers to show while the
    // text is hidden, and to hide while it is visible.
    EXPECT_EQ(f->visibilityButton()->toolTip(), QStringLiteral("Mostrar contraseña"));
    // A password must not be offered to dictionary lookup, so the hint is set for input methods.
    EXPECT_TRUE(f->lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
    f->visibilityButton()->click();
    EXPECT_FALSE(f->isObscured());
    EXPECT_EQ(f->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f->visibilityButton()->toolTip(), QStringLiteral("Ocultar contraseña"));
    f->visibilityButton()->click();
    EXPECT_EQ(f->visibilityButton()->toolTip(), QStringLiteral("Mostrar contraseña"));
    // Switching the echo mode twice changes only how the text is drawn, not what the field holds.
    EXPECT_EQ(f->text(), QStringLiteral("secreto"));

    // A new field starts hidden again.
    auto *again = new KivoTextField(QStringLiteral("Contraseña"), &win.widget);
    again->setObscure(true);
    EXPECT_TRUE(again->isObscured());
}

TEST(KivoTextFieldTest, PlainFieldHasNoTrailingButton)
{
    KivoTextField f(QStringLiteral("Correo"));
    // The email keyboard adds its own input hint and must not bring in the one that belongs to
    // passwords.
    f.setKeyboardType(KivoTextField::KeyboardType::email);
    EXPECT_EQ(f.visibilityButton(), nullptr);
    EXPECT_TRUE(f.findChildren<IconButton *>().isEmpty());
    EXPECT_EQ(f.lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(f.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
    EXPECT_TRUE(f.lineEdit()->inputMethodHints() & Qt::ImhEmailCharactersOnly);
}

TEST(KivoTextFieldTest, ValidateAllShowsEveryMessage)
{
    QWidget formRoot;
    auto *l = new QVBoxLayout(&formRoot);
    // A validator returns the message to show, or nullopt when the text is fine. It trims for
    // itself, so a title of spaces alone counts as empty.
    auto required = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Escribe un título");
        return std::nullopt;
    };
    auto *a = new KivoTextField(QStringLiteral("Título"));
    auto *b = new KivoTextField(QStringLiteral("Lugar"));
    a->setValidator(required);
    b->setValidator(required);
    l->addWidget(a);
    l->addWidget(b);
    b->setText(QStringLiteral("Sala 2"));
    // Measured before any error, to show that the message adds height below the field instead of
    // being drawn over it.
    const int plainHeight = a->sizeHint().height();
    // Only the form's root is passed, and the fields are found beneath it. One failing field makes
    // the whole result false, while the valid one gets no message.
    EXPECT_FALSE(KivoTextField::validateAll(&formRoot));
    EXPECT_EQ(a->errorText(), QStringLiteral("Escribe un título"));
    EXPECT_TRUE(b->errorText().isEmpty());
    EXPECT_GT(a->sizeHint().height(), plainHeight);
    a->setText(QStringLiteral("  Revisión  "));
    // A second pass with valid text must also clear the message left by the first one.
    EXPECT_TRUE(KivoTextField::validateAll(&formRoot));
    EXPECT_TRUE(a->errorText().isEmpty());
    // The field never trims what it holds: that is the form's call.
    EXPECT_EQ(a->text(), QStringLiteral("  Revisión  "));
}

TEST(NoticeBannerTest, LongMessagesGrowDownwardWithTheIconOnTop)
{
    Window win(QSize(400, 400));
    auto *shortBanner = new NoticeBanner(QStringLiteral("Corto"), &win.widget);
    auto *longBanner
        = new NoticeBanner(QString(QStringLiteral("Un aviso bastante largo ")).repeated(12), &win.widget);
    // Both are measured at the same width of 320, so the difference comes from the text alone.
    const int shortHeight = shortBanner->heightForWidth(320);
    const int longHeight = longBanner->heightForWidth(320);
    EXPECT_GT(longHeight, shortHeight + 40);
    longBanner->setGeometry(0, 0, 320, longHeight);
    longBanner->show();
    test::drainEvents();
    // Plain text keeps anything that looks like markup in a message from being interpreted.
    EXPECT_EQ(longBanner->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(longBanner->messageLabel()->wordWrap());
    // Direct children only, so parts inside them are not measured. The label is among the results
    // and is skipped in the loop; what remains must sit 12 from the top however tall the banner
    // is, not centred against the text.
    const auto icons = longBanner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto *w : icons) {
        if (w != longBanner->messageLabel()) {
            EXPECT_EQ(w->y(), 12);
        }
    }
}

} // namespace

namespace {
// The first and last columns of a chip's drawing that hold ink, inside its outline.
std::pair<int, int> inkColumns(QWidget &w)
{
    const QImage img = w.grab().toImage();
    // A point just inside the left edge at half height serves as the background colour; the label
    // has to stay clear of it.
    const QColor ref = img.pixelColor(4, img.height() / 2);
    int first = -1;
    int last = -1;
    // The outer 3 columns and 4 rows are skipped, so the chip's outline is not taken for a letter.
    for (int x = 3; x < img.width() - 3; ++x)
        for (int y = 4; y < img.height() - 4; ++y) {
            const QColor c = img.pixelColor(x, y);
            // The three channel differences are added up, and only a sum above 90 counts as ink,
            // so faint smoothing at the edges of a letter does not widen the result.
            if (std::abs(c.red() - ref.red()) + std::abs(c.green() - ref.green()) + std::abs(c.blue() - ref.blue()) > 90) {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column, so the scan moves on to the next.
                break;
            }
        }
    // Both are -1 when nothing stands out from the background, which the caller has to check
    // before using them.
    return { first, last };
}
} // namespace

TEST(FilterChipTest, AShortLabelStandsInTheMiddleOfItsChip)
{
    // Letters of different widths, narrow and wide, so a label that is merely aligned to one side
    // cannot pass for all of them.
    for (const char *letter : { "L", "M", "X", "D" }) {
        SCOPED_TRACE(letter);
        FilterChip chip(QString::fromLatin1(letter));
        chip.resize(chip.sizeHint().expandedTo(chip.minimumSizeHint()));
        ASSERT_GT(chip.width(), chip.sizeHint().width() - 1);
        const auto [first, last] = inkColumns(chip);
        ASSERT_GE(first, 0);
        // Both columns belong to the ink, hence the added 1: ink from column 10 through 19 covers
        // 10 to 20 and has its middle at 15.
        const double middle = (first + last + 1) / 2.0;
        EXPECT_NEAR(middle, chip.width() / 2.0, 2.0);
    }
}
