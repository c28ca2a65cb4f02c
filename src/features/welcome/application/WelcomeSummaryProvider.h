#pragma once

#include "core/state/ProviderContainer.h"
#include "features/welcome/domain/WelcomeSummary.h"

namespace kivo {

// The welcome's two facts: the task summary, then the upcoming meetings, one request after the
// other. Each step catches every failure and leaves its half absent, so the load itself never
// fails. Released when no host watches it; each new watch loads again; never retried by itself.
extern const QueryProvider<WelcomeSummary> welcomeSummaryProvider;

} // namespace kivo
