/*
 * Awaits the download and then the save, so an exception from the first leaves the coroutine
 * before any dialog; the local spool pointer keeps the file alive during the copy.
 */
#include "features/documents/application/SaveDocument.h"

#include "core/platform/FileAccess.h"
#include "core/platform/SpoolFile.h"
#include "features/documents/data/DocumentsApi.h"

namespace kivo {

QCoro::Task<std::optional<QString>> saveDocument(
    std::shared_ptr<const DocumentsApi> api, std::shared_ptr<FileAccess> files, DocumentItem document)
{
    const std::shared_ptr<const SpoolFile> spool = co_await api->download(document.id);
    co_return co_await files->save(document.filename, spool);
}

} // namespace kivo
