#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kivo::test {

// What the user's folders may hold where the client keeps a file.
enum class OddFile { fifo, folder, danglingLink, oversized };
const char *oddFileName(OddFile odd);
inline constexpr OddFile oddFiles[] = { OddFile::fifo, OddFile::folder, OddFile::danglingLink, OddFile::oversized };

// Puts the odd thing at path (its folder must exist). An oversized file holds content, which must
// read as something other than the defaults, padded with blanks to above 64 KB: a reader without
// a cap reads content, one with it the defaults.
void putOddFile(OddFile odd, const QString &path, const QByteArray &content);

// What is at path, to compare before and after: "fifo", "folder", "link -> target", "absent", or
// "file:" and the content. Never opens a pipe.
QByteArray onDisk(const QString &path);
// The names in a folder, hidden ones too, sorted.
QStringList entriesOf(const QString &folder);

// Fails a call that blocks on a pipe instead of hanging the suite: when the guarded scope has not
// ended after a few seconds, it opens each pipe's other end, which lets a blocked open go on, and
// records that it had to.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(QString fifo);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;
    // Whether the guarded call blocked; call once the scope's work is done.
    bool fired();

private:
    QString m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};

// A folder where every write fails on its way to the disk, as on a full disk: a small tmpfs filled
// up when the tests may mount one; elsewhere (no root) the process's file-size limit is lowered to
// nothing while full, so every write into a regular file fails the same way.
class FullDisk
{
public:
    // folder: an existing empty folder, from now on on the small disk where there is one; files
    // written in it before fill() stay as they are.
    explicit FullDisk(QString folder);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void fill();
    void drain();
    bool isTmpfs() const { return m_mounted; }
    // The filler's name on a tmpfs, which entriesOf leaves out when asked.
    static const QString fillerName;

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_full = false;
    unsigned long long m_savedLimit = 0;
};

} // namespace kivo::test
