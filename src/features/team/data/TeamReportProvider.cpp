#include "features/team/data/TeamReportProvider.h"

#include "core/network/ApiClientProvider.h"
#include "features/auth/data/TokenStore.h"
#include "features/auth/data/TokenStoreProvider.h"

namespace kivo {

const QueryProvider<TeamReport> teamReportProvider(
    Keep::AutoRelease, "teamReportProvider", [](Ref ref) -> QCoro::Task<TeamReport> {
        const auto tokens = ref.read(tokenStoreProvider);
        const auto client = ref.read(apiClientProvider);
        const QString token = co_await requireToken(tokens);
        const auto result = co_await client->get(QStringLiteral("/reports/team"), token);
        co_return TeamReport::fromJson(answerOrNull(result));
    });

} // namespace kivo
