#pragma once

#include "core/network/ApiClient.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/auth/domain/LoginResult.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The requests of the "/auth" area and the one "/briefing" request that prepares the user's day.
// The caller passes the token where one is sent. Failures are the ApiClient's ApiFailures; a
// malformed answer throws ReadError.
class AuthApi
{
public:
    explicit AuthApi(std::shared_ptr<const ApiClient> client);

    QCoro::Task<LoginResult> login(
        QString clientKind, QString deviceName, QString identifier, QString password) const;
    QCoro::Task<Account> me(QString token) const;
    // Readies the user's day; only an unreachable service and a refused token fail it.
    QCoro::Task<> prepare(QString token, Account account) const;
    QCoro::Task<LoginResult> switchSpace(QString token) const;
    QCoro::Task<> logout(QString token) const;
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword, QString token) const;
    QCoro::Task<> deletePersonalAccount(QString password, QString token) const;
    QCoro::Task<> forgotPassword(QString email) const;
    QCoro::Task<> resetPassword(QString code, QString email, QString newPassword) const;
    // `register` is a keyword in C++.
    QCoro::Task<> registerAccount(QString displayName, QString email, QString password) const;
    QCoro::Task<> verifyEmail(QString code, QString email) const;
    QCoro::Task<> resendCode(QString email) const;
    QCoro::Task<> linkSpace(QString identifier, QString password, QString token) const;

private:
    static LoginResult readLogin(const ApiClient::Result &answer);
    std::shared_ptr<const ApiClient> m_client;
};

// Kept for the whole run; watches apiClientProvider.
extern const Provider<std::shared_ptr<AuthApi>> authApiProvider;

} // namespace kivo
