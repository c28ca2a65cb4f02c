/*
 * Draws one rail row and drives its hover, focus, press and selection looks, along with a floating
 * label that belongs to the row but lives in the window. Input events end in setHovered,
 * setFocused or setPressed, which drop repeats and then start an animation or refresh the label;
 * the animated values only ask for a repaint, and paintEvent reads the state afresh. While the row
 * is hovered or focused it filters events of itself and its ancestors, so the label can follow
 * moves and a missed leave is noticed. Selection is the button's checked state, set from outside
 * through setSelected.
 */
#include "features/shell/presentation/NavRailItem.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/MotionEffect.h"
#include "features/shell/presentation/DesktopEntrance.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace std::chrono_literals;

namespace kivo {

namespace {
// Both paintEvent and placeLabel cut the rounded box out of the widget with these two margins, so
// the label lines up with what is drawn.
constexpr int outerMargin = 10;
constexpr int rowGap = 3;
// The row's name starts this far into its rounded box: after the icon's inset, the icon and a gap.
constexpr int textInset = 12 + 21 + 10;
constexpr int labelPadding = 12;
// Fixed here and not taken from AppPalette, so the pill looks the same in each theme.
const QColor badgeColor = QColor::fromRgba(0xFF9333EA);
// A rail row is announced as one button with its label and its selected state (a checkable
// button would be announced as a check box).
class RailRowAccessible : public QAccessibleWidget
{
public:
    explicit RailRowAccessible(NavRailItem *row) : QAccessibleWidget(row, QAccessible::Button) { }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->label();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = row()->isSelected();
        s.pressed = row()->isDown();
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    // Replaces the base list, so press is the one action offered; it goes through click() and so
    // emits clicked just as a mouse click does.
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            row()->click();
    }

private:
    NavRailItem *row() const { return static_cast<NavRailItem *>(widget()); }
};

// Qt asks with the object's class name, namespace included, and then with those of its base
// classes. Null leaves other widgets to the other factories, and the exact name match is what
// makes the cast valid.
QAccessibleInterface *railRowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("kivo::NavRailItem") && object && object->isWidgetType())
        return new RailRowAccessible(static_cast<NavRailItem *>(object));
    return nullptr;
}

} // namespace

NavLabel::NavLabel(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("navLabel"));
    // The label lies over the content beside the rail; without this it would take hover and clicks
    // from the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void NavLabel::setText(const QString &text)
{
    m_text = text;
    resize(sizeHint());
    update();
}

QSize NavLabel::sizeHint() const
{
    // Measured in the font paintEvent draws with; change both together or the text stops fitting
    // its box.
    const QFontMetrics fm(textStyle(TextStyle::labelLarge));
    return { fm.horizontalAdvance(m_text) + 2 * labelPadding, fm.height() + 14 };
}

void NavLabel::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.surfaceAlt);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(colors.text);
    p.setFont(textStyle(TextStyle::labelLarge));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

