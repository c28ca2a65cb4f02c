#pragma once

#include "features/auth/domain/Account.h"

#include <QWidget>

namespace kivo {

// The signed-in main screen. A stand-in until the shell arrives: the account and a way to sign out.
class HomeScreen : public QWidget
{
public:
    HomeScreen(Account account, QWidget *parent = nullptr);
    const Account &account() const { return m_account; }

private:
    Account m_account;
};

} // namespace kivo
