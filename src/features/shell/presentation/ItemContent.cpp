/*
 * Shows an item's screen and, where the item has a reload action, adds a pull to refresh to it. An
 * event filter on the screen's widgets turns left drags and wheel turns at the top into one
 * offset, which setPullOffset hands to the circle for its arc, visibility and position. A drag let
 * go far enough, or one notch of the wheel, calls refresh, and m_refreshing then blocks another
 * reload until endRefresh. Without an action there is no filter and no circle.
 */
#include "features/shell/presentation/ItemContent.h"

#include "core/async/Launch.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/shell/domain/ShellCatalogue.h"
#include "features/shell/presentation/ShellScreens.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace kivo {

// --- PullIndicator ------------------------------------------------------------------------------------

PullIndicator::PullIndicator(QWidget *parent) : QWidget(parent), m_spin(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("pullIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The 8 extra leave 4 on each side of the 40 wide disc, room for the shadow that paintEvent
    // shifts down by 1.5.
    setFixedSize(diameter + 8, diameter + 8);
    // A turn a second, like the first-load spinner; it is feedback, so it turns under reduced motion too.
    m_spin->setDuration(1000ms);
    m_spin->setLooping(true);
    connect(m_spin, &TimedAnimation::valueChanged, this, [this] { update(); });
    hide();
}

void PullIndicator::setPull(double fraction)
{
    m_pull = std::clamp(fraction, 0.0, 1.0);
    update();
}

// A hidden circle only records the flag here and showEvent starts the turning. refresh relies on
// this, since it sets spinning before setPullOffset makes the circle visible.
void PullIndicator::setSpinning(bool spinning)
{
    m_spinning = spinning;
    if (spinning && isVisible())
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void PullIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // hideEvent stops the animation but leaves m_spinning set, so a page shown again during a
    // reload goes on turning from the animation's current value.
    if (m_spinning && !m_spin->isRunning())
        m_spin->start(m_spin->value());
}

void PullIndicator::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}

void PullIndicator::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -4);
    // A soft shadow under the disc, as the platform's own indicator has.
    QColor shade(0, 0, 0, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(disc.translated(0, 1.5));
    p.setBrush(colors.surface);
    p.setPen(QPen(colors.border, 1));
    p.drawEllipse(disc);
    const QRectF arc = disc.adjusted(10, 10, -10, -10);
    if (m_spinning)
        paintProgressArc(p, arc, colors.accent, stroke, m_spin->value(), 0.3);
    else
        paintProgressArc(p, arc, colors.accent, stroke, 0.0, 0.8 * m_pull);
}

// --- ItemContent ----------------------------------------------------------------------------------------

