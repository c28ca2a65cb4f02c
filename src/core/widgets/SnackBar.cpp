/*
 * Paints a message and an optional action by hand in one widget, without child labels or buttons.
 * The size hint, the height for a width and the painting share the same fonts and paddings, so a
 * change to one has to be carried to the others. Painting and click testing both ask for the
 * action's rectangle afresh, which keeps the target under its label. A strength from 0 to 1 fades
 * bar and shadow together.
 */
#include "core/widgets/SnackBar.h"

#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/TextPaint.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {
// SnackBarHost caps the bar with a 560 of its own; change both together.
constexpr int maxWidth = 560;
constexpr int padH = 16;
constexpr int padV = 14;

QFont messageFont()
{
    return textStyle(TextStyle::bodyMedium);
}
QFont actionFont()
{
    return textStyle(TextStyle::labelLarge, 600);
}
} // namespace

SnackBar::SnackBar(const QString &message, const QString &actionLabel, QWidget *parent)
    : QWidget(parent), m_message(message), m_shown(PlainLabel::isolate(message)), m_action(actionLabel)
{
    setAccessibleName(PlainLabel::capped(message));
    setAttribute(Qt::WA_NoSystemBackground);
    m_shadow = new GlowCaster(this, { BoxShadow { QColor(0, 0, 0, 70), QPointF(0, 4), 14 } }, 12);
}

QRect SnackBar::actionRect() const
{
    // The null rect contains no point, so mouseReleaseEvent needs no separate test for a bar
    // without an action.
    if (m_action.isEmpty())
        return {};
    const int w = int(std::ceil(QFontMetricsF(actionFont()).horizontalAdvance(m_action))) + 24;
    return QRect(width() - w - 8, (height() - 36) / 2, w, 36);
}

int SnackBar::heightForWidth(int width) const
{
    // 32 is actionRect's 24 of padding plus its 8 to the edge. Painting leaves a further 8 before
    // the action but no padH on the right: for a bar of 400 and an action of 40, text is measured
    // at 296 and painted at 304, so the height errs towards more room.
    const int actionWidth
        = m_action.isEmpty() ? 0 : int(QFontMetricsF(actionFont()).horizontalAdvance(m_action)) + 32;
    const qreal textWidth = width - 2 * padH - actionWidth;
    const qreal h = wrappedHeight(m_shown, messageFont(), textWidth, 3);
    // A text 20 high gives 20 + 28 = 48; anything lower is held at 48.
    return std::max(48, int(std::ceil(h)) + 2 * padV);
}

QSize SnackBar::sizeHint() const
{
    const int actionWidth
        = m_action.isEmpty() ? 0 : int(QFontMetricsF(actionFont()).horizontalAdvance(m_action)) + 32;
    const int w
        = int(std::ceil(QFontMetricsF(messageFont()).horizontalAdvance(m_shown))) + 2 * padH + actionWidth;
    return { std::min(w, maxWidth), heightForWidth(std::min(w, maxWidth)) };
}

void SnackBar::setEntrance(double t)
{
    m_entrance = t;
    m_shadow->setStrength(t);
    update();
}

void SnackBar::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    // The inverse of the window: dark on light themes, light on dark ones.
    const bool darkTheme = c.background.lightnessF() < 0.5;
    const QColor fill = c.text;
    const QColor ink = c.background;
    // On a dark theme the bar itself is light, so its action needs the light palette's accent.
    const QColor action = darkTheme ? AppPalette::light().accent : c.glow;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_entrance);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);

    const QRect act = actionRect();
    const qreal textRight = act.isNull() ? width() - padH : act.left() - 8;
    const QStringList lines = wrapLines(m_shown, messageFont(), textRight - padH, 3);
    const qreal textHeight = QFontMetricsF(messageFont()).height() * lines.size();
    p.setPen(ink);
    paintLines(p, QRectF(padH, (height() - textHeight) / 2, textRight - padH, textHeight), lines,
        messageFont(), Qt::AlignLeft);
    if (!act.isNull()) {
        p.setPen(action);
        p.setFont(actionFont());
        p.drawText(act, Qt::AlignCenter, m_action);
    }
}

void SnackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // The base call below still runs on this bar, so a slot must not delete it outright;
    // SnackBarHost uses deleteLater.
    if (actionRect().contains(event->position().toPoint()))
        emit actionTriggered();
    QWidget::mouseReleaseEvent(event);
}

} // namespace kivo
