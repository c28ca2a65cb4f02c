#pragma once

#include "core/platform/FileAccess.h"
#include "core/platform/FileDialogs.h"

namespace kivo {

// FileAccess over the file dialogs. Files are read and written on a worker thread so that the
// window never waits on the disk; the dialogs and the image flag stay on the UI thread.
class SystemFileAccess final : public FileAccess
{
public:
    explicit SystemFileAccess(std::shared_ptr<FileDialogs> dialogs = systemFileDialogs());

    QCoro::Task<std::optional<PickedFile>> pick() override;
    QCoro::Task<std::optional<PickedFile>> pickImage() override;
    QCoro::Task<std::optional<QString>> save(QString suggestedName, QByteArray bytes) override;
    QCoro::Task<std::optional<QString>> save(QString suggestedName, std::shared_ptr<const SpoolFile> content) override;

    static const QString documentsFilter; // "Documentos (*.pdf *.docx *.xlsx *.csv *.txt *.md)"
    static const QString imagesFilter; // "Imágenes (*.png *.jpg *.jpeg)"
    static constexpr qint64 chunkSize = 1 << 20;

private:
    std::shared_ptr<FileDialogs> m_dialogs;
};

} // namespace kivo