ItemContent::ItemContent(ProviderContainer &container, const ShellItem &item, const Account &account, QWidget *parent)
    : QWidget(parent), m_item(item), m_action(reloadFor(container, item, account))
{
    // m_item is a reference, so the item passed in has to outlive this widget.
    setObjectName(QStringLiteral("itemContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ShellContent shown = shellContentFor(container, item, account, this, arrivalFormFor(container, item));
    m_content = shown.widget;
    QWidget *page = m_content;
    // A screen without a scroll area of its own gets a scrolling page, so a pull reaches it too.
    if (m_action && !m_content->findChild<QAbstractScrollArea *>() && !qobject_cast<QAbstractScrollArea *>(m_content)) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("itemScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(m_content);
        // setWidget turns the content's background fill on, so it has to be switched off after
        // that call, not before.
        m_content->setAutoFillBackground(false);
        page = scroll;
    }
    column->addWidget(page);
    // The indicator itself is made at the first pull: most pages are never pulled.
    if (m_action)
        watchTree(page);
}

void ItemContent::watchTree(QObject *object)
{
    // Mouse events go to the innermost widget, so a filter on the page alone would miss presses on
    // its children. Widgets added later come in through ChildAdded; installing the filter again on
    // the same object does not double it.
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watchTree(child);
    }
}

// The first scroll area around the object that scrolls vertically; none when the screen keeps its
// own pull there.
QAbstractScrollArea *ItemContent::pullAreaFor(QObject *object) const
{
    QAbstractScrollArea *area = nullptr;
    for (auto *w = qobject_cast<QWidget *>(object); w && w != this; w = w->parentWidget()) {
        // The walk goes on outwards after an area is found, because a marked ancestor further out
        // still switches the pull off.
        if (w->property(ownPullProperty).toBool())
            return nullptr;
        auto *a = qobject_cast<QAbstractScrollArea *>(w);
        if (!area && a && a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            area = a;
    }
    return area;
}

// At the top of this area and of every scrolling area around it, so a nested strip at rest does
// not pull while the page around it is scrolled down.
bool ItemContent::atTop(QAbstractScrollArea *area) const
{
    for (QWidget *w = area; w && w != this; w = w->parentWidget()) {
        auto *a = qobject_cast<QAbstractScrollArea *>(w);
        if (!a || a->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        const QScrollBar *bar = a->verticalScrollBar();
        if (bar->value() > bar->minimum())
            return false;
    }
    return true;
}

bool ItemContent::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watchTree(child);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || m_refreshing)
            break;
        QAbstractScrollArea *area = pullAreaFor(watched);
        if (!area || !atTop(area))
            break;
        // The press is only noted and passed on, so a plain click still reaches the widget under
        // the cursor. The area is held by a QPointer, which turns null if the page deletes it
        // during the drag.
        m_dragArea = area;
        m_dragStart = e->globalPosition();
        m_tracking = true;
        m_pulling = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_tracking || !(e->buttons() & Qt::LeftButton))
            break;
        const double dy = e->globalPosition().y() - m_dragStart.y();
        if (!m_pulling && dy > 8 && m_dragArea && atTop(m_dragArea))
            m_pulling = true;
        if (!m_pulling)
            break;
        // The circle follows at half the drag, up to the distance that starts a reload and a little more.
        setPullOffset(std::clamp(dy * 0.5, 0.0, triggerDistance * 0.75));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_tracking)
            break;
        m_tracking = false;
        if (!m_pulling)
            break;
        m_pulling = false;
        // The offset is half the drag, so the limit of 40 means 80 pixels of travel; letting go
        // after 60 pixels gives 30 and the circle goes away.
        if (m_offset >= triggerDistance / 2.0)
            refresh();
        else
            setPullOffset(0);
        return true;
    }
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        const int dy = e->angleDelta().y();
        QAbstractScrollArea *area = pullAreaFor(watched);
        if (dy <= 0 || !area || !atTop(area)) {
            // Turning down, or being away from the top, discards a partly built turn, so leftovers
            // cannot add up to a reload later. A running reload or drag keeps its circle.
            m_wheel = 0;
            if (!m_refreshing && !m_pulling)
                setPullOffset(0);
            break;
        }
        if (m_refreshing)
            return true;
        // Upward turns at the top: one notch's worth starts the reload.
        m_wheel += dy;
        // Fine-grained wheels send parts of a notch: with steps of 40 the first two give offsets
        // of about 13 and 27, and the third reaches 120 and reloads.
        if (m_wheel >= 120) {
            m_wheel = 0;
            refresh();
        } else {
            setPullOffset(triggerDistance / 2.0 * m_wheel / 120.0);
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

PullIndicator *ItemContent::ensureIndicator()
{
    if (!m_indicator && m_action)
        m_indicator = new PullIndicator(this);
    return m_indicator;
}

void ItemContent::setPullOffset(double offset)
{
    m_offset = offset;
    if (offset > 0)
        ensureIndicator();
    if (!m_indicator)
        return;
    m_indicator->setPull(offset / (triggerDistance / 2.0));
    m_indicator->setVisible(offset > 0 || m_refreshing);
    if (m_indicator->isVisible())
        m_indicator->raise();
    placeIndicator();
}

void ItemContent::placeIndicator()
{
    if (!m_indicator)
        return;
    // From just above the top edge down to 16 below it while the reload runs.
    const double rest = 16;
    // With a circle 48 high, offset 0 gives -48, 20 gives -16 and 40 gives 16; a drag on to 60
    // would give 48 and is held at 28 by the min below.
    const double y = m_refreshing ? rest : -m_indicator->height() + m_offset * (rest + m_indicator->height()) / (triggerDistance / 2.0);
    m_indicator->move((width() - m_indicator->width()) / 2, int(std::round(std::min(y, rest + 12.0))));
}

void ItemContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

void ItemContent::refresh()
{
    if (!m_action || m_refreshing)
        return;
    m_refreshing = true;
    ensureIndicator()->setSpinning(true);
    setPullOffset(triggerDistance / 2.0);
    QPointer<ItemContent> self(this);
    // The coroutine gets its own copy of the action and a QPointer, because this widget can be
    // destroyed while the reload is waiting.
    ReloadAction action = *m_action;
    // Success and failure both end in endRefresh; if a failed reload skipped it, m_refreshing
    // would stay set and block further pulls.
    launch(
        [self, action]() -> QCoro::Task<> {
            QCoro::Task<> reload = action();
            co_await std::move(reload);
            if (self)
                self->endRefresh();
        },
        [self](std::exception_ptr) {
            if (self)
                self->endRefresh();
        });
}

void ItemContent::endRefresh()
{
    // The flag is cleared first, otherwise setPullOffset(0) would keep the circle visible. The
    // circle exists by now, since refresh made it before launching.
    m_refreshing = false;
    m_indicator->setSpinning(false);
    setPullOffset(0);
}

} // namespace kivo
