#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace kivo {

// The Material icon font, embedded as a resource. Icons are named as in the font's own table
// ("add", "visibility_off", "auto_awesome", ...), and "circle_outlined" for the empty circle.
class MaterialIcons
{
public:
    // The glyph of a name, or 0 when the font has none of that name.
    static char32_t codepoint(QStringView name);
    static QFont font(qreal pixelSize);
    // Draws the icon centred in rect at pixelSize (the rect's short side when not given).
    static void paint(
        QPainter &painter, const QRectF &rect, QStringView name, const QColor &color, qreal pixelSize = -1);
    static QPixmap pixmap(QStringView name, const QColor &color, int pixelSize, qreal devicePixelRatio = 1.0);
    static QIcon icon(QStringView name, const QColor &color, int pixelSize);
};

} // namespace kivo
