#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace kivo::test {

// One line of text drawn by Qt, left and centred down a box width wide, on a white 360 x 32
// picture: what a list row's line looks like, to compare two ways of giving it its text.
inline QImage linePicture(const QFont &font, const QColor &pen, int width, const QString &text)
{
    QImage image(QSize(360, 32), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(pen);
    p.drawText(QRect(8, 6, width, QFontMetrics(font).height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

} // namespace kivo::test
