#pragma once

#include <QString>

#include <memory>

class QIODevice;
class QTemporaryFile;

namespace kivo {

// A temporary file that a download streams into, so that a document is never held whole in memory.
// The file is removed when the SpoolFile goes, on every path. UI thread only.
class SpoolFile
{
public:
    // A new empty spool in the system's temporary folder; PlatformFailure when none can be made.
    static std::shared_ptr<SpoolFile> create();
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    // Where the download writes; valid until finish().
    QIODevice *device() const;
    // Flushes and closes the file once every byte has arrived; PlatformFailure when the bytes could
    // not all be written. Afterwards the file is read by its path.
    void finish();
    bool finished() const { return m_finished; }

    QString path() const { return m_path; }
    qint64 size() const;

private:
    explicit SpoolFile(std::unique_ptr<QTemporaryFile> file);

    std::unique_ptr<QTemporaryFile> m_file;
    QString m_path;
    bool m_finished = false;
};

} // namespace kivo
