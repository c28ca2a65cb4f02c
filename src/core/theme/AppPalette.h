#pragma once

#include <QColor>
#include <QMetaType>

class QWidget;

namespace kivo {

// The thirteen named colours every view draws with, in a light and a dark variant.
struct AppPalette
{
    QColor background;
    QColor surface;
    QColor surfaceAlt;
    QColor border;
    QColor primary;
    QColor accent;
    QColor text;
    QColor mutedText;
    QColor danger;
    QColor warning;
    QColor success;
    QColor tint;
    QColor glow;

    static const AppPalette &light();
    static const AppPalette &dark();

    // Every colour interpolated channel by channel at t (0 gives this palette, 1 gives other).
    AppPalette lerp(const AppPalette &other, double t) const;

    // The palette of the theme the widget is drawn in: the one put on it or its nearest ancestor by
    // AppTheme::applyTo; where none was put, the dark palette when the widget's Qt palette is dark,
    // else the light one. Cheap enough for every paint.
    static AppPalette of(const QWidget *widget);
    // Gives root the palette `of` finds for it and everything inside it (AppTheme::applyTo does).
    static void setFor(QWidget *root, const AppPalette &colors);
    // Whether setFor gave this very widget a palette.
    static bool isSetOn(const QWidget *root);

    bool operator==(const AppPalette &) const = default;
};

// Channel-wise interpolation of two colours, as the themes animate them.
QColor lerpColor(const QColor &a, const QColor &b, double t);

} // namespace kivo

Q_DECLARE_METATYPE(kivo::AppPalette)
