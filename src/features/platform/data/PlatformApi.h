#pragma once

#include "core/state/ProviderContainer.h"
#include "features/platform/data/PlatformOverview.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kivo {

// The client of "/platform/ai" and "/platform/plans". Who may read or change these is the service's
// decision; the overview is read strictly except for its lenient numbers.
class PlatformApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<PlatformOverview> overview() const;
    // Always both keys: a change of plan restates the AI status, a change of status the plan.
    QCoro::Task<> setPlan(QString companyId, QString planCode, bool suspended) const;
    // body: the object the plan editor built, sent as it is.
    QCoro::Task<> editPlan(QString planCode, Json body) const;
};

extern const Provider<std::shared_ptr<PlatformApi>> platformApiProvider;
// A reload keeps the last overview (or its failure) until the new answer arrives.
extern const QueryProvider<PlatformOverview> platformOverviewProvider;

} // namespace kivo
