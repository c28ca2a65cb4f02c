/*
 * Registers the theme page, which documents the palette, the glow strengths and the shared icons,
 * and catches a theme change in progress. The three sheets are fixed-size widgets that paint
 * everything in paintEvent from the palette in force for them, so they hold no state and follow
 * whichever theme they are shown in. The last picture uses a real window, which must be shown and
 * settled before the change starts.
 */
#include "Gallery.h"

#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/theme/ThemeTransition.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PrimaryButton.h"
#include "core/widgets/QuickAccessTile.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QPainter>
#include <QWidget>

using namespace kivo;

namespace {

// The thirteen colours as labelled swatches.
class Swatches : public QWidget
{
public:
    // Thirteen colours at four per row need four rows, the last holding one. The 150 by 84 px cell
    // is repeated in paintEvent, so both places must change together.
    Swatches() { setFixedSize(4 * 150, 4 * 84); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        const std::pair<const char *, QColor> roles[] = { { "background", c.background },
            { "surface", c.surface }, { "surfaceAlt", c.surfaceAlt }, { "border", c.border },
            { "primary", c.primary }, { "accent", c.accent }, { "text", c.text },
            { "mutedText", c.mutedText }, { "danger", c.danger }, { "warning", c.warning },
            { "success", c.success }, { "tint", c.tint }, { "glow", c.glow } };
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int i = 0;
        for (const auto &[name, colour] : roles) {
            // Column is the remainder and row the quotient: i = 5 gives column 1, row 1, so x =
            // 156 and y = 90. The 6 px inset on each side leaves 138 by 72.
            const QRectF cell(i % 4 * 150 + 6, i / 4 * 84 + 6, 138, 72);
            p.setPen(QPen(c.border, 1));
            p.setBrush(colour);
            // Cutting 26 px off the bottom leaves a 46 px swatch, and the captions start at 48,
            // just under it.
            p.drawRoundedRect(cell.adjusted(0, 0, 0, -26), 10, 10);
            p.setPen(c.text);
            p.setFont(textStyle(TextStyle::labelMedium, 600));
            p.drawText(cell.adjusted(2, 48, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(name));
            p.setPen(c.mutedText);
            p.setFont(textStyle(TextStyle::labelSmall));
            // HexRgb leaves out alpha, so a translucent colour is listed by its RGB part alone.
            p.drawText(cell.adjusted(2, 48, -2, 0), Qt::AlignRight | Qt::AlignTop,
                colour.name(QColor::HexRgb).toUpper());
            ++i;
        }
    }
};

// Cards under the soft glow at several strengths.
class Glows : public QWidget
{
public:
    // The fourth card ends at 20 + 3 * 135 + 110 = 535 px, leaving 25 px on the right and 50 px
    // below for the glow to spread without being clipped.
    Glows() { setFixedSize(560, 150); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double strengths[] = { 0.6, 0.7, 0.8, 1.0 };
        for (int i = 0; i < 4; ++i) {
            const QRectF card(20 + i * 135, 30, 110, 70);
            // Painted before the card, which then covers the middle and leaves only the glow
            // around its edges. Both use a radius of 14 so their corners match.
            ShadowPainter::paint(p, card, 14, AppGlow::soft(strengths[i]));
            p.setPen(QPen(c.border, 1));
            p.setBrush(c.surface);
            p.drawRoundedRect(card, 14, 14);
            p.setPen(c.text);
            p.setFont(textStyle(TextStyle::labelLarge));
            p.drawText(card, Qt::AlignCenter, QStringLiteral("×%1").arg(strengths[i]));
        }
    }
};

// The icons the shared components use, with their names.
class Icons : public QWidget
{
public:
    Icons() { setFixedSize(6 * 100, 2 * 78); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const char *names[] = { "add", "upload_file", "visibility", "visibility_off", "info_outline",
            "auto_awesome", "mic_none", "send", "close", "task_alt", "event", "chat_bubble_outline" };
        // The count must match the names above, and more than twelve would also need a taller
        // widget than the two rows set in the constructor.
        for (int i = 0; i < 12; ++i) {
            const QRectF cell(i % 6 * 100, i / 6 * 78, 100, 78);
            // The adjusted area is 42 px high, enough for the 32 px icon, and ends at 48, above
            // the name that starts at 50.
            MaterialIcons::paint(p, cell.adjusted(0, 6, 0, -30), QString::fromLatin1(names[i]), c.accent, 32);
            p.setPen(c.mutedText);
            p.setFont(textStyle(TextStyle::labelSmall));
            p.drawText(
                cell.adjusted(0, 50, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(names[i]));
        }
    }
};

} // namespace

KIVO_GALLERY_PAGE("theme")
{
    g.shot(QStringLiteral("palette"), new Swatches);
    g.shot(QStringLiteral("glow"), new Glows);
    g.shot(QStringLiteral("icons"), new Icons);

    // The theme change half-way through its 200 ms cross-fade, towards the other theme.
    using namespace std::chrono_literals;
    auto *w = g.window(QSize(440, 150));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(24, 24, 24, 24);
    l->addWidget(new QuickAccessTile(QStringLiteral("task_alt"), QStringLiteral("Tareas"), 100));
    l->addWidget(new PrimaryButton(QStringLiteral("Guardar")));
    w->show();
    g.settle();
    // Started only after the settle, so the time advanced below belongs to the fade. The target is
    // the opposite of the current theme, which makes the dark run fade to light and the light run
    // to dark.
    ThemeTransition::change(w, g.isDark() ? AppTheme::light() : AppTheme::dark());
    // Derived from the transition's own duration, so the picture stays half-way if that changes.
    g.advance(std::chrono::milliseconds(ThemeTransition::durationMs / 2));
    g.capture(QStringLiteral("change_halfway"), w);
}
