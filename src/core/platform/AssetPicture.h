#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kivo {

// One of our own PNGs from the asset folder, read with its format named and no guessing (a reader
// that may guess maps every image plugin of the toolkit to ask it), decoded to fit `fitTo` (device
// pixels, aspect kept) when that is given, else at its own size. A null image when the file is
// missing or unreadable: such a file is reported once, with a warning naming it, and not read again
// for the rest of the run, since views that draw without it ask for it again at every frame.
// Safe off the UI thread.
QImage readAssetPicture(const QString &file, QSize fitTo = {});
// Whether a read of `file` has already failed.
bool assetPictureUnreadable(const QString &file);

} // namespace kivo
