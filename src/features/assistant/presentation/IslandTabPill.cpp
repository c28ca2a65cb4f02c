/*
 * Paints one header tab by hand and animates it between the icon alone and the icon with its
 * label. m_selected flips at once in setSelected(); m_colour and m_label then run towards 0 or 1
 * and repaint the pill as they go. sizeHint() and paintEvent() both read m_label, so the room for
 * the text and the text itself grow together. A click does not select the pill: m_selected changes
 * only when the owner calls setSelected(). Screen readers get an accessible object, made by a
 * factory, that reads the same fields.
 */
#include "features/assistant/presentation/IslandTabPill.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppPalette.h"
#include "core/theme/IslandFrame.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr auto change = 220ms;
constexpr qreal pillHeight = 36;
constexpr qreal glyph = 20;
constexpr qreal sidePad = 10;
constexpr qreal labelGap = 8;

QFont labelFont()
{
    return fontOf(13.5, 600);
}

// A pill is announced as one button with its label and its selected state.
class PillAccessible : public QAccessibleWidget
{
public:
    explicit PillAccessible(IslandTabPill *pill) : QAccessibleWidget(pill, QAccessible::Button) { }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return pill()->label();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = pill()->isSelected();
        s.selected = pill()->isSelected();
        return s;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    // click() takes the button's usual path, so a press from a screen reader reaches the slots
    // connected to clicked().
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            pill()->click();
    }

private:
    IslandTabPill *pill() const { return static_cast<IslandTabPill *>(widget()); }
};

// Qt offers objects of other classes to this factory too, so it returns nullptr for them; the cast
// rests on the name test.
QAccessibleInterface *pillFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("kivo::IslandTabPill") && object && object->isWidgetType())
        return new PillAccessible(static_cast<IslandTabPill *>(object));
    return nullptr;
}

} // namespace

// Both values start at their end position, so a new pill shows its state without an animation.
IslandTabPill::IslandTabPill(IslandTab tab, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_tab(tab), m_selected(selected), m_colour(selected ? 1 : 0, this),
      m_label(selected ? 1 : 0, this)
{
    // The static initialiser runs once, so only the first pill installs the factory.
    static const bool factory = [] {
        QAccessible::installFactory(pillFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("islandTab_%1").arg(int(tab)));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(label());
    setAccessibleName(label());
    connect(&m_colour, &AnimatedValue::valueChanged, this, [this] { update(); });
    // The width depends on m_label, so the layout has to ask for sizeHint() again at each step; a
    // repaint alone would leave the label clipped to the old width.
    connect(&m_label, &AnimatedValue::valueChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void IslandTabPill::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_colour.animateTo(selected ? 1 : 0, AppMotion::of(change));
    m_label.animateTo(selected ? 1 : 0, AppMotion::of(change), &easing::easeOutCubic);
    // The bits name the states that changed, not their new values, so both are set on deselection
    // too. The new values come from PillAccessible::state(), which is why m_selected is set before
    // the event is sent.
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent e(this, changed);
    QAccessible::updateAccessibility(&e);
    update();
}

void IslandTabPill::setBadge(qint64 count)
{
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

QSize IslandTabPill::sizeHint() const
{
    const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(label());
    // With a label 50 wide: 40 when hidden, 69 halfway, 98 when shown.
    const qreal w = sidePad + glyph + (labelGap + text) * std::clamp(m_label.value(), 0.0, 1.0) + sidePad;
    return { int(std::ceil(std::max(w, pillHeight))), int(pillHeight) };
}

void IslandTabPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::clamp(m_colour.value(), 0.0, 1.0);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor back(255, 255, 255);
    // Selection and pointer add up: a selected pill has alpha 0.12, 0.16 under the mouse and 0.18
    // while pressed. Pressed wins over hovered.
    back.setAlphaF(float(0.12 * s + (isDown() ? 0.06 : underMouse() ? 0.04 : 0.0)));
    if (back.alphaF() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    if (hasFocus()) {
        QColor ring = AppPalette::dark().primary;
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks with the inset so that the ring keeps round ends: at a height of 36,
        // r is 35 high, the ring 33 and its radius 16.5.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
    const QColor fg = lerpColor(IslandFrame::secondaryTextColor(), QColor(Qt::white), s);
    const QRectF icon(sidePad, (pillHeight - glyph) / 2, glyph, glyph);
    MaterialIcons::paint(p, icon, islandTabIcon(m_tab), fg, glyph);
    const double shown = std::clamp(m_label.value(), 0.0, 1.0);
    if (shown > 0) {
        // The clip and the opacity must not reach the badge, which is painted afterwards.
        p.save();
        const QRectF text(icon.right() + labelGap, 0, width() - icon.right() - labelGap - sidePad + 1, pillHeight);
        p.setClipRect(text);
        p.setOpacity(shown);
        p.setFont(labelFont());
        p.setPen(fg);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label());
        p.restore();
    }
    if (m_badge > 0) {
        const QString count = m_badge > 99 ? QStringLiteral("99+") : QString::number(m_badge);
        const QFont f = fontOf(10, 700);
        const qreal w = std::max<qreal>(16, QFontMetricsF(f).horizontalAdvance(count) + 8);
        // Centred 2 to the right of the icon's edge: a badge 16 wide spans x 24 to 40. Its outline
        // in the island's fill sets it off from the icon.
        const QRectF badge(icon.right() - w / 2 + 2, icon.top() - 5, w, 16);
        p.setPen(QPen(IslandFrame::fillColor(), 2));
        p.setBrush(AppPalette::dark().danger);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(Qt::white);
        p.setFont(f);
        p.drawText(badge, Qt::AlignCenter, count);
    }
}

} // namespace kivo
