#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QPixmap>
#include <QSize>
#include <QString>

namespace kivo {

// The mascot's pictures, read from the asset folder on demand, decoded straight to the sizes they
// are drawn at and kept, so that a view that repaints pays only for a blit.
class MascotPictures
{
public:
    // The picture of a face scaled to fit `pixels` (device pixels, aspect kept); a null pixmap when
    // its file is missing or unreadable.
    static QPixmap scaled(MascotExpression expression, QSize pixels);
    // Loads the picture of a face at that size ahead of use.
    static void precache(MascotExpression face, QSize pixels);
    // Starts decoding the picture of a face at that size on the thread pool, so that a later
    // `scaled` only takes it; `scaled` decodes it itself when it is not there yet.
    static void prepare(MascotExpression face, QSize pixels);
    static bool isCached(MascotExpression face, QSize pixels);
    // The picture at its own size, read from the file each time (tests, the gallery).
    static QImage original(MascotExpression expression);
    // Where a picture file's copy already decoded to fit `pixels` is kept, if it is: in "sized"
    // beside it, as "<stem>-<width>x<height>.png".
    static QString sizedPath(const QString &file, QSize pixels);
};

} // namespace kivo
