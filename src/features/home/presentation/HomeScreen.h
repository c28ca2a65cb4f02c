#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

namespace kivo {

// The signed-in main screen. A stand-in until the shell arrives: the account and a way to sign out.
class HomeScreen : public QWidget
{
public:
    HomeScreen(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    const Account &account() const { return m_account; }

private:
    ContainerLink m_link;
    Account m_account;
};

} // namespace kivo
