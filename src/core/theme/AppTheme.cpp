/*
 * Turns a set of named colours into a QPalette and one long style sheet, the two forms in which
 * Qt's own widgets take them. Both are built in the constructor, and the two shared themes are
 * made on first use, so a later switch only hands over finished values. forMode picks a theme;
 * applyTo then records its colours for AppPalette::of and puts the palette and the sheet on a
 * widget. The sheet selects on dynamic properties such as kivoButton and kivoThemeRoot, so those
 * names must match wherever the properties are set.
 */
#include "core/theme/AppTheme.h"

#include "core/theme/SystemAppearance.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace kivo {

namespace {

// Writes a colour in the rgba() form a style sheet reads, with the alpha as a fraction in fixed
// notation: black at 38 percent becomes rgba(0,0,0,0.380).
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

// Takes the colour by value, so the palette's own stays as it is. The alpha is replaced, not
// multiplied, so any transparency the colour had is lost.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// Active and Inactive get the same colours, so widgets look alike whether or not their window has
// the focus. Disabled gets colours only for the roles set further down; its other roles keep what
// a default QPalette holds.
QPalette buildPalette(const AppPalette &p, bool dark)
{
    QPalette q;
    const QColor white(Qt::white);
    for (auto group : { QPalette::Active, QPalette::Inactive }) {
        q.setColor(group, QPalette::Window, p.background);
        q.setColor(group, QPalette::WindowText, p.text);
        q.setColor(group, QPalette::Base, p.surfaceAlt);
        q.setColor(group, QPalette::AlternateBase, p.surface);
        q.setColor(group, QPalette::Text, p.text);
        q.setColor(group, QPalette::PlaceholderText, p.mutedText);
        q.setColor(group, QPalette::Button, p.surface);
        q.setColor(group, QPalette::ButtonText, p.accent);
        q.setColor(group, QPalette::BrightText, white);
        q.setColor(group, QPalette::Highlight, p.primary);
        q.setColor(group, QPalette::HighlightedText, white);
        q.setColor(group, QPalette::Link, p.accent);
        q.setColor(group, QPalette::LinkVisited, p.accent);
        // Light tool tips are inverted, with the text colour as ground and the page colour as
        // writing; dark ones use surfaceAlt with the normal text colour.
        q.setColor(group, QPalette::ToolTipBase, dark ? p.surfaceAlt : p.text);
        q.setColor(group, QPalette::ToolTipText, dark ? p.text : p.background);
        q.setColor(group, QPalette::Light, p.surface);
        q.setColor(group, QPalette::Midlight, p.surfaceAlt);
        q.setColor(group, QPalette::Mid, p.border);
        q.setColor(group, QPalette::Dark, p.mutedText);
        q.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
    }
    q.setColor(QPalette::Disabled, QPalette::Window, p.background);
    q.setColor(QPalette::Disabled, QPalette::Base, p.surfaceAlt);
    q.setColor(QPalette::Disabled, QPalette::Button, p.surface);
    for (auto role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText })
        q.setColor(QPalette::Disabled, role, withAlpha(p.text, 0.38));
    q.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(p.primary, 0.4));
    return q;
}

