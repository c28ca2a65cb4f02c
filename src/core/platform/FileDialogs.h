#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kivo {

// The system's file dialogs, each asked for one file: the seam under FileAccess (tests script it).
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The path of one existing file chosen under a single name filter such as
    // "Imágenes (*.png *.jpg *.jpeg)", or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> openFile(QString nameFilter) = 0;
    // The path to write, chosen with proposedName filled in and no type filter (the dialog asks
    // before an existing file is replaced), or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString proposedName) = 0;
};

// QFileDialog opened with open() over the active window and awaited; a dialog that goes with its
// window counts as cancelled.
std::shared_ptr<FileDialogs> systemFileDialogs();

} // namespace kivo
