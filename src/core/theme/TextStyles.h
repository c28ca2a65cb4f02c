#pragma once

#include <QFont>

namespace kivo {

// The type scale of the themes (sizes in logical pixels).
enum class TextStyle {
    headlineMedium, // 28
    headlineSmall, // 24
    titleLarge, // 22
    titleMedium, // 16, medium weight
    titleSmall, // 14, medium weight
    bodyLarge, // 16
    bodyMedium, // 14
    bodySmall, // 12
    labelLarge, // 14, medium weight
    labelMedium, // 12, medium weight
    labelSmall, // 11, medium weight
};

// The application's font at the style's size and weight; weight overrides it when given (CSS scale,
// 100 to 900).
QFont textStyle(TextStyle style, int weight = 0);
// The application's font at a pixel size and CSS weight.
QFont fontOf(qreal pixelSize, int weight = 400);

} // namespace kivo
