/*
 * Builds fonts from the application's font, changing only pixel size and weight. textStyle looks
 * up a size and a default weight and passes them to fontOf, which makes the font.
 */
#include "core/theme/TextStyles.h"

#include <QGuiApplication>

namespace kivo {

QFont fontOf(qreal pixelSize, int weight)
{
    QFont f = QGuiApplication::font();
    // Pixel sizes are whole numbers, so 13.5 becomes 14.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont textStyle(TextStyle style, int weight)
{
    struct Scale
    {
        int size;
        int weight;
    };
    Scale s { 14, 400 };
    switch (style) {
    case TextStyle::headlineMedium:
        s = { 28, 400 };
        break;
    case TextStyle::headlineSmall:
        s = { 24, 400 };
        break;
    case TextStyle::titleLarge:
        s = { 22, 400 };
        break;
    case TextStyle::titleMedium:
        s = { 16, 500 };
        break;
    case TextStyle::titleSmall:
        s = { 14, 500 };
        break;
    case TextStyle::bodyLarge:
        s = { 16, 400 };
        break;
    case TextStyle::bodyMedium:
        s = { 14, 400 };
        break;
    case TextStyle::bodySmall:
        s = { 12, 400 };
        break;
    case TextStyle::labelLarge:
        s = { 14, 500 };
        break;
    case TextStyle::labelMedium:
        s = { 12, 500 };
        break;
    case TextStyle::labelSmall:
        s = { 11, 500 };
        break;
    }
    // A weight of 0 or less keeps the style's own: titleMedium is 16 px at 500, and with weight
    // 700 it is 16 px at 700.
    return fontOf(s.size, weight > 0 ? weight : s.weight);
}

} // namespace kivo
