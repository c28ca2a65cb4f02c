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
    QImageReader reader(AssetPaths::resolve(expression.asset()));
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
    const QImage image = original(expression);
    if (image.isNull())
        return {};
    cached = QPixmap::fromImage(image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, cached);
    return cached;
}

void MascotPictures::precache(std::initializer_list<MascotExpression> faces, QSize pixels)
{
    for (const MascotExpression face : faces)
        (void)scaled(face, pixels);
}

} // namespace kivo
