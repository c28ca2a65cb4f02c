#pragma once

#include "features/documents/domain/DocumentItem.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kivo {

class DocumentsApi;
class FileAccess;

// Downloads the document into a spool and, once every byte has arrived, asks where to save it
// (proposing its safe bare name) and copies it there. Yields the saved path, or nothing when the user
// cancelled. A failed download opens no dialog; the spool is removed on every path.
QCoro::Task<std::optional<QString>> saveDocument(
    std::shared_ptr<const DocumentsApi> api, std::shared_ptr<FileAccess> files, DocumentItem document);

} // namespace kivo
