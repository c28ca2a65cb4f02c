#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/AuthState.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace kivo {

// Shows the signed-in view of the session's account, built afresh for another account, and the
// splash screen in any other state.
class SignedInView : public QWidget
{
public:
    using Build = std::function<QWidget *(ProviderContainer &, const Account &, QWidget *)>;
    SignedInView(ProviderContainer &container, Build build, QWidget *parent);

private:
    void show(const AuthState &state);

    ContainerLink m_link;
    Build m_build;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_child;
    QString m_key;
};

} // namespace kivo
