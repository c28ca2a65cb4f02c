/*
 * Turns an asset's name into a file path. Nothing is cached, so the environment is read again at
 * each call, and the result may name a file that does not exist.
 */
#include "core/platform/AssetPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace kivo {

QString AssetPaths::directory()
{
    const QString fromEnvironment = qEnvironmentVariable("KIVO_ASSET_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"));
}

QString AssetPaths::resolve(const QString &assetPath)
{
    QString relative = assetPath;
    const QString prefix = QStringLiteral("assets/");
    // Only one leading prefix is cut: "assets/assets/a.png" becomes "assets/a.png".
    if (relative.startsWith(prefix))
        relative = relative.mid(prefix.size());
    return directory() + QLatin1Char('/') + relative;
}

} // namespace kivo
