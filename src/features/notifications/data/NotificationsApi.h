#pragma once

#include "core/state/ProviderContainer.h"
#include "features/notifications/data/ServerNotice.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/notifications". Every operation reads the stored token first; without one it
// fails with "not_authenticated" and sends nothing; it never ends the session itself.
class NotificationsApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<ServerNotice>> pending() const;
    QCoro::Task<> markRead(QString noticeId) const;
    // Always ten minutes.
    QCoro::Task<> snooze(QString noticeId) const;

private:
};

extern const Provider<std::shared_ptr<NotificationsApi>> notificationsApiProvider;

} // namespace kivo
