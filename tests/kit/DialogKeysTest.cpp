/*
 * Sends real key events to dialogs and counts the clicks that come out of their buttons. Each case
 * builds a fresh window whose opener button sits behind the dialog, launches a coroutine that
 * shows the dialog, and drains the events before it touches the focus. It then focuses one widget
 * and presses a key, because a key goes to whatever holds the focus at that moment. Counters on
 * the actions and on the opener tell one click from two, and show a key that escaped the dialog.
 */
#include "core/async/Launch.h"
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/KivoCheckBox.h"
#include "core/widgets/PrimaryButton.h"

#include "Await.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace kivo;

namespace {

// Sends one press of key to the focused widget, as the window system does (ignored keys go up to
// the parents).
void press(Qt::Key key, bool autoRepeat = false)
{
    // Looked up afresh on each call: a second press goes to whatever holds the focus by then. The
    // ASSERT leaves only this helper, so the calling test goes on after a failure here.
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &up);
}

struct Window
{
    Window()
    {
        opener = new PrimaryButton(QStringLiteral("Abrir"), &window);
        opener->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(opener, &QAbstractButton::clicked, [this] { ++opened; });
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        opener->setFocus();
    }
    // Members are destroyed from last to first, so the window and its children go before the
    // scheduler that scoped refers to. Keep clock above scoped and both above window.
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    ScopedMotionSettings motion { true };
    QWidget window;
    PrimaryButton *opener = nullptr;
    int opened = 0;
};

// A form of a field and a check box, with "Cancelar" and a filled or a primary "Guardar".
struct KeysForm : Window
{
    explicit KeysForm(bool primary)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        field = new QLineEdit(content);
        column->addWidget(field);
        check = new KivoCheckBox(QStringLiteral("Todo el día"), content);
        column->addWidget(check);
        cancel = new QPushButton(QStringLiteral("Cancelar"));
        cancel->setProperty("kivoButton", QStringLiteral("text"));
        if (primary) {
            save = new PrimaryButton(QStringLiteral("Guardar"));
        } else {
            auto *filled = new QPushButton(QStringLiteral("Guardar"));
            filled->setProperty("kivoButton", QStringLiteral("filled"));
            save = filled;
        }
        save->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancels; });
        QObject::connect(save, &QAbstractButton::clicked, [this] { ++saves; });
        dialog = new FormDialog(QStringLiteral("Nueva nota"), content, { cancel, save });
        launch([this]() -> QCoro::Task<> { (void)co_await DialogHost::of(&window)->show(dialog); });
        // Runs what showing the dialog queued, so a test that sets the focus next does so on a
        // dialog already up.
        test::drainEvents();
    }
    FormDialog *dialog = nullptr;
    QLineEdit *field = nullptr;
    KivoCheckBox *check = nullptr;
    QPushButton *cancel = nullptr;
    QAbstractButton *save = nullptr;
    int saves = 0;
    int cancels = 0;
};

TEST(DialogKeysTest, ReturnAndEnterPressTheFocusedActionOnceAndTheDefaultFromACheckBox)
{
    enum class Focus { save, cancel, check, field };
    struct Case
    {
        const char *name;
        bool primary;
        Focus focus;
        Qt::Key key;
        bool held; // a second, repeated press follows
        int saves;
        int cancels;
    };
    const Case cases[] = {
        { "filled Guardar, Return", false, Focus::save, Qt::Key_Return, false, 1, 0 },
        { "filled Guardar, Enter", false, Focus::save, Qt::Key_Enter, false, 1, 0 },
        { "filled Guardar, held Return", false, Focus::save, Qt::Key_Return, true, 1, 0 },
        { "primary Guardar, Return", true, Focus::save, Qt::Key_Return, false, 1, 0 },
        { "primary Guardar, held Enter", true, Focus::save, Qt::Key_Enter, true, 1, 0 },
        { "Cancelar, Return", false, Focus::cancel, Qt::Key_Return, false, 0, 1 },
        { "check box, Return", false, Focus::check, Qt::Key_Return, false, 1, 0 },
        { "check box, held Return", true, Focus::check, Qt::Key_Return, true, 1, 0 },
        // The field's Enter is the form's own business (it wires it to a save or the next field).
        { "field, Return", false, Focus::field, Qt::Key_Return, false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeysForm f(c.primary);
        // The three widget classes have no common pointer type that the conditional could pick,
        // hence the casts to QWidget.
        QWidget *target = c.focus == Focus::save ? f.save
            : c.focus == Focus::cancel           ? static_cast<QWidget *>(f.cancel)
            : c.focus == Focus::check            ? static_cast<QWidget *>(f.check)
                                                 : f.field;
        target->setFocus(Qt::TabFocusReason);
        // Without this check the field's row, which expects 0 and 0, would also pass if the key
        // had gone somewhere else.
        ASSERT_EQ(QApplication::focusWidget(), target);
        press(c.key);
        if (c.held)
            press(c.key, true);
        EXPECT_EQ(f.saves, c.saves);
        EXPECT_EQ(f.cancels, c.cancels);
        // Return on the check box counts as a save and must not also toggle it.
        EXPECT_FALSE(f.check->isChecked());
        EXPECT_EQ(f.opened, 0);
    }
}

TEST(DialogKeysTest, APrimaryButtonPressesOnReturnOnlyWhileIdle)
{
    KeysForm f(true);
    // Valid only because KeysForm(true) makes save a PrimaryButton; with false it is a plain
    // QPushButton.
    auto *save = static_cast<PrimaryButton *>(f.save);
    save->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_EQ(f.saves, 1);
    save->setBusy(true);
    // Focused again so that the second press is aimed at the button whatever the busy state did to
    // the focus. The count then has to stay at 1.
    save->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(f.saves, 1);
}

TEST(DialogKeysTest, ReturnOnAConfirmDialogsFocusedButtonAnswersOnceAndHeldKeysDoNotReachTheOpener)
{
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm ? "Aceptar" : "Cancelar");
        Window w;
        // Empty means no answer yet, which a plain bool could not tell from a refusal.
        std::optional<bool> answer;
        launch([&]() -> QCoro::Task<> {
            answer = co_await ConfirmDialog::ask(&w.window, { QStringLiteral("¿Eliminar?"), QStringLiteral("No se puede deshacer.") });
        });
        test::drainEvents();
        auto *dialog = qobject_cast<ConfirmDialog *>(DialogHost::of(&w.window)->topDialog());
        ASSERT_NE(dialog, nullptr);
        QPushButton *button = confirm ? dialog->confirmButton() : dialog->cancelButton();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        press(Qt::Key_Return);
        // The repeat goes to the widget focused after the answer. The opener had the focus before
        // the dialog, so a click there would raise opened to 1.
        press(Qt::Key_Return, true);
        // Lets the coroutine resume and store the answer before it is read.
        test::drainEvents();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, confirm);
        EXPECT_EQ(w.opened, 0);
    }
}

} // namespace