// Joins blocks of rules, each with its own arg call, so the markers count from %1 again in each
// block and must match the order of its arguments. Where a field's focus border is thicker, its
// padding shrinks to match: from 1 + 13 to 2 + 12 pixels at the sides, and for a combo box from 1
// + 36 to 2 + 35 on the right. The combo box needs its own focus padding because the shared focus
// rule, being more specific than the plain one, would otherwise set it to 12.
QString buildStyleSheet(const AppPalette &p)
{
    const QString filled = css(AppTheme::filledButtonColor());
    QString s;
    // Under a style sheet Qt stops passing palettes down, so the sheet carries the base colours.
    s += QStringLiteral(
        "QWidget { color: %1; selection-background-color: %2; selection-color: white; }\n"
        "QWidget:disabled { color: %3; }\n"
        "QWidget#qt_scrollarea_viewport, QScrollArea > QWidget > QWidget { background: transparent; }\n"
        "*[kivoThemeRoot=\"fill\"] { background-color: %4; }\n")
             .arg(css(p.text), css(p.primary), css(withAlpha(p.text, 0.38)), css(p.background));
    s += QStringLiteral(
        "QToolTip { background-color: %1; color: %2; border: none; border-radius: 6px; padding: 4px 8px; }\n")
             .arg(css(p.text), css(p.background));
    // Filled, outlined and text buttons.
    s += QStringLiteral(
        "QPushButton[kivoButton=\"filled\"] { background-color: %1; color: white; border: none;"
        " border-radius: 24px; min-height: 48px; max-height: 48px; min-width: 64px; padding: 0px 24px;"
        " font-size: 15px; font-weight: 600; }\n"
        "QPushButton[kivoButton=\"filled\"]:hover { background-color: %2; }\n"
        "QPushButton[kivoButton=\"filled\"]:pressed { background-color: %3; }\n"
        "QPushButton[kivoButton=\"filled\"]:disabled { background-color: %4; color: %5; }\n")
             .arg(filled, css(AppTheme::filledButtonColor().lighter(112)),
                 css(AppTheme::filledButtonColor().darker(112)), css(withAlpha(p.text, 0.12)),
                 css(withAlpha(p.text, 0.38)));
    // An outlined button's 38 pixels and its two 1-pixel borders make the same 40 as a text
    // button, so a radius of 20 rounds the ends of both into half circles; compact text buttons
    // use 14 for 28. The compact rule has one more attribute in its selector, which lets it win
    // over the plain text rule.
    s += QStringLiteral(
        "QPushButton[kivoButton=\"outlined\"] { background-color: transparent; color: %1; border: 1px solid "
        "%1;"
        " border-radius: 20px; min-height: 38px; padding: 0px 22px; font-size: 14px; font-weight: 600; }\n"
        "QPushButton[kivoButton=\"outlined\"]:hover { background-color: %2; }\n"
        "QPushButton[kivoButton=\"outlined\"]:pressed { background-color: %3; }\n"
        "QPushButton[kivoButton=\"outlined\"]:disabled { color: %4; border-color: %5; }\n"
        "QPushButton[kivoButton=\"text\"] { background-color: transparent; color: %1; border: none;"
        " border-radius: 20px; min-height: 40px; padding: 0px 12px; font-size: 14px; font-weight: 600; }\n"
        "QPushButton[kivoButton=\"text\"]:hover { background-color: %2; }\n"
        "QPushButton[kivoButton=\"text\"]:pressed { background-color: %3; }\n"
        "QPushButton[kivoButton=\"text\"]:disabled { color: %4; }\n"
        "QPushButton[kivoButton=\"text\"][kivoCompact=\"true\"] { min-height: 28px; max-height: 28px;"
        " border-radius: 14px; }\n"
        "QPushButton { outline: none; }\n"
        // The ring's width comes out of the padding, so the label keeps its room and is never cut.
        "QPushButton[kivoButton=\"text\"]:focus { border: 2px solid %6; padding: 0px 10px; }\n"
        "QPushButton[kivoButton=\"outlined\"]:focus { border: 2px solid %6; padding: 0px 21px; }\n"
        "QPushButton[kivoButton=\"filled\"]:focus { border: 2px solid %7; padding: 0px 22px; }\n")
             .arg(css(p.accent), css(withAlpha(p.accent, 0.08)), css(withAlpha(p.accent, 0.14)),
                 css(withAlpha(p.text, 0.38)), css(withAlpha(p.text, 0.12)), css(p.primary),
                 css(withAlpha(QColor(Qt::white), 0.85)));
    // Text fields: filled, rounded outline, primary outline when focused.
    s += QStringLiteral(
        "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit,"
        " QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
        " padding: 11px 13px; selection-background-color: %4; selection-color: white; }\n"
        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,"
        " QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus, QComboBox:focus"
        " { border: 2px solid %4; padding: 10px 12px; }\n"
        "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: %5; }\n"
        "QLineEdit[kivoBare=\"true\"] { background-color: transparent; border: none; padding: 0px; }\n"
        "QComboBox { padding-right: 36px; }\n"
        "QComboBox:focus { padding-right: 35px; }\n"
        "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right; border: none;"
        " width: 36px; }\n"
        // The menu's chevron, in the muted text colour of the theme; it points up while the list
        // is open.
        "QComboBox::down-arrow { image: url(:/kivo/theme/chevron-down-%7.svg); width: 20px; height: 20px; }\n"
        "QComboBox::down-arrow:on { image: url(:/kivo/theme/chevron-up-%7.svg); }\n"
        "QComboBox::down-arrow:disabled { image: url(:/kivo/theme/chevron-down-%7-disabled.svg); }\n"
        "QComboBox QAbstractItemView { background-color: %6; color: %2; border: 1px solid %3;"
        " selection-background-color: %1; selection-color: %2; outline: none; }\n")
             .arg(css(p.surfaceAlt), css(p.text), css(p.border), css(p.primary), css(withAlpha(p.text, 0.38)),
                 css(p.surface), p.surfaceAlt.lightness() < 128 ? QStringLiteral("dark") : QStringLiteral("light"));
    // Menus and scroll bars.
    s += QStringLiteral(
        "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 6px; "
        "}\n"
        "QMenu::item { padding: 8px 18px; border-radius: 8px; background-color: transparent; }\n"
        "QMenu::item:selected { background-color: %4; }\n"
        "QMenu::item:disabled { color: %5; }\n"
        "QMenu::separator { height: 1px; background: %3; margin: 6px 8px; }\n"
        "QScrollArea { background: transparent; border: none; }\n"
        // Lists that let the page show between and below their rows: a rule here, not a sheet of
        // their own, which would style each list and all its parts again as it enters the window.
        "QListView[kivoList=\"clear\"] { background: transparent; border: none; }\n"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
        "QScrollBar::handle { background: %3; border-radius: 3px; }\n"
        "QScrollBar::handle:hover { background: %6; }\n"
        "QScrollBar::handle:vertical { min-height: 32px; }\n"
        "QScrollBar::handle:horizontal { min-width: 32px; }\n"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
             .arg(css(p.surface), css(p.text), css(p.border), css(p.surfaceAlt), css(withAlpha(p.text, 0.38)),
                 css(p.mutedText));
    return s;
}

} // namespace

