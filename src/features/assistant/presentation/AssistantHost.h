#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

namespace kivo {

// The root view of the floating assistant of a signed-in desktop account. A stand-in until the
// assistant arrives: it shows who is signed in, and while it exists a second launch of the client
// ("open" on the runner channel) brings the window up.
class AssistantHost : public QWidget
{
public:
    AssistantHost(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~AssistantHost() override;
    const Account &account() const { return m_account; }

private:
    ContainerLink m_link;
    Account m_account;
    quint64 m_runnerHandler = 0;
};

} // namespace kivo
