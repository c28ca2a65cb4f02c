#include "features/auth/presentation/ValidationScreen.h"

#include "core/async/Launch.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/PlaceholderPage.h"

#include <QPushButton>

namespace kivo {

namespace {
QString stageText(const AuthValidating &v)
{
    switch (v.stage) {
    case ValidationStage::verifying:
        return QStringLiteral("Verificando tus datos...");
    case ValidationStage::identifying:
        return QStringLiteral("Identificando tu cuenta...");
    case ValidationStage::permissions:
        return QStringLiteral("Comprobando tus permisos...");
    case ValidationStage::preparing:
        return QStringLiteral("Preparando KIVO BOT...");
    case ValidationStage::ready:
        return QStringLiteral("¡Todo listo, %1!").arg(v.account ? v.account->displayName : QString());
    }
    return QString();
}
} // namespace

ValidationScreen::ValidationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ValidationScreen"));
    QVBoxLayout *column = placeholderColumn(this, QStringLiteral("KIVO BOT"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("stage"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_retry = new QPushButton(QStringLiteral("Reintentar"), this);
    m_back = new QPushButton(QStringLiteral("Volver al inicio de sesión"), this);
    m_back->setFlat(true);
    column->addWidget(m_text);
    column->addWidget(m_retry);
    column->addWidget(m_back);
    column->addStretch();

    ProviderContainer *c = ProviderContainer::of(parent);
    if (!c)
        return;
    auto controller = c->notifier(authControllerProvider);
    connect(m_retry, &QPushButton::clicked, this,
        [controller] { launch([controller] { return controller->retryValidation(); }); });
    connect(m_back, &QPushButton::clicked, this, [controller] { controller->abandonValidation(); });
    const auto show = [this](const AuthState &state) {
        const auto *v = std::get_if<AuthValidating>(&state);
        m_text->setText(!v ? QString() : v->message ? *v->message : stageText(*v));
        m_retry->setVisible(v && v->message);
        m_back->setVisible(v && v->message);
    };
    m_watch = c->watch(authControllerProvider, show);
    show(c->read(authControllerProvider));
}

} // namespace kivo
