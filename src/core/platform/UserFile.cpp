#include "core/platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kivo {

#ifdef Q_OS_WIN

std::optional<QByteArray> UserFile::read(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool UserFile::isAbsent(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

namespace {
bool isReplaceable(const QString &path)
{
    const QFileInfo info(path);
    return UserFile::isAbsent(path) || info.isFile();
}
bool syncToDisk(QSaveFile &)
{
    return true; // the commit flushes the file's buffers itself
}
} // namespace

#else

namespace {

// Closes a descriptor on every path out.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool isReplaceable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return false; // a dangling link: writing through it would make a file wherever it points
    return S_ISREG(st.st_mode);
}

// A full disk or a lost network folder may first show on the way to the disk.
bool syncToDisk(QSaveFile &file)
{
    const int fd = file.handle();
    return fd < 0 || ::fsync(fd) == 0;
}

} // namespace

std::optional<QByteArray> UserFile::read(const QString &path, qint64 limit)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return std::nullopt;
    // Not blocking: a pipe put there since the look above must not hold the open.
    const Descriptor file { ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return std::nullopt;
    QByteArray bytes;
    // One more than the limit tells a file that grew meanwhile.
    bytes.resize(qsizetype(qMin<qint64>(st.st_size, limit) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                return std::nullopt;
            bytes.resize(qsizetype(qMin<qint64>(limit + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return std::nullopt;
    bytes.truncate(qsizetype(filled));
    return bytes;
}

bool UserFile::isAbsent(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

#endif

bool UserFile::write(const QString &path, const QByteArray &bytes)
{
    if (!isReplaceable(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    bool given = false;
    return replace(path, [&] {
        if (given)
            return QByteArray();
        given = true;
        return bytes;
    });
}

bool UserFile::replace(const QString &path, const std::function<QByteArray()> &next)
{
    if (!isReplaceable(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next()) {
        if (file.write(chunk) != chunk.size()) {
            file.cancelWriting();
            return false;
        }
    }
    // The commit alone may report success after a write that failed in its buffer (a full disk):
    // the buffer is flushed and checked first. An uncommitted file removes its temporary file.
    if (!file.flush() || !syncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kivo
