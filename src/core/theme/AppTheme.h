#pragma once

#include "core/theme/AppPalette.h"
#include "core/theme/ThemeMode.h"

#include <QPalette>
#include <QString>

class QWidget;

namespace kivo {

// A theme: the palette, the Qt palette and the style sheet that give Qt's own widgets (fields,
// buttons, menus, scroll bars, tool tips) the same look. Buttons pick their look with the dynamic
// property "kivoButton" set to "filled", "outlined" or "text"; a list view with "kivoList" set to
// "clear" shows the page through its background, without a frame.
class AppTheme
{
public:
    AppTheme(AppPalette colors, bool dark);

    static const AppTheme &light();
    static const AppTheme &dark();
    // The theme a mode stands for; system follows SystemAppearance (whose prefersDarkChanged tells
    // the root view when to ask again).
    static const AppTheme &forMode(ThemeMode mode);

    const AppPalette &colors() const { return m_colors; }
    bool isDark() const { return m_dark; }
    const QPalette &palette() const { return m_palette; }
    const QString &styleSheet() const { return m_styleSheet; }

    // Puts the theme on a widget and everything below it, at once; the widget fills its background
    // with the theme's background unless told not to (a themed island over a transparent window).
    void applyTo(QWidget *root, bool fillBackground = true) const;
    // Makes the theme the application's default palette too: popups, tool tips and plain widgets
    // that fill their own background (Qt stops passing palettes down under a style sheet) then
    // match. The root view calls it with every change of theme.
    void applyToApplication() const;

    // The fixed colour of filled buttons, the same in both themes.
    static QColor filledButtonColor() { return QColor::fromRgba(0xFF9333EA); }

private:
    AppPalette m_colors;
    bool m_dark;
    QPalette m_palette;
    QString m_styleSheet;
};

} // namespace kivo
