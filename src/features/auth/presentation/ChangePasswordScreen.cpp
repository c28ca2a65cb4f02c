/*
 * Builds a centred, scrollable form with three password fields, a save and a sign-out button, and
 * a notice for a failed attempt. Saving validates the fields and hands the current and the new
 * password to the auth controller through BusySubmit. refresh is the callback given to BusySubmit
 * and derives the button text and the notice from its busy and failure state. Signing out does not
 * go through BusySubmit but launches a coroutine of its own.
 */
#include "features/auth/presentation/ChangePasswordScreen.h"

#include "core/async/Launch.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/DialogContent.h"
#include "features/auth/presentation/SignInRules.h"
#include "features/companion/presentation/KivoMascot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("changePasswordScreen"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Leaves the viewport unpainted so that the background drawn by paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget(scroll);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one below the form share the spare height, which centres the form; in a
    // window too low for it both shrink to nothing and the scroll area takes over.
    outer->addStretch();
    auto *form = new DialogContent(380, holder);
    // The width in the size hint is only a wish, so the same number is set as the limit; the form
    // can still get narrower in a small window.
    form->setMaximumWidth(380);
    outer->addWidget(form, 0, Qt::AlignHCenter);
    outer->addStretch();
    scroll->setWidget(holder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new KivoMascot(150, MascotExpression::attentive, 0, form), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *title = new QLabel(QStringLiteral("Crea tu contraseña"), form);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    title->setFont(textStyle(TextStyle::headlineSmall, 600));
    column->addWidget(title);
    column->addSpacing(4);
    auto *line = new QLabel(QStringLiteral("Solo tú la conocerás. Usa al menos 12 caracteres."), form);
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).mutedText.name()));
    column->addWidget(line);

    m_current = new KivoTextField(
        KivoTextField::Plain { QStringLiteral("Contraseña actual"), true, QString(), true, false }, form);
    m_current->setObjectName(QStringLiteral("current"));
    m_current->setValidator([](const QString &v) {
        return signInRules::notEmpty(v, QStringLiteral("Ingresa tu contraseña actual"));
    });
    m_new = new KivoTextField(
        KivoTextField::Plain { QStringLiteral("Contraseña nueva"), true, QString(), true, false }, form);
    m_new->setObjectName(QStringLiteral("new"));
    m_new->setValidator(&signInRules::password);
    m_repeat = new KivoTextField(
        KivoTextField::Plain { QStringLiteral("Repite la contraseña nueva"), true, QString(), true, false }, form);
    m_repeat->setObjectName(QStringLiteral("repeat"));
    // Reads the new password when the rule runs, not when it is set, so the comparison uses what
    // the field holds at that moment.
    m_repeat->setValidator([this](const QString &v) { return signInRules::sameAs(v, m_new->text()); });
    column->addSpacing(16);
    column->addWidget(m_current);
    column->addSpacing(10);
    column->addWidget(m_new);
    column->addSpacing(10);
    column->addWidget(m_repeat);
    // Return moves from the current password to the new one, then to the repetition, and only
    // there submits.
    connect(
        m_current->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_new->lineEdit()->setFocus(); });
    connect(m_new->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_repeat->lineEdit()->setFocus(); });
    connect(m_repeat->lineEdit(), &QLineEdit::returnPressed, this, &ChangePasswordScreen::submit);

    column->addSpacing(14);
    m_save = new QPushButton(form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("kivoButton", QStringLiteral("filled"));
    m_save->setMinimumHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, &ChangePasswordScreen::submit);
    column->addWidget(m_save);
    m_signOut = new QPushButton(QStringLiteral("Cerrar sesión"), form);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setProperty("kivoButton", QStringLiteral("text"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        auto controller = m_link.notifier(authControllerProvider);
        // A slot cannot await, so the sign-out runs in a coroutine started by launch. The closure
        // takes the controller and not the screen, so the coroutine does not touch these widgets.
        launch([controller]() -> QCoro::Task<> { co_await controller->signOut(); });
    });
    column->addWidget(m_signOut);
    // The buttons can be reached with Tab, but a click on one does not take the focus away from
    // the field being edited.
    for (QPushButton *b : { m_save, m_signOut })
        b->setFocusPolicy(Qt::TabFocus);
    m_banner = new NoticeBanner(QString(), form);
    m_banner->setObjectName(QStringLiteral("notice"));
    column->addWidget(m_banner);
    // refresh, isBusy and error all read m_submit, so it has to be assigned before the first
    // refresh below.
    m_submit = new BusySubmit(this, { m_save, m_signOut }, [this] { refresh(); });
    refresh();
}

// Sets everything that depends on the submission from m_submit alone and keeps no state of its
// own, so it can be called at any time after construction. Without a failure the message is
// emptied and the banner hidden.
void ChangePasswordScreen::refresh()
{
    m_save->setText(isBusy() ? QStringLiteral("Guardando…") : QStringLiteral("Guardar contraseña"));
    m_banner->setMessage(m_submit->failure().value_or(QString()));
    m_banner->setVisible(m_submit->failure().has_value());
}

void ChangePasswordScreen::submit()
{
    // Return in the last field gets here without passing through the save button, so a second
    // submission has to be stopped here as well.
    if (isBusy())
        return;
    // Each validate call stands before the && so that it runs even when an earlier field has
    // failed. With an empty current password ok is already false, yet the other two fields are
    // still checked and all messages appear at once.
    bool ok = m_current->validate();
    ok = m_new->validate() && ok;
    ok = m_repeat->validate() && ok;
    if (!ok)
        return;
    auto controller = m_link.notifier(authControllerProvider);
    // The texts are copied into the closure, so the request works with the values that were
    // validated even if the fields change while it runs.
    const QString current = m_current->text();
    const QString next = m_new->text();
    // Done, the session moves on to the next screen.
    m_submit->submit([controller, current, next] { return controller->changePassword(current, next); });
}

void ChangePasswordScreen::paintEvent(QPaintEvent *)
{
    // The colour is looked up at each paint, so a repaint after a theme change uses the new
    // background.
    QPainter(this).fillRect(rect(), AppPalette::of(this).background);
}

} // namespace kivo
