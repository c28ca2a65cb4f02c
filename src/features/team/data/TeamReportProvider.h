#pragma once

#include "core/state/ProviderContainer.h"
#include "features/team/domain/TeamReport.h"

namespace kivo {

// The team report, read from "/reports/team" with the stored token; without one it fails with
// "not_authenticated" and sends nothing (the session is not ended here).
extern const QueryProvider<TeamReport> teamReportProvider;

} // namespace kivo