NavRailItem::NavRailItem(QString icon, QString label, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_decoration(0.0, this), m_scale(1.0, this)
{
    // The factory is global to the application, so a function static installs it once, with the
    // first row built.
    static const bool installed = [] {
        QAccessible::installFactory(&railRowFactory);
        return true;
    }();
    (void)installed;
    setText(label);
    setAccessibleName(label);
    // Checkable only so assistive technology hears the selected state; a tap never toggles it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_decoration, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(&m_scale, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this] { updateDecoration(); });
}

// The label is a child of the window, not of the row, so it would outlive the row if it were not
// deleted here. If the window went first, the QPointer is already null and the delete does
// nothing.
NavRailItem::~NavRailItem()
{
    trackMoves(false);
    delete m_label.data();
}

// A change of the checked state emits toggled, which the constructor ties to updateDecoration.
// Since nextCheckState is empty, a click leaves the selection alone until the owner calls this.
void NavRailItem::setSelected(bool selected)
{
    if (selected != isChecked())
        setChecked(selected);
}

void NavRailItem::setBadge(std::optional<qint64> count)
{
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

// Absent, zero and negative counts give an empty text and so no pill; 99 gives "99" and 100 gives
// "99+".
QString NavRailItem::badgeText(std::optional<qint64> count)
{
    if (!count || *count <= 0)
        return {};
    return *count < 100 ? QString::number(*count) : QStringLiteral("99+");
}

NavLabel *NavRailItem::floatingLabel() const
{
    return m_label && m_label->isVisible() ? m_label.data() : nullptr;
}

// The height is 44 + 2 * 3 = 50, and the Fixed vertical policy holds the row to it; rows stacked
// without spacing thus show 6 px between their boxes.
QSize NavRailItem::sizeHint() const
{
    return { 220, rowHeight + 2 * rowGap };
}

QSize NavRailItem::minimumSizeHint() const
{
    return { 2 * outerMargin + 40, rowHeight + 2 * rowGap };
}

void NavRailItem::updateDecoration()
{
    const bool on = isChecked() || m_hovered || m_focused;
    m_decoration.animateTo(on ? 1.0 : 0.0, AppMotion::of(220ms), &easing::easeOutBack);
}

void NavRailItem::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF row = QRectF(rect()).adjusted(outerMargin, rowGap, -outerMargin, -rowGap);
    const double scale = m_scale.value();
    // Scales about the centre of the box, not the widget's origin, so a pressed row shrinks in
    // place.
    if (scale != 1.0) {
        p.translate(row.center());
        p.scale(scale, scale);
        p.translate(-row.center());
    }
    // easeOutBack runs past its target before settling, and an alpha factor outside 0 to 1 is not
    // usable.
    const double decoration = std::clamp(m_decoration.value(), 0.0, 1.0);
    if (decoration > 0) {
        QColor fill = colors.surfaceAlt;
        fill.setAlphaF(fill.alphaF() * decoration);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(row, 14, 14);
    }
    if (m_focused) {
        p.setPen(QPen(colors.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(row.adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    }
    const bool selected = isChecked();
    // The 12 and 21 here, and the 10 taken off the label's width below, are the parts of
    // textInset; change them together.
    const QRectF iconBox(row.left() + 12, row.center().y() - 10.5, 21, 21);
    MaterialIcons::paint(p, iconBox, m_icon, selected ? colors.accent : colors.mutedText, 21);

    const QString badge = badgeText(m_badge);
    // The right limit for the label. In a 220 px row the box spans 10 to 210, so without a badge
    // the limit is 198 and the label gets 198 - 43 - 10 = 145 px. An 18 px pill starts at 180,
    // moves the limit to 172 and leaves 119 px.
    qreal right = row.right() - 12;
    if (!badge.isEmpty()) {
        const QFont f = textStyle(TextStyle::labelSmall);
        const QFontMetricsF fm(f);
        const qreal w = std::max<qreal>(18, fm.horizontalAdvance(badge) + 12);
        const QRectF pill(right - w, row.center().y() - 9, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(badgeColor);
        p.drawRoundedRect(pill, 9, 9);
        p.setPen(Qt::white);
        p.setFont(f);
        p.drawText(pill, Qt::AlignCenter, badge);
        right = pill.left() - 8;
    }
    const QFont font = textStyle(TextStyle::bodyMedium, selected ? 700 : 500);
    p.setFont(font);
    p.setPen(selected ? colors.accent : colors.text);
    const QRectF labelBox(row.left() + textInset, row.top(), std::max<qreal>(0, right - iconBox.right() - 10), row.height());
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, labelBox.width());
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void NavRailItem::setHovered(bool on)
{
    if (on == m_hovered)
        return;
    m_hovered = on;
    updateDecoration();
    updateLabel();
}

void NavRailItem::setFocused(bool on)
{
    if (on == m_focused)
        return;
    m_focused = on;
    updateDecoration();
    // The ring is drawn straight from m_focused, and on a row already selected or hovered the
    // decoration has no change to animate, so the repaint is asked for here.
    update();
    updateLabel();
}

void NavRailItem::setPressed(bool on)
{
    if (on == m_pressed)
        return;
    m_pressed = on;
    m_scale.animateTo(on ? 0.97 : 1.0, AppMotion::of(150ms), &easing::easeOut);
}

void NavRailItem::updateLabel()
{
    const bool wanted = m_hovered || m_focused;
    // Comes before the opacity check on purpose: a row still fading in must already listen to the
    // entrance, whose steps call this method again until the label may show.
    trackMoves(wanted);
    // No label beside a row that is still fading in with the entrance: it would float beside nothing.
    const bool show = wanted && drawnInFull();
    if (!show) {
        if (m_label)
            m_label->hide();
        return;
    }
    QWidget *top = window();
    if (!top || top == this)
        return;
    // Built on first need, and again when the row has moved to another window, as a label can only
    // float inside its own parent.
    if (!m_label || m_label->parentWidget() != top) {
        delete m_label.data();
        m_label = new NavLabel(top);
    }
    // One label at a time: a row whose leave went missing keeps none standing beside the next.
    for (NavLabel *other : top->findChildren<NavLabel *>(Qt::FindDirectChildrenOnly))
        if (other != m_label)
            other->hide();
    m_label->setText(text());
    placeLabel();
    m_label->show();
    m_label->raise();
}

void NavRailItem::placeLabel()
{
    QWidget *top = window();
    if (!m_label || !top || m_label->parentWidget() != top)
        return;
    // Beside the row, its left centre 6 px right of the row's right centre. A child of the window,
    // so neither the rail nor the content clips it and it stands over an open panel too.
    const QRect row = rect().adjusted(outerMargin, rowGap, -outerMargin, -rowGap);
    // For a 220 by 50 row at (0, 100) in the window, the anchor is (10 + 200 + 6, 100 + 3 + 22) =
    // (216, 125); a label 30 px high then starts at y = 110. x() + width() is used because
    // QRect::right() is one pixel less.
    const QPoint anchor = mapTo(top, QPoint(row.x() + row.width() + 6, row.y() + row.height() / 2));
    const QSize size = m_label->sizeHint();
    m_label->setGeometry(anchor.x(), anchor.y() - size.height() / 2, size.width(), size.height());
}

// Opacity on an ancestor fades the row as well, so the whole chain below the window has to be
// opaque.
bool NavRailItem::drawnInFull() const
{
    for (const QWidget *w = this; w && !w->isWindow(); w = w->parentWidget()) {
        if (MotionEffect::lookOf(w).opacity < 1.0)
            return false;
    }
    return true;
}

// The row moved or was resized: a row that moved away from under a resting pointer is no longer
// hovered (the toolkit reports no leave for that), and the label keeps beside the row.
void NavRailItem::followGeometry()
{
    if (m_hovered && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        // This already refreshes the label through updateLabel: hidden, or placed again if the row
        // still has keyboard focus. Hence the return.
        setHovered(false);
        return;
    }
    placeLabel();
}

void NavRailItem::trackMoves(bool on)
{
    if (!on) {
        for (const QPointer<QWidget> &w : m_tracked) {
            if (w)
                w->removeEventFilter(this);
        }
        m_tracked.clear();
        disconnect(m_entrance);
        return;
    }
    // updateLabel calls this with true on each entrance step; without this check filters and
    // connections would pile up.
    if (!m_tracked.empty())
        return;
    for (QWidget *w = this; w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_tracked.emplace_back(w);
    }
    // The entrance fades the row in: the label shows once it is drawn in full.
    m_entrance = connect(DesktopEntrance::of(this), &DesktopEntrance::valueChanged, this, [this] { updateLabel(); });
}

bool NavRailItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        followGeometry();
    } else if (event->type() == QEvent::ParentChange) {
        // The rows moved into a scroll area: watch the new ancestors.
        trackMoves(false);
        trackMoves(m_hovered || m_focused);
        placeLabel();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void NavRailItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void NavRailItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

// Other reasons, such as the window becoming active again, leave the ring off too.
void NavRailItem::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // A row focused by a click shows no focus ring; one reached with the keyboard does.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason)
        setFocused(true);
}

void NavRailItem::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    setFocused(false);
}

void NavRailItem::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    // The base class has just decided whether the press counts; a right click leaves the button up
    // and so does not shrink the row.
    if (isDown())
        setPressed(true);
}

void NavRailItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Before the base call, which can emit clicked: the row is already on its way back when the
    // handlers run.
    setPressed(false);
    QAbstractButton::mouseReleaseEvent(event);
}

// Return and Enter click at once; Space stays with the base class, which clicks on release.
void NavRailItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// A row hidden in mid-press may get no release, and the label, being the window's child, does not
// hide along with the row.
void NavRailItem::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    setPressed(false);
    if (m_label)
        m_label->hide();
}

} // namespace kivo