// Members are initialised in the order the class declares them. The palette and the sheet are
// built from m_colors, as the parameter has been moved from by then, so m_colors must stay
// declared before them.
AppTheme::AppTheme(AppPalette colors, bool dark)
    : m_colors(std::move(colors))
    , m_dark(dark)
    , m_palette(buildPalette(m_colors, dark))
    , m_styleSheet(buildStyleSheet(m_colors))
{ }

// Built at the first call and kept until the program ends, so callers may hold the reference.
const AppTheme &AppTheme::light()
{
    static const AppTheme theme(AppPalette::light(), false);
    return theme;
}

const AppTheme &AppTheme::dark()
{
    static const AppTheme theme(AppPalette::dark(), true);
    return theme;
}

// The system case leaves the switch and asks SystemAppearance afresh at each call; a reference
// taken earlier stays on the theme it was given.
const AppTheme &AppTheme::forMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return light();
    case ThemeMode::dark:
        return dark();
    case ThemeMode::system:
        break;
    }
    return SystemAppearance::current().prefersDark() ? dark() : light();
}

// Does nothing for a null root. The colours are recorded first, so that a widget reacting to the
// palette or style change that follows already gets the new ones from AppPalette::of. The
// kivoThemeRoot property is set before the sheet because the sheet's background rule selects on
// it.
void AppTheme::applyTo(QWidget *root, bool fillBackground) const
{
    if (!root)
        return;
    AppPalette::setFor(root, m_colors);
    // Under its own style sheet a widget keeps no palette of its own, so the sheet paints the fill.
    root->setProperty("kivoThemeRoot", fillBackground ? "fill" : "clear");
    // A plain QWidget paints a style sheet background only with this attribute set.
    if (fillBackground)
        root->setAttribute(Qt::WA_StyledBackground);
    root->setPalette(m_palette);
    // Setting a sheet makes Qt style the whole subtree again, so an unchanged one is left alone.
    if (root->styleSheet() != m_styleSheet)
        root->setStyleSheet(m_styleSheet);
    root->update();
}

// Sets only the palette; the style sheet stays with the roots given to applyTo.
void AppTheme::applyToApplication() const
{
    QApplication::setPalette(m_palette);
}

} // namespace kivo
