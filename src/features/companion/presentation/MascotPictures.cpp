#include "features/companion/presentation/MascotPictures.h"

#include "core/platform/AssetPaths.h"
#include "core/platform/AssetPicture.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPixmapCache>
#include <QSet>
#include <QThreadPool>

namespace kivo {

namespace {

QString keyOf(MascotExpression expression, QSize pixels)
{
    return QStringLiteral("kivo-mascot/%1/%2x%3")
        .arg(expression.stem())
        .arg(pixels.width())
        .arg(pixels.height());
}

// Decoded straight to the size it is drawn at, never kept at its own size. Safe off the UI thread.
QImage decode(const QString &path, QSize pixels)
{
    // A face whose file failed is drawn without it, not looked for again at every frame.
    if (assetPictureUnreadable(path))
        return {};
    // The faces the client opens with are also kept decoded at the sizes they first show at (the
    // very pixels of the scaled decode below, written by mascotgen): reading one costs a few
    // percent of decoding and scaling the whole picture.
    // Only the sizes first shown have one, so a missing one is no failure.
    if (const QString sizedFile = MascotPictures::sizedPath(path, pixels); QFileInfo::exists(sizedFile)) {
        if (QImage image = readAssetPicture(sizedFile); !image.isNull())
            return image;
    }
    return readAssetPicture(path, pixels);
}

// Pictures decoded by the thread pool, waiting to be taken by the UI thread (pixmaps and their cache
// belong to it). A key in `pending` is being decoded; one the UI thread decoded itself meanwhile is
// dropped from it, and the late result with it.
struct Prepared
{
    QMutex mutex;
    QSet<QString> pending;
    QHash<QString, QImage> ready;
};

Prepared &prepared()
{
    // Never destroyed: a decode may still finish while the program ends.
    static Prepared *p = new Prepared;
    return *p;
}

} // namespace

QString MascotPictures::sizedPath(const QString &file, QSize pixels)
{
    const QFileInfo info(file);
    return QStringLiteral("%1/sized/%2-%3x%4.png")
        .arg(info.path(), info.completeBaseName())
        .arg(pixels.width())
        .arg(pixels.height());
}

QImage MascotPictures::original(MascotExpression expression)
{
    return readAssetPicture(AssetPaths::resolve(expression.asset()));
}

QPixmap MascotPictures::scaled(MascotExpression expression, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    const QString key = keyOf(expression, pixels);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image;
    {
        Prepared &p = prepared();
        const QMutexLocker lock(&p.mutex);
        image = p.ready.take(key);
        p.pending.remove(key);
    }
    if (image.isNull())
        image = decode(AssetPaths::resolve(expression.asset()), pixels);
    if (image.isNull())
        return {};
    cached = QPixmap::fromImage(image);
    QPixmapCache::insert(key, cached);
    return cached;
}

void MascotPictures::precache(MascotExpression face, QSize pixels)
{
    (void)scaled(face, pixels);
}

void MascotPictures::prepare(MascotExpression face, QSize pixels)
{
    if (pixels.isEmpty() || isCached(face, pixels))
        return;
    const QString key = keyOf(face, pixels);
    {
        Prepared &p = prepared();
        const QMutexLocker lock(&p.mutex);
        if (p.pending.contains(key) || p.ready.contains(key))
            return;
        p.pending.insert(key);
    }
    QThreadPool::globalInstance()->start([key, path = AssetPaths::resolve(face.asset()), pixels] {
        const QImage image = decode(path, pixels);
        Prepared &p = prepared();
        const QMutexLocker lock(&p.mutex);
        if (p.pending.remove(key) && !image.isNull())
            p.ready.insert(key, image);
    });
}

bool MascotPictures::isCached(MascotExpression face, QSize pixels)
{
    QPixmap found;
    return QPixmapCache::find(keyOf(face, pixels), &found);
}

} // namespace kivo
