#include "features/auth/presentation/LinkSpaceDialog.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/NoticeBanner.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/FieldBox.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

LinkSpaceDialog::LinkSpaceDialog(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_container(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("linkSpaceDialog"));
    const bool personal = m_account.isPersonal();
    auto *content = new QWidget;
    content->setFixedWidth(340);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_identifier = new FieldBox(
        { personal ? QStringLiteral("Usuario o correo") : QStringLiteral("Correo"), true }, content);
    m_identifier->setObjectName(QStringLiteral("identifier"));
    column->addWidget(m_identifier);
    column->addSpacing(10);
    m_password = new FieldBox({ QStringLiteral("Contraseña"), true, QString(), true }, content);
    m_password->setObjectName(QStringLiteral("password"));
    column->addWidget(m_password);
    m_errorBox = new QWidget(content);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(0, 12, 0, 0);
    m_banner = new NoticeBanner(QString(), m_errorBox);
    m_banner->setObjectName(QStringLiteral("notice"));
    errorColumn->addWidget(m_banner);
    column->addWidget(m_errorBox);
    column->addStretch();

    auto *title = new QLabel(personal ? QStringLiteral("Enlazar mi empresa") : QStringLiteral("Enlazar mi cuenta personal"));
    title->setTextFormat(Qt::PlainText);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kivoButton", QStringLiteral("text"));
    m_link = new QPushButton(QStringLiteral("Enlazar"));
    m_link->setObjectName(QStringLiteral("linkButton"));
    m_link->setProperty("kivoButton", QStringLiteral("filled"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit finished(QVariant()); });
    connect(m_link, &QPushButton::clicked, this, &LinkSpaceDialog::link);

    auto *frame = new FormDialog(title, content, { m_cancel, m_link }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    refresh();
}

void LinkSpaceDialog::refresh()
{
    m_cancel->setEnabled(!m_busy);
    m_link->setEnabled(!m_busy);
    m_banner->setMessage(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

void LinkSpaceDialog::link()
{
    if (m_busy)
        return;
    m_busy = true;
    m_error.reset();
    refresh();
    auto controller = m_container.notifier(authControllerProvider);
    const QString identifier = m_identifier->text().trimmed();
    const QString password = m_password->text();
    QPointer<LinkSpaceDialog> self(this);
    auto fail = [self](const QString &message) {
        if (!self)
            return;
        self->m_busy = false;
        self->m_error = message;
        self->refresh();
    };
    launch(
        [self, controller, identifier, password, fail]() -> QCoro::Task<> {
            try {
                co_await controller->linkSpace(identifier, password);
                if (self)
                    emit self->finished(QVariant());
            } catch (const ApiFailure &failure) {
                fail(failure.message());
            }
        },
        [fail](std::exception_ptr) { fail(AuthController::unexpectedFailureText); });
}

} // namespace kivo
