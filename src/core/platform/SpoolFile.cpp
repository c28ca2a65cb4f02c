/*
 * A spool is opened by create(), written through device(), closed by finish() and then read by its
 * path, which is kept apart from the file object so that it outlives it.
 */
#include "core/platform/SpoolFile.h"

#include "core/platform/PlatformFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kivo {

std::shared_ptr<SpoolFile> SpoolFile::create()
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kivo-download-XXXXXX.part"));
    if (!file->open())
        throw PlatformFailure(QStringLiteral("no temporary file: ") + file->errorString());
    return std::shared_ptr<SpoolFile>(new SpoolFile(std::move(file)));
}

SpoolFile::SpoolFile(std::unique_ptr<QTemporaryFile> file) : m_file(std::move(file)), m_path(m_file->fileName()) { }

SpoolFile::~SpoolFile()
{
    // QTemporaryFile removes the file it made; make sure of it also after close().
    m_file.reset();
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        QFile::remove(m_path);
}

QIODevice *SpoolFile::device() const
{
    return m_file.get();
}

void SpoolFile::finish()
{
    if (m_finished)
        return;
    // The error is read before close(), which can clear it; a failure leaves m_finished false.
    const bool flushed = m_file->flush() && m_file->error() == QFileDevice::NoError;
    m_file->close();
    if (!flushed || m_file->error() != QFileDevice::NoError)
        throw PlatformFailure(QStringLiteral("the download could not be written: ") + m_file->errorString());
    m_finished = true;
}

qint64 SpoolFile::size() const
{
    // Asked of the file system, so it also works after finish(); bytes still buffered before that
    // are not counted.
    return QFileInfo(m_path).size();
}

} // namespace kivo
