#pragma once

#include "core/state/ProviderContainer.h"
#include "features/documents/domain/DocumentItem.h"
#include "features/session/data/BearerApi.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace kivo {

class SpoolFile;

// The client of "/documents". Ids go into the path as one encoded segment; the list is read strictly
// (ReadError on any fault).
class DocumentsApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<std::vector<DocumentItem>> list() const;
    // The stored document, or nothing when the answer is not one: the file reached the service either
    // way, so the caller counts the upload as done.
    QCoro::Task<std::optional<DocumentItem>> upload(QString name, QByteArray bytes) const;
    // The document's bytes in a finished spool file; on any failure the spool is already removed.
    QCoro::Task<std::shared_ptr<SpoolFile>> download(QString id) const;
    QCoro::Task<> del(QString id) const;
};

// Streams a download into a new spool: fetch writes the body into the device it is given (which
// outlives it). A failure of fetch, or of writing the spool, removes the spool and goes on.
QCoro::Task<std::shared_ptr<SpoolFile>> spoolDownload(std::function<QCoro::Task<>(QIODevice *sink)> fetch);

extern const Provider<std::shared_ptr<DocumentsApi>> documentsApiProvider;
// The user's documents; a reload keeps the list shown (or its failure) until the new one arrives.
extern const QueryProvider<std::vector<DocumentItem>> documentsProvider;

} // namespace kivo
