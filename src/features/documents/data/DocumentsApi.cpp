/*
 * Talks to the documents endpoints. Each request method first awaits authorize() for a client and
 * a token and sends its request with both. A download also passes through spoolDownload, which
 * owns the file while a closure streams the body into it. The providers at the end supply the
 * shared client object and the list that screens watch.
 */
#include "features/documents/data/DocumentsApi.h"

#include "core/json/ReadError.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "core/platform/PlatformFailure.h"
#include "core/platform/SpoolFile.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QIODevice>

namespace kivo {

namespace {

const QString base = QStringLiteral("/documents");

QString documentPath(const QString &id)
{
    return base + QLatin1Char('/') + pathSegment(id);
}

// The body of the download as it arrives, into sink: never held whole in memory.
QCoro::Task<> fetchInto(std::shared_ptr<const ApiClient> client, QString path, QString token, QIODevice *sink)
{
    co_await client->downloadTo(std::move(path), std::move(token), sink);
}

} // namespace

// finish() is reached only when fetch completes. If fetch throws, the exception releases the local
// pointer, the spool's owner here. Taking fetch by value keeps its captures alive in this
// coroutine across the await.
QCoro::Task<std::shared_ptr<SpoolFile>> spoolDownload(std::function<QCoro::Task<>(QIODevice *sink)> fetch)
{
    std::shared_ptr<SpoolFile> spool = SpoolFile::create();
    co_await fetch(spool->device());
    spool->finish();
    co_return spool;
}

QCoro::Task<std::vector<DocumentItem>> DocumentsApi::list() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base, a.token);
    co_return DocumentItem::listFromJson(answerOrNull(answer));
}

QCoro::Task<std::optional<DocumentItem>> DocumentsApi::upload(QString name, QByteArray bytes) const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->upload(base + QStringLiteral("/upload"), std::move(bytes), std::move(name), a.token);
    // The request is awaited before the try, so network and service failures still reach the
    // caller; just an unreadable answer becomes nullopt.
    try {
        co_return DocumentItem::fromJson(answerOrNull(answer));
    } catch (const ReadError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::shared_ptr<SpoolFile>> DocumentsApi::download(QString id) const
{
    const QString path = documentPath(id) + QStringLiteral("/download");
    const Authorized a = co_await authorize();
    // Named, not a temporary of the co_await expression: those are not reliably destroyed once.
    std::function<QCoro::Task<>(QIODevice *)> fetch = [client = a.client, path, token = a.token](QIODevice *sink) {
        // A plain call, not a coroutine lambda: the captures are copied into fetchInto's own
        // parameters, so its suspended body does not depend on this closure.
        return fetchInto(client, path, token, sink);
    };
    co_return co_await spoolDownload(std::move(fetch));
}

QCoro::Task<> DocumentsApi::del(QString id) const
{
    const QString path = documentPath(id);
    const Authorized a = co_await authorize();
    co_await a.client->del(path, a.token);
}

const Provider<std::shared_ptr<DocumentsApi>> documentsApiProvider(Keep::Kept, "documentsApiProvider", [](Ref &ref) {
    return std::make_shared<DocumentsApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
});

const QueryProvider<std::vector<DocumentItem>> documentsProvider(
    Keep::AutoRelease, "documentsProvider", [](Ref ref) -> QCoro::Task<std::vector<DocumentItem>> {
        const auto api = ref.read(documentsApiProvider);
        // The local shared pointer keeps the client object alive until the suspended list() is
        // done.
        co_return co_await api->list();
    });

} // namespace kivo
