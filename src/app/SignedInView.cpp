/*
 * Watches the session and keeps one current child for it, remembering the account id the child was
 * built for to tell when it must be replaced.
 */
#include "app/SignedInView.h"

#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/SplashScreen.h"

#include <QStackedLayout>

namespace kivo {

SignedInView::SignedInView(ProviderContainer &container, Build build, QWidget *parent)
    : QWidget(parent), m_link(container), m_build(std::move(build))
{
    m_stack = new QStackedLayout(this);
    m_link.watch(authControllerProvider, [this](const AuthState &s) { show(s); });
    show(m_link.read(authControllerProvider));
}

void SignedInView::show(const AuthState &state)
{
    const Account *account = signedInAccount(state);
    const QString key = account ? account->id : QString();
    // A new state of the same account leaves the child alone; a child destroyed elsewhere clears
    // the QPointer and is rebuilt.
    if (m_child && key == m_key)
        return;
    m_key = key;
    if (m_child)
        m_child->deleteLater();
    m_child
        = account ? m_build(m_link.container(), *account, this) : new SplashScreen(m_link.container(), this);
    m_stack->addWidget(m_child);
    m_stack->setCurrentWidget(m_child);
}

} // namespace kivo
