/*
 * Turns start at login on and off by writing or removing one per-user entry, a registry value on
 * Windows and a desktop file elsewhere. entryPath() decides where the entry lives, and reading,
 * writing and the support check all start from it, so they agree on the place. Turning on takes
 * the path from program() and quotes it for the platform before it is stored. No state besides the
 * optional executable is held, so calls may come in any order.
 */
#include "core/platform/DesktopLaunchService.h"

#include "core/platform/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace kivo {

namespace {

#ifdef Q_OS_WIN
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
#endif

// One argument of an Exec line, quoted. Inside the quotes ", `, $ and \ take a backslash; the
// value is a desktop-entry string too, whose own escaping doubles every backslash; % is doubled so
// that no field code is read into the path.
QString quotedExecArgument(const QString &argument)
{
    // The path a$b\c comes out as "a\\$b\\\\c": two backslashes before the dollar sign, four for
    // the one backslash. Reading the entry's string halves them, and the Exec quoting then takes
    // off the level that is left.
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            out += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1Char(' '); // a path never holds one; a line break would end the entry
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

DesktopLaunchService::DesktopLaunchService(QString executable) : m_executable(std::move(executable)) { }

QString DesktopLaunchService::program() const
{
    if (!m_executable.isEmpty())
        return m_executable;
    const QString path = QCoreApplication::applicationFilePath();
    // canonicalFilePath() follows symbolic links but is empty when the file does not exist, hence
    // the fallback to the unresolved path.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

QByteArray DesktopLaunchService::desktopEntry(const QString &executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=KivoBot\n");
    text += QStringLiteral("Exec=") + quotedExecArgument(executable) + QStringLiteral(" --background\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

QString DesktopLaunchService::runValue(const QString &executable)
{
    // Quoted, so that a path with blanks never names another program.
    return QLatin1Char('"') + QDir::toNativeSeparators(executable) + QStringLiteral("\" --background");
}

std::optional<QString> DesktopLaunchService::entryPath() const
{
#ifdef Q_OS_WIN
    return runKey;
#else
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        // Without a home the path would become "/.config" at the root, so no place is given and
        // isSupported() is false.
        if (home.isEmpty())
            return std::nullopt;
        base = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(base + QStringLiteral("/autostart/KivoBot.desktop"));
#endif
}

bool DesktopLaunchService::isSupported() const
{
    return entryPath().has_value();
}

bool DesktopLaunchService::isEnabled()
{
    const auto path = entryPath();
    if (!path)
        return false;
#ifdef Q_OS_WIN
    QSettings run(*path, QSettings::NativeFormat);
    // Only the presence of the value counts, so one that starts another path reads as on too.
    return run.contains(QStringLiteral("KivoBot"));
#else
    const std::optional<QByteArray> content = UserFile::read(*path, UserFile::settingsLimit);
    if (!content)
        return false;
    const QList<QByteArray> lines = content->split('\n');
    for (const QByteArray &raw : lines) {
        // Trimming drops a trailing carriage return, so the whole line can be compared. Either key
        // switches the entry off while its file still exists; a file with neither reads as on.
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
#endif
}

bool DesktopLaunchService::setEnabled(bool enabled)
{
    const auto path = entryPath();
    if (!path)
        return true;
#ifdef Q_OS_WIN
    QSettings run(*path, QSettings::NativeFormat);
    if (enabled)
        run.setValue(QStringLiteral("KivoBot"), runValue(program()));
    else
        run.remove(QStringLiteral("KivoBot"));
    // QSettings may hold changes back; sync() writes them out, so that the status read next covers
    // the write.
    run.sync();
    return run.status() == QSettings::NoError;
#else
    // Absence is checked first because QFile::remove() returns false for a missing file, and
    // turning off what is already off should succeed.
    if (!enabled)
        return UserFile::isAbsent(*path) || QFile::remove(*path);
    return UserFile::write(*path, desktopEntry(program()));
#endif
}

QString launchAtLoginLabel()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Iniciar con Windows");
#else
    return QStringLiteral("Iniciar con el sistema");
#endif
}

const Provider<std::shared_ptr<LaunchService>> launchServiceProvider(
    Keep::Kept, "launchServiceProvider", [](Ref &) { return std::make_shared<DesktopLaunchService>(); });

} // namespace kivo
