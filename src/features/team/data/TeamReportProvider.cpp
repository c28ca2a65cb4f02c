#include "features/team/data/TeamReportProvider.h"

#include "core/network/ApiClientProvider.h"
#include "features/session/data/TokenStoreProvider.h"
#include "features/team/data/TeamApi.h"

namespace kivo {

const QueryProvider<TeamReport> teamReportProvider(
    Keep::AutoRelease, "teamReportProvider", [](Ref ref) -> QCoro::Task<TeamReport> {
        // The API object lives in this frame for the whole request.
        const TeamApi api(ref.read(apiClientProvider), ref.read(tokenStoreProvider));
        co_return co_await api.report();
    });

} // namespace kivo
