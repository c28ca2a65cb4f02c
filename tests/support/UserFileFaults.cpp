/*
 * Puts odd things where a regular file is expected, describes what stands at a path, and makes
 * writes fail as on a full disk. A test can take onDisk before and after the code it exercises and
 * compare the two answers. PipeWatchdog runs a thread from its construction until fired() or the
 * destructor joins it. FullDisk goes between full and drained by one flag, with either a mounted
 * tmpfs or the process's file-size limit behind it.
 */
#include "UserFileFaults.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kivo::test {

namespace {
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}
} // namespace

const QString FullDisk::fillerName = QStringLiteral(".filler");

const char *oddFileName(OddFile odd)
{
    switch (odd) {
    case OddFile::fifo:
        return "a FIFO";
    case OddFile::folder:
        return "a folder";
    case OddFile::danglingLink:
        return "a dangling link";
    case OddFile::oversized:
        return "an oversized file";
    }
    return "?";
}

void putOddFile(OddFile odd, const QString &path, const QByteArray &content)
{
    bool made = false;
    switch (odd) {
    case OddFile::fifo:
        made = ::mkfifo(native(path).constData(), 0600) == 0;
        break;
    case OddFile::folder:
        made = QDir().mkdir(path);
        break;
    case OddFile::danglingLink:
        made = ::symlink(native(path + QStringLiteral(".gone")).constData(), native(path).constData()) == 0;
        break;
    case OddFile::oversized: {
        QFile f(path);
        // The blanks alone exceed 64 KB, so the file is oversized even when content is empty.
        made = f.open(QIODevice::WriteOnly) && f.write(content) == content.size()
            && f.write(QByteArray(64 * 1024 + 1, ' ')) == 64 * 1024 + 1;
        break;
    }
    }
    if (!made)
        throw std::runtime_error("could not put " + std::string(oddFileName(odd)) + " at " + path.toStdString());
}

QByteArray onDisk(const QString &path)
{
    struct stat st {};
    // lstat describes a link itself; stat would follow it, and a dangling link would read as
    // absent.
    if (::lstat(native(path).constData(), &st) != 0)
        return "absent";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(native(path).constData(), target, sizeof target);
        // readlink writes no terminating zero, so the length it returns has to bound the copy.
        return "link -> " + QByteArray(target, n < 0 ? 0 : qsizetype(n));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "unreadable";
    return "file:" + f.readAll();
}

QStringList entriesOf(const QString &folder)
{
    // QDir::System is what brings FIFOs and dangling links into the listing.
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(FullDisk::fillerName);
    return names;
}

PipeWatchdog::PipeWatchdog(QString fifo) : m_fifo(std::move(fifo))
{
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_finished) {
            if (m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; }))
                return;
            // Still inside: a reader blocked in open goes on once a writer comes (and finds
            // nothing written), a writer once a reader does.
            for (const int mode : { O_WRONLY, O_RDONLY }) {
                // O_NONBLOCK keeps the watchdog itself from blocking in open when nobody holds the
                // other end.
                const int fd = ::open(native(m_fifo).constData(), mode | O_NONBLOCK);
                if (fd >= 0) {
                    m_fired = true;
                    ::close(fd);
                }
            }
        }
    });
}

bool PipeWatchdog::fired()
{
    {
        // Set under the mutex, so the thread cannot miss the change between testing the flag and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    // A second call, such as the destructor's after a test's own, finds the thread already joined
    // and just returns the result.
    if (m_thread.joinable())
        m_thread.join();
    return m_fired;
}

PipeWatchdog::~PipeWatchdog()
{
    (void)fired();
}

FullDisk::FullDisk(QString folder) : m_folder(std::move(folder))
{
    // A refused mount is no error here: it selects the file-size limit instead.
    m_mounted = ::mount("tmpfs", native(m_folder).constData(), "tmpfs", 0, "size=64k") == 0;
}

FullDisk::~FullDisk()
{
    // The limit holds for the whole process, so it has to be restored even when the test did not
    // drain.
    drain();
    if (m_mounted)
        ::umount2(native(m_folder).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    // Filling twice would save the lowered limit of 0 as the one to restore.
    if (m_full)
        return;
    m_full = true;
    if (m_mounted) {
        QFile filler(m_folder + QLatin1Char('/') + fillerName);
        if (!filler.open(QIODevice::WriteOnly))
            throw std::runtime_error("no filler on the small tmpfs");
        const QByteArray block(1024, 'f');
        // Without the flush, a block could sit in QFile's buffer and count as written before the
        // disk refused it.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return;
    }
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered; the hard one stays, which lets drain() raise it again
    // without privileges.
    m_savedLimit = limit.rlim_cur;
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void FullDisk::drain()
{
    if (!m_full)
        return;
    m_full = false;
    if (m_mounted) {
        QFile::remove(m_folder + QLatin1Char('/') + fillerName);
        return;
    }
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_savedLimit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace kivo::test
