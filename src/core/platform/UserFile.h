#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// The files the client keeps in the user's folders (settings, the autostart entry) and the files
// the user picks. What is there may be anything: a pipe, a device, a folder, a huge file or a full
// disk, and none of them may block a start, fill the memory or tear a file.
class UserFile
{
public:
    // The cap of every settings file the client reads.
    static constexpr qint64 settingsLimit = 64 * 1024;

    // The whole content of path, or nothing when it does not name a regular file (a link is
    // followed, and its target must be one), is larger than limit or cannot be read. Never waits
    // on a pipe or a device.
    static std::optional<QByteArray> read(const QString &path, qint64 limit);

    // Replaces the content of path with bytes, creating its folder: the new content is in place
    // only once it is wholly written and on the disk. False on any failure, and then what was
    // there is left exactly as it was and no temporary file stays beside it. Something other than
    // a regular file (or a link to one) at path is left alone: false.
    static bool write(const QString &path, const QByteArray &bytes);

    // The same with the content given chunk after chunk by next (an empty chunk ends), into an
    // existing folder. A failure that next throws passes on, with the old file kept.
    static bool replace(const QString &path, const std::function<QByteArray()> &next);

    // Whether nothing at all is at path (not even a dangling link).
    static bool isAbsent(const QString &path);
};

} // namespace kivo
