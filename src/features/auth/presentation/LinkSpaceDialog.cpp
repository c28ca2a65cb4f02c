/*
 * Asks for the other account's identifier and password and has the auth controller link the two
 * accounts. The widgets are built first by a static function, because the base class needs the
 * title, content and buttons before any member of the dialog exists. After that BusySubmit holds
 * the request's state: link() starts it, refresh() shows its failure, and success closes the
 * dialog just as cancelling does, with no result handed back.
 */
#include "features/auth/presentation/LinkSpaceDialog.h"

#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/DialogContent.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

struct LinkSpaceDialog::Parts
{
    QLabel *title;
    QWidget *content;
    KivoTextField *identifier;
    KivoTextField *password;
    QWidget *errorBox;
    NoticeBanner *banner;
    QPushButton *cancel;
    QPushButton *link;
};

LinkSpaceDialog::Parts LinkSpaceDialog::build(bool personal)
{
    Parts p {};
    p.title = new QLabel(
        personal ? QStringLiteral("Enlazar mi empresa") : QStringLiteral("Enlazar mi cuenta personal"));
    p.title->setTextFormat(Qt::PlainText);
    p.title->setObjectName(QStringLiteral("kivoDialogTitle"));
    p.content = new DialogContent(340);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The company account may be named by its user name.
    p.identifier = new KivoTextField(
        KivoTextField::Plain {
            personal ? QStringLiteral("Usuario o correo") : QStringLiteral("Correo"), true },
        p.content);
    p.identifier->setObjectName(QStringLiteral("identifier"));
    column->addWidget(p.identifier);
    column->addSpacing(10);
    p.password = new KivoTextField(
        KivoTextField::Plain { QStringLiteral("Contraseña"), true, QString(), true }, p.content);
    p.password->setObjectName(QStringLiteral("password"));
    column->addWidget(p.password);
    // The 12 pixels above the banner belong to this box, so hiding the box takes the gap away
    // together with the message.
    p.errorBox = new QWidget(p.content);
    auto *errorColumn = new QVBoxLayout(p.errorBox);
    errorColumn->setContentsMargins(0, 12, 0, 0);
    p.banner = new NoticeBanner(QString(), p.errorBox);
    p.banner->setObjectName(QStringLiteral("notice"));
    errorColumn->addWidget(p.banner);
    column->addWidget(p.errorBox);
    column->addStretch();
    // Both buttons are made without a parent, like the title and the content; the constructor
    // hands all four to FormDialog.
    p.cancel = new QPushButton(QStringLiteral("Cancelar"));
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.cancel->setProperty("kivoButton", QStringLiteral("text"));
    p.link = new QPushButton(QStringLiteral("Enlazar"));
    p.link->setObjectName(QStringLiteral("linkButton"));
    p.link->setProperty("kivoButton", QStringLiteral("filled"));
    return p;
}

LinkSpaceDialog::LinkSpaceDialog(ProviderContainer &container, Account account, QWidget *parent)
    : LinkSpaceDialog(container, account, build(account.isPersonal()), parent)
{ }

LinkSpaceDialog::LinkSpaceDialog(ProviderContainer &container, Account account, Parts p, QWidget *parent)
    : FormDialog(p.title, p.content, { p.cancel, p.link }, parent)
    , m_container(container)
    , m_account(std::move(account))
    , m_identifier(p.identifier)
    , m_password(p.password)
    , m_errorBox(p.errorBox)
    , m_banner(p.banner)
    , m_cancel(p.cancel)
    , m_link(p.link)
{
    setObjectName(QStringLiteral("linkSpaceDialog"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_link, &QPushButton::clicked, this, &LinkSpaceDialog::link);
    // Has to be set before the first refresh(), which reads the failure through m_submit without a
    // null check.
    m_submit = new BusySubmit(this, { m_cancel, m_link }, [this] { refresh(); });
    refresh();
}

void LinkSpaceDialog::refresh()
{
    // With no failure the banner gets an empty text and its box is hidden, so a message from an
    // earlier attempt does not stay on screen.
    m_banner->setMessage(m_submit->failure().value_or(QString()));
    m_errorBox->setVisible(m_submit->failure().has_value());
}

void LinkSpaceDialog::link()
{
    // The request works on copies taken here and does not read the fields again. Spaces around the
    // identifier are cut off, while the password goes out exactly as typed, since a space may be
    // part of it.
    auto controller = m_container.notifier(authControllerProvider);
    const QString identifier = m_identifier->text().trimmed();
    const QString password = m_password->text();
    m_submit->submit(
        [controller, identifier, password] { return controller->linkSpace(identifier, password); },
        [this] { DialogHost::done(this); });
}

} // namespace kivo
