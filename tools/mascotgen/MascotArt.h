#pragma once

#include <QImage>
#include <QStringList>

namespace kivo::mascotgen {

// The picture stems, one per face, in the app's order.
QStringList stems();

// The face of a stem drawn on a transparent picture `width` wide and width × 11/12 high. A null
// image for an unknown stem.
QImage draw(const QString &stem, int width);

} // namespace kivo::mascotgen
