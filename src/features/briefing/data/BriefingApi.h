#pragma once

#include "core/state/ProviderContainer.h"
#include "features/briefing/domain/Briefing.h"
#include "features/briefing/domain/BriefingPreferences.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The client of "/briefing". Answers are read strictly (ReadError on any fault); the session
// validation makes its own request and does not use this client.
class BriefingApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    // The day's briefing for the local offset of the moment it is asked.
    QCoro::Task<Briefing> load() const;
    QCoro::Task<BriefingPreferences> preferences() const;
    QCoro::Task<> savePreferences(BriefingPreferences preferences) const;
};

extern const Provider<std::shared_ptr<BriefingApi>> briefingApiProvider;
// The day's briefing; a reload keeps the last one (or its failure) until the new answer arrives.
extern const QueryProvider<Briefing> briefingProvider;

} // namespace kivo
