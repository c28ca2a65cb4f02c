#include "core/platform/AssetPicture.h"

#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QSet>

namespace kivo {

namespace {

struct UnreadablePictures
{
    QMutex mutex;
    QSet<QString> files;
};

UnreadablePictures &unreadablePictures()
{
    // Never destroyed: a decode on the thread pool may still finish while the program ends.
    static UnreadablePictures *u = new UnreadablePictures;
    return *u;
}

QImage unreadable(const QString &file, const char *why)
{
    UnreadablePictures &u = unreadablePictures();
    const QMutexLocker lock(&u.mutex);
    const qsizetype before = u.files.size();
    u.files.insert(file);
    // Two threads may fail on the same file at once: one line all the same.
    if (u.files.size() != before)
        qWarning("KIVO BOT: no se pudo leer la imagen %s (%s); se dibuja sin ella.", qPrintable(file), why);
    return {};
}

} // namespace

bool assetPictureUnreadable(const QString &file)
{
    UnreadablePictures &u = unreadablePictures();
    const QMutexLocker lock(&u.mutex);
    return u.files.contains(file);
}

QImage readAssetPicture(const QString &file, QSize fitTo)
{
    if (assetPictureUnreadable(file))
        return {};
    // Opened here: a reader handed a file it cannot open warns and has libpng complain as well.
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return unreadable(file, "no se puede abrir");
    QImageReader reader(&device, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize own = reader.size();
    if (own.isEmpty())
        return unreadable(file, "no es un PNG legible");
    if (fitTo.isValid()) {
        const QSize fitted = own.scaled(fitTo, Qt::KeepAspectRatio);
        if (fitted.isEmpty())
            return {};
        reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return unreadable(file, "no es un PNG legible");
    return image;
}

} // namespace kivo
