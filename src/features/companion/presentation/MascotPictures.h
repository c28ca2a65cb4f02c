#pragma once

#include "features/companion/domain/MascotExpression.h"

#include <QPixmap>
#include <QSize>

#include <initializer_list>

namespace kivo {

// The mascot's pictures, read from the asset folder and kept scaled to the sizes they are drawn
// at, so that a view that repaints pays only for a blit.
class MascotPictures
{
public:
    // The picture of a face scaled to fit `pixels` (device pixels, aspect kept); a null pixmap when
    // its file is missing or unreadable.
    static QPixmap scaled(MascotExpression expression, QSize pixels);
    // Loads the pictures of these faces at that size ahead of use.
    static void precache(std::initializer_list<MascotExpression> faces, QSize pixels);
    // The picture at its own size, read from the file each time (tests, the gallery).
    static QImage original(MascotExpression expression);
};

} // namespace kivo
