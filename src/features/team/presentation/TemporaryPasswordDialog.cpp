/*
 * Shows a freshly issued temporary password in a dialog, with the person to hand it to, a copy
 * button and a confirm button. The static show is the entry: it finds the window, creates the
 * dialog and awaits the window's host. Construction runs in two stages, since the widgets must
 * exist before the base class is initialised: build makes them, then the delegated constructor
 * passes them on and connects the buttons.
 */
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/team/presentation/FormPieces.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QLayout>
#include <QVBoxLayout>

namespace kivo {

// Carries the widgets from build to the second constructor, which gives content and both buttons
// to FormDialog and keeps pointers to the label and buttons.
struct TemporaryPasswordDialog::Parts
{
    QWidget *content;
    QLabel *password;
    QPushButton *copy;
    QPushButton *done;
};

// Runs before the dialog object exists, so it can't use the dialog as a parent or read its
// palette; colours are therefore set later, in the constructor body.
TemporaryPasswordDialog::Parts TemporaryPasswordDialog::build(const TemporaryAccess &access)
{
    Parts p {};
    p.content = new FormBody(400);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *hand = new PlainLabel(PlainLabel::Lines::wrap, p.content);
    hand->setObjectName(QStringLiteral("handOver"));
    // The order of the pieces matters: %1 is the display name and %2 the username.
    hand->setPieces(QStringLiteral("Entrégasela a %1. Usuario: %2"),
        { access.member.displayName, access.member.username });
    column->addWidget(hand);
    p.password = new QLabel(access.temporaryPassword, p.content);
    p.password->setObjectName(QStringLiteral("password"));
    // Without this, QLabel guesses the format, and a password that looks like markup, such as
    // "<b>x</b>", would show as a bold x.
    p.password->setTextFormat(Qt::PlainText);
    p.password->setAlignment(Qt::AlignCenter);
    p.password->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    p.password->setWordWrap(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(18);
    mono.setWeight(QFont::DemiBold);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.password->setFont(mono);
    p.password->setMinimumHeight(52);
    column->addWidget(p.password);
    auto *notice = new NoticeBanner(
        QStringLiteral("No se volverá a mostrar. Al entrar deberá crear su propia contraseña."), p.content);
    // As tall as its wrapped lines (the banner caps itself at one line's height otherwise).
    notice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(notice);
    p.copy = new QPushButton(QStringLiteral("Copiar"));
    p.copy->setObjectName(QStringLiteral("copyButton"));
    p.copy->setProperty("kivoButton", QStringLiteral("text"));
    p.done = new QPushButton(QStringLiteral("Ya la guardé"));
    p.done->setObjectName(QStringLiteral("doneButton"));
    p.done->setProperty("kivoButton", QStringLiteral("filled"));
    p.done->setMinimumSize(120, 44);
    return p;
}

TemporaryPasswordDialog::TemporaryPasswordDialog(TemporaryAccess access, QWidget *parent)
    : TemporaryPasswordDialog(access.temporaryPassword, build(access), parent)
{ }

// Keeps its own copy of the password, so copying doesn't depend on the label's text.
TemporaryPasswordDialog::TemporaryPasswordDialog(QString password, Parts p, QWidget *parent)
    : FormDialog(QStringLiteral("Contraseña temporal"), p.content, { p.copy, p.done }, parent)
    , m_secret(std::move(password))
    , m_password(p.password)
    , m_copy(p.copy)
    , m_done(p.done)
{
    setObjectName(QStringLiteral("temporaryPasswordDialog"));
    const AppPalette colors = AppPalette::of(this);
    m_password->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 12px; }")
                                  .arg(colors.surfaceAlt.name(), colors.text.name()));
    connect(m_copy, &QPushButton::clicked, this, &TemporaryPasswordDialog::copy);
    connect(m_done, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
}

// Can be clicked repeatedly: each click writes the password to the clipboard again, while m_copied
// and the "Copiada" caption stay set.
void TemporaryPasswordDialog::copy()
{
    QGuiApplication::clipboard()->setText(m_secret);
    m_copied = true;
    m_copy->setText(QStringLiteral("Copiada"));
}

QCoro::Task<> TemporaryPasswordDialog::show(QWidget *over, TemporaryAccess access)
{
    // The window's host: the dialog stays up even when the screen that asked goes meanwhile.
    QPointer<QWidget> window = over ? over->window() : nullptr;
    // With a null widget there is no window to host the dialog, so the task ends without showing
    // the password.
    if (!window)
        co_return;
    co_await DialogHost::of(window)->show(new TemporaryPasswordDialog(std::move(access)), DialogOptions { false });
}

} // namespace kivo
