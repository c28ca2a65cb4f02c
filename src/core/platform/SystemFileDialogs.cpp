#include "core/platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFileDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace kivo {

namespace {

// Waits for the dialog's answer; when the dialog is destroyed first (its window went), resumes with
// nothing, so the pick always ends.
class DialogAnswer
{
public:
    // gone is shared with the caller, so it reads true however the awaiter was moved.
    DialogAnswer(QFileDialog *dialog, std::shared_ptr<bool> gone) : m_dialog(dialog), m_gone(std::move(gone)) { }
    // Moved only before it is awaited, while nothing is connected yet.
    DialogAnswer(DialogAnswer &&) = default;
    DialogAnswer &operator=(DialogAnswer &&) = delete;
    ~DialogAnswer() { disconnect(); }

    bool await_ready() const noexcept { return m_dialog.isNull(); }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_finished = QObject::connect(m_dialog.data(), &QDialog::finished, m_dialog.data(), [this, awaiting](int result) {
            m_result = result;
            disconnect();
            awaiting.resume();
        });
        m_goneConnection = QObject::connect(m_dialog.data(), &QObject::destroyed, [this, awaiting] {
            // Already half destroyed: nothing of it may be touched any more.
            *m_gone = true;
            disconnect();
            awaiting.resume();
        });
    }
    // The dialog's result, or nothing when the dialog went without one.
    std::optional<int> await_resume()
    {
        disconnect();
        return m_result;
    }

private:
    void disconnect()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_goneConnection);
    }

    QPointer<QFileDialog> m_dialog;
    std::optional<int> m_result;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_goneConnection;
    std::shared_ptr<bool> m_gone;
};

// The folder a dialog starts in: the one last chosen in this run, else the user's own folder of
// that kind (never the folder the program happened to be started from).
QString startFolder(const std::shared_ptr<QString> &last, QStandardPaths::StandardLocation kind)
{
    if (!last->isEmpty() && QFileInfo(*last).isDir())
        return *last;
    const QString own = QStandardPaths::writableLocation(kind);
    return QFileInfo(own).isDir() ? own : QDir::homePath();
}

QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog, std::shared_ptr<QString> lastFolder)
{
    dialog->open();
    const auto gone = std::make_shared<bool>(false);
    const std::optional<int> result = co_await DialogAnswer(dialog.data(), gone);
    std::optional<QString> path;
    if (!*gone && dialog) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty()) {
            path = chosen.first();
            *lastFolder = QFileInfo(*path).absolutePath();
        }
        // It may still be inside its own signal.
        dialog->deleteLater();
    }
    co_return path;
}

class SystemFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<QString>> openFile(QString nameFilter) override
    {
        QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(nameFilter);
        dialog->setDirectory(startFolder(m_lastFolder, QStandardPaths::DocumentsLocation));
        return run(dialog, m_lastFolder);
    }

    QCoro::Task<std::optional<QString>> saveFile(QString proposedName) override
    {
        QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDirectory(startFolder(m_lastFolder, QStandardPaths::DownloadLocation));
        dialog->selectFile(proposedName);
        return run(dialog, m_lastFolder);
    }

private:
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};

} // namespace

std::shared_ptr<FileDialogs> systemFileDialogs()
{
    return std::make_shared<SystemFileDialogs>();
}

} // namespace kivo
