#include "features/assistant/presentation/AssistantHost.h"

#include "core/async/Launch.h"
#include "core/platform/NativeWindow.h"
#include "core/window/RunnerChannel.h"
#include "features/auth/application/AuthController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

AssistantHost::AssistantHost(Account account, QWidget *parent)
    : QWidget(parent), m_account(std::move(account))
{
    setObjectName(QStringLiteral("AssistantHost"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *label = new QLabel(QStringLiteral("Hola, %1. Soy KIVO.").arg(m_account.displayName), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    auto *signOut = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    column->addWidget(signOut, 0, Qt::AlignCenter);
    column->addStretch();

    ProviderContainer *c = ProviderContainer::of(parent);
    if (!c)
        return;
    auto controller = c->notifier(authControllerProvider);
    connect(signOut, &QPushButton::clicked, this,
        [controller] { launch([controller] { return controller->signOut(); }); });
    auto windows = c->read(nativeWindowServiceProvider);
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
