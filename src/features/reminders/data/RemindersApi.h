#pragma once

#include "core/state/ProviderContainer.h"
#include "features/reminders/domain/Reminder.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kivo {

// The client of "/reminders". Every operation reads the stored token first; without one it fails
// with "not_authenticated" and sends nothing. Answers are read strictly (ReadError on any fault).
class RemindersApi final : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<Reminder>> list() const;
    // "repeat" is "none", "daily" or "weekly"; the moment is sent in UTC.
    QCoro::Task<> create(QString text, QDateTime remindAt, QString repeat) const;
    QCoro::Task<> complete(QString reminderId) const;
    QCoro::Task<> cancel(QString reminderId) const;

private:
};

extern const Provider<std::shared_ptr<RemindersApi>> remindersApiProvider;
extern const QueryProvider<std::vector<Reminder>> remindersProvider;

} // namespace kivo
