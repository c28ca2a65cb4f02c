#pragma once

#include "core/state/ProviderContainer.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kivo {

class SpoolFile;

// A picked file: its whole content and its bare name (the last element of its path).
struct PickedFile
{
    QByteArray bytes;
    QString name;
};

// The application's one door to the system's file dialogs. A failure of a dialog, of reading the
// picked file or of writing the chosen one (PlatformFailure) reaches the caller as it came;
// cancelling is no failure and yields nothing.
class FileAccess
{
public:
    virtual ~FileAccess() = default;

    // One document: "Documentos (*.pdf *.docx *.xlsx *.csv *.txt *.md)".
    virtual QCoro::Task<std::optional<PickedFile>> pick() = 0;
    // One image: "Imágenes (*.png *.jpg *.jpeg)"; imagePickerOpen is raised until the file is read.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage() = 0;
    // Proposes the safe bare form of suggestedName and writes the bytes as the whole content of the
    // chosen file; yields the chosen path. The write replaces an existing file only once it is
    // complete, so a failure leaves the old one as it was.
    virtual QCoro::Task<std::optional<QString>> save(QString suggestedName, QByteArray bytes) = 0;
    // The same with the content of a finished spool: put in place as a second name of its file where
    // both are on one file system, else copied in chunks.
    virtual QCoro::Task<std::optional<QString>> save(QString suggestedName, std::shared_ptr<const SpoolFile> content) = 0;
};

// The system's file access, kept for the whole run; every user reads FileAccess through it.
extern const Provider<std::shared_ptr<FileAccess>> fileAccessProvider;

} // namespace kivo
