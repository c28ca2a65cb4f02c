#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/data/AssistantStatus.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kivo {

// What a save does with the per-person token limit: left alone unless changeLimit is set; then the
// limit, or none for no per-person limit.
struct AssistantLimitChange
{
    bool changeLimit = false;
    std::optional<qint64> perUserLimit;
};

// The client of "/assistant/status" and "/assistant/settings". Both read the stored token first;
// without one they fail with "not_authenticated" and send nothing. Request failures arrive as the
// client's ApiFailure, unchanged; the status is read strictly (ReadError on any fault).
class AssistantSettingsApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<AssistantStatus> status() const;
    // {"assistant_enabled", "reminders_enabled"} and, only when the limit changes,
    // "per_user_token_limit" (null for none).
    QCoro::Task<> save(bool assistantEnabled, bool remindersEnabled, AssistantLimitChange limit = {}) const;
};

// The one settings client, kept for the whole run.
extern const Provider<std::shared_ptr<AssistantSettingsApi>> assistantSettingsApiProvider;
// The assistant's status; released when nothing watches it, and loaded again after every save.
extern const QueryProvider<AssistantStatus> assistantStatusProvider;

} // namespace kivo
