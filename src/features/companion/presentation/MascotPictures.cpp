#include "features/companion/presentation/MascotPictures.h"

#include "core/platform/AssetPaths.h"

#include <QImageReader>
#include <QPixmapCache>

namespace kivo {

namespace {

QString keyOf(MascotExpression expression, QSize pixels)
{
    return QStringLiteral("kivo-mascot/%1/%2x%3")
        .arg(expression.stem())
        .arg(pixels.width())
        .arg(pixels.height());
}

} // namespace

QImage MascotPictures::original(MascotExpression expression)
{
    // The format named, so that no other image plugin is loaded to guess it.
    QImageReader reader(AssetPaths::resolve(expression.asset()), "png");
    return reader.read();
}

QPixmap MascotPictures::scaled(MascotExpression expression, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    const QString key = keyOf(expression, pixels);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Decoded straight to the size it is drawn at, never kept at its own size.
    QImageReader reader(AssetPaths::resolve(expression.asset()), "png");
    const QSize own = reader.size();
    if (own.isEmpty())
        return {};
    const QSize fitted = own.scaled(pixels, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return {};
    reader.setScaledSize(fitted);
    const QImage image = reader.read();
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

bool MascotPictures::isCached(MascotExpression face, QSize pixels)
{
    QPixmap found;
    return QPixmapCache::find(keyOf(face, pixels), &found);
}

} // namespace kivo
