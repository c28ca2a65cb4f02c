#include "core/platform/SystemFileAccess.h"

#include "core/platform/ImagePickerFlag.h"
#include "core/platform/PlatformFailure.h"
#include "core/platform/SafeFileName.h"
#include "core/platform/SpoolFile.h"
#include "core/platform/UserFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QRandomGenerator>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

namespace kivo {

namespace {

// What the worker hands back: the result or its failure (carried beside the result rather than
// through the future, which is then always a plain value).
template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// Runs work on the thread pool and resumes the caller on its own thread with the result or the
// failure. work must use only what it captured by value.
template<typename T>
QCoro::Task<T> offThread(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<Outcome<T>>>();
    QFuture<Outcome<T>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        Outcome<T> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    Outcome<T> outcome = co_await future;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

// A pick keeps no size cap of its own (the service judges the size); a pipe or a device picked
// would hold the worker for ever, so only a regular file is read.
QByteArray readWhole(const QString &path)
{
    std::optional<QByteArray> bytes = UserFile::read(path, std::numeric_limits<qint64>::max() / 2);
    if (!bytes)
        throw PlatformFailure(QStringLiteral("the picked file is no regular file or could not be read"));
    return std::move(*bytes);
}

// Writes next() chunk after chunk (an empty chunk ends) into a new file beside target, which
// replaces target only once everything is written and on the disk.
bool writeThrough(const QString &target, const std::function<QByteArray()> &next)
{
    if (!UserFile::replace(target, next))
        throw PlatformFailure(QStringLiteral("the chosen file could not be written"));
    return true;
}

void writeBytes(const QString &target, const QByteArray &bytes)
{
    qint64 at = 0;
    writeThrough(target, [&] {
        const QByteArray chunk = bytes.mid(at, SystemFileAccess::chunkSize);
        at += chunk.size();
        return chunk;
    });
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Puts a finished spool in place without copying it when both are on one file system: a second
// name for the spool's file beside the target, renamed over it, so that the old file stays whole
// until the new one replaces it at once. False when that cannot be done (another file system, a
// target that is no plain file); the caller then copies.
bool linkInto(const QString &target, const QString &source)
{
    const QFileInfo existing(target);
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return false;
    // As QSaveFile would leave it: the old file's permissions, or a new file's usual ones.
    const QFileDevice::Permissions permissions = existing.exists() ? existing.permissions()
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    std::error_code error;
    QString beside;
    for (int attempt = 0; attempt < 8 && beside.isEmpty(); ++attempt) {
        const QString candidate = target + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        std::filesystem::create_hard_link(fsPath(source), fsPath(candidate), error);
        if (!error)
            beside = candidate;
        else if (error != std::errc::file_exists)
            return false;
    }
    if (beside.isEmpty())
        return false;
    QFile::setPermissions(beside, permissions);
    std::filesystem::rename(fsPath(beside), fsPath(target), error);
    if (error) {
        QFile::remove(beside);
        return false;
    }
    return true;
}

void copyFile(const QString &target, const QString &source)
{
    if (linkInto(target, source))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw PlatformFailure(QStringLiteral("the download could not be opened: ") + in.errorString());
    writeThrough(target, [&] {
        QByteArray chunk = in.read(SystemFileAccess::chunkSize);
        if (in.error() != QFileDevice::NoError)
            throw PlatformFailure(QStringLiteral("the download could not be read: ") + in.errorString());
        return chunk;
    });
}

QCoro::Task<std::optional<PickedFile>> pickWith(std::shared_ptr<FileDialogs> dialogs, QString filter)
{
    const std::optional<QString> path = co_await dialogs->openFile(filter);
    if (!path)
        co_return std::nullopt;
    PickedFile picked;
    picked.name = QFileInfo(*path).fileName();
    // Named, not a temporary of the co_await expression: those are not reliably destroyed once.
    std::function<QByteArray()> read = [from = *path] { return readWhole(from); };
    picked.bytes = co_await offThread(std::move(read));
    co_return picked;
}

} // namespace

const QString SystemFileAccess::documentsFilter = QStringLiteral("Documentos (*.pdf *.docx *.xlsx *.csv *.txt *.md)");
const QString SystemFileAccess::imagesFilter = QStringLiteral("Imágenes (*.png *.jpg *.jpeg)");

SystemFileAccess::SystemFileAccess(std::shared_ptr<FileDialogs> dialogs) : m_dialogs(std::move(dialogs)) { }

// Each operation copies what it needs before its first suspension; nothing of this is used after it.

QCoro::Task<std::optional<PickedFile>> SystemFileAccess::pick()
{
    co_return co_await pickWith(m_dialogs, documentsFilter);
}

QCoro::Task<std::optional<PickedFile>> SystemFileAccess::pickImage()
{
    const ImagePickerFlag flag;
    co_return co_await pickWith(m_dialogs, imagesFilter);
}

QCoro::Task<std::optional<QString>> SystemFileAccess::save(QString suggestedName, QByteArray bytes)
{
    const std::shared_ptr<FileDialogs> dialogs = m_dialogs;
    const std::optional<QString> path = co_await dialogs->saveFile(safeFileName(suggestedName));
    if (!path)
        co_return std::nullopt;
    std::function<bool()> write = [target = *path, bytes] {
        writeBytes(target, bytes);
        return true;
    };
    co_await offThread(std::move(write));
    co_return path;
}

QCoro::Task<std::optional<QString>> SystemFileAccess::save(QString suggestedName, std::shared_ptr<const SpoolFile> content)
{
    if (!content || !content->finished())
        throw PlatformFailure(QStringLiteral("the download has not finished"));
    const std::shared_ptr<FileDialogs> dialogs = m_dialogs;
    const std::optional<QString> path = co_await dialogs->saveFile(safeFileName(suggestedName));
    if (!path)
        co_return std::nullopt;
    std::function<bool()> copy = [target = *path, source = content->path()] {
        copyFile(target, source);
        return true;
    };
    co_await offThread(std::move(copy));
    co_return path;
}

const Provider<std::shared_ptr<FileAccess>> fileAccessProvider(Keep::Kept, "fileAccessProvider", [](Ref &) {
    return std::shared_ptr<FileAccess>(std::make_shared<SystemFileAccess>());
});

} // namespace kivo
