#include "features/assistant/presentation/AssistantHost.h"

#include "core/async/Launch.h"
#include "core/platform/NativeWindow.h"
#include "core/widgets/PlainLabel.h"
#include "core/window/RunnerChannel.h"
#include "features/auth/application/AuthController.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

AssistantHost::AssistantHost(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("AssistantHost"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *label = new PlainLabel(PlainLabel::Lines::wrap, this);
    label->setObjectName(QStringLiteral("greeting"));
    label->setPieces(QStringLiteral("Hola, %1. Soy KIVO."), { m_account.displayName });
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto *signOut = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    signOut->setObjectName(QStringLiteral("signOut"));
    column->addWidget(signOut, 0, Qt::AlignCenter);
    column->addStretch();

    auto controller = m_link.notifier(authControllerProvider);
    connect(signOut, &QPushButton::clicked, this,
        [controller] { launch([controller] { return controller->signOut(); }); });
    auto windows = m_link.read(nativeWindowServiceProvider);
    QPointer<AssistantHost> self(this);
    m_runnerHandler = RunnerChannel::listen([self, windows] {
        if (!self)
            return;
        if (NativeWindow *w = windows->currentWindow()) {
            w->show();
            w->focus();
        }
    });
}

AssistantHost::~AssistantHost()
{
    RunnerChannel::stop(m_runnerHandler);
}

} // namespace kivo
