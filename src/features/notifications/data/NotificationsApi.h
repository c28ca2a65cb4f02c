#pragma once

#include "core/state/ProviderContainer.h"
#include "features/notifications/data/ServerNotice.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

class ApiClient;
class TokenStore;

// The client of "/notifications". Every operation reads the stored token first; without one it
// fails with "not_authenticated" and sends nothing; it never ends the session itself.
class NotificationsApi
{
public:
    NotificationsApi(std::shared_ptr<const ApiClient> client, std::shared_ptr<TokenStore> tokens);

    QCoro::Task<std::vector<ServerNotice>> pending() const;
    QCoro::Task<> markRead(QString noticeId) const;
    // Always ten minutes.
    QCoro::Task<> snooze(QString noticeId) const;

private:
    QCoro::Task<QString> token() const;

    std::shared_ptr<const ApiClient> m_client;
    std::shared_ptr<TokenStore> m_tokens;
};

extern const Provider<std::shared_ptr<NotificationsApi>> notificationsApiProvider;

} // namespace kivo
