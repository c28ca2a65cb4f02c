/*
 * Shows one notice as a card that grows in, stays a while and shrinks away, then reports how it
 * ended. The first show starts the entrance; its end starts the stay timer, which a pointer over
 * the island holds back. The timer and the buttons all go through leave(), which runs the exit and
 * then the one callback it was given. A single progress value from 0 to 1 drives the size and the
 * opacities. On each step frame() turns it into a position, a repaint area and the choice between
 * the live child widgets and a still picture of them, which paintEvent() draws while the card
 * moves.
 */
#include "features/assistant/presentation/IslandNotice.h"

#include "core/async/Scheduler.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/IslandFrame.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/presentation/IslandParts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr auto entranceTime = 460ms;
constexpr auto exitTime = 300ms;
constexpr auto stayTime = 8000ms;
constexpr qreal noticeRadius = 32;

constexpr IslandFrame::Growth noticeGrowth { QSizeF(IslandNotice::cardSize), noticeRadius };

// The control value 1.18 lies above 1, so the curve runs about 1 % past full size before it
// settles. The result is not clamped: the island may briefly be larger than cardSize.
double noticeGrow(double x)
{
    return easing::cubicBezier(0.18, 1.18, 0.32, 1.0, x);
}

// Qt asks the factory about a class name and its base classes. The name has to match the
// meta-object's, namespace included; for other names nullptr lets Qt go on to its next choice. The
// role makes screen readers treat the card as an alert.
QAccessibleInterface *noticeAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("kivo::IslandNotice") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

IconButton *iconButton(const char *name, const char *icon, const QString &tip, QWidget *parent)
{
    auto *b = new IconButton(QString::fromLatin1(icon), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(30, 30);
    b->setIconPixelSize(18);
    b->setIconColor(IslandFrame::secondaryTextColor());
    return b;
}

} // namespace

// The callbacks are kept apart from the animation state. Nothing derived from the progress is
// stored: size and opacities are worked out from t() on each call, so the painting, the hit test
// and the getters agree within a step.
struct IslandNotice::Private
{
    NoticePtr notice;
    std::function<void()> onDone;
    std::function<void()> onClose;
    std::function<void()> onOpen;
    std::function<void()> onSnooze;
    QWidget *content = nullptr;
    PlainLabel *message = nullptr;
    TimedAnimation *forward = nullptr;
    TimedAnimation *back = nullptr;
    TimerHandle stay;
    bool started = false;
    bool reduced = false;
    bool leaving = false;
    bool inside = false;
    bool entered = false;
    // True between the end of the entrance and the start of the exit, when the real child widgets
    // are drawn instead of the picture. Only frame() changes it, so it can lag behind entered and
    // leaving until the next step.
    bool live = false;
    QPixmap picture;
    QRect drawn; // where the picture draws anything
    QRect painted;
    int paints = 0;

    // Runs from 0 to 1 on the way in and back to 0 on the way out, whichever animation is in
    // charge.
    double t() const { return leaving ? 1.0 - back->value() : forward->value(); }
    // With reduced motion the card keeps its full size and only fades.
    double size() const
    {
        if (reduced)
            return 1.0;
        return leaving ? easing::easeInCubic(t()) : noticeGrow(t());
    }
    // The island is opaque after the first fifth of the way: at t 0.1 it is 0.5, from t 0.2 on it
    // is 1.
    double island() const { return reduced ? t() : std::min(1.0, 5 * t()); }
    // The content waits for the second half of the growth: at t 0.5 it is 0, at 0.75 it is 0.5, at
    // 1 it is 1. On the way out the same rule hides it before the island has shrunk far.
    double contentShown() const
    {
        if (reduced)
            return t();
        return t() <= 0.5 ? 0.0 : std::min(1.0, (t() - 0.5) * 2);
    }
    double glow() const { return 0.28 * contentShown(); }
};

IslandNotice::IslandNotice(NoticePtr notice, std::function<void()> onDone, std::function<void()> onClose,
    std::function<void()> onOpen, std::function<void()> onSnooze, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    // A function-local static, so the factory is installed with the first card and not again for
    // later ones.
    static const bool factory = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("islandNotice"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and crossing the island's edge
    // inside the widget would go unnoticed.
    setMouseTracking(true);
    d->notice = std::move(notice);
    d->onDone = std::move(onDone);
    d->onClose = std::move(onClose);
    d->onOpen = std::move(onOpen);
    d->onSnooze = std::move(onSnooze);

    d->content = new QWidget(this);
    d->content->setObjectName(QStringLiteral("islandNoticeContent"));
    d->content->setFixedSize(cardSize);
    d->content->installEventFilter(this);
    auto *row = new QHBoxLayout(d->content);
    row->setContentsMargins(12, 0, 18, 0);
    row->setSpacing(12);
    auto *mascot = new IslandMascotSlot(72, d->notice->event.expression(), d->content);
    mascot->setProperty("kivoDecorative", true);
    row->addWidget(mascot, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    auto *title = new IslandTextLine(
        PlainLabel::isolate(d->notice->shownTitle()), fontOf(15, 700), IslandFrame::textColor(), d->content);
    title->setObjectName(QStringLiteral("islandNoticeTitle"));
    texts->addWidget(title);
    auto *message = new PlainLabel(PlainLabel::Lines::wrap, d->content);
    message->setObjectName(QStringLiteral("islandNoticeMessage"));
    message->setMaxLines(2);
    // Top-aligned: a text cut after two lines starts at its first line.
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setText(d->notice->message);
    message->setFont(fontOf(13, 400));
    paintIslandText(message, IslandFrame::secondaryTextColor());
    texts->addWidget(message);
    texts->addStretch();
    row->addLayout(texts, 1);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(6);
    actions->addStretch();
    auto *icons = new QHBoxLayout;
    icons->setSpacing(2);
    icons->addStretch();
    // Without a snooze callback there is no button, and the width sum below counts one icon
    // instead of two.
    if (d->onSnooze) {
        auto *snooze = iconButton("islandNoticeSnooze", "snooze", QStringLiteral("Posponer 10 minutos"), d->content);
        connect(snooze, &QAbstractButton::clicked, this, [this] { leave(d->onSnooze); });
        icons->addWidget(snooze);
    }
    auto *close = iconButton("islandNoticeClose", "close", QStringLiteral("Cerrar"), d->content);
    connect(close, &QAbstractButton::clicked, this, [this] { leave(d->onClose); });
    icons->addWidget(close);
    actions->addLayout(icons);
    auto *open = new QPushButton(QStringLiteral("Ver"), d->content);
    open->setObjectName(QStringLiteral("islandNoticeOpen"));
    open->setCursor(Qt::PointingHandCursor);
    open->setFixedHeight(30);
    open->setMinimumWidth(68);
    open->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #ffffff; color: #000000; border: none; border-radius: 15px;"
        " padding: 0px 18px; font-size: 13px; font-weight: 700; }"
        "QPushButton:hover { background-color: #e9e7f2; }"
        "QPushButton:pressed { background-color: #d6d3e3; }"
        "QPushButton:focus { border: 2px solid #b9b5cc; }"));
    connect(open, &QAbstractButton::clicked, this, [this] { leave(d->onOpen); });
    actions->addWidget(open, 0, Qt::AlignRight);
    actions->addStretch();
    row->addLayout(actions);
    // The texts get the width the rest leaves, and the message at most two lines of it: a long text
    // never pushes the title out of the card.
    open->ensurePolished();
    const QMargins margins = row->contentsMargins();
    // The column is as wide as its wider row: two icons need 2 * 30 + 2 = 62, and "Ver" is
    // measured after its style sheet has set font and padding. With a mascot of 72 and a column of
    // 68 the texts get 404 - 12 - 18 - 72 - 24 - 68 = 210.
    const int actionsWidth = std::max(open->sizeHint().width(), (d->onSnooze ? 2 : 1) * 30 + 2);
    const int textWidth = cardSize.width() - margins.left() - margins.right() - mascot->width()
        - 2 * row->spacing() - actionsWidth;
    title->setFixedWidth(textWidth);
    message->setFixedWidth(textWidth);
    d->message = message;
    // Needs d->message and the fixed width set first, since the height follows from how the text
    // wraps at that width.
    fitMessage();
    // The style sheets polish the label once it is in the window, which may change its font.
    message->installEventFilter(this);
    setContentDrawn(d->content, false);

    setAccessibleName(d->notice->shownTitle());
    setAccessibleDescription(d->notice->message);
    d->forward = new TimedAnimation(this);
    d->forward->setDuration(entranceTime);
    d->back = new TimedAnimation(this);
    d->back->setDuration(exitTime);
    connect(d->forward, &TimedAnimation::valueChanged, this, &IslandNotice::frame);
    connect(d->back, &TimedAnimation::valueChanged, this, &IslandNotice::frame);
    // entered is set before frame(), which reads it to switch to the live widgets. The stay is
    // counted from here and not from the first show, so the entrance takes nothing from it.
    connect(d->forward, &TimedAnimation::finished, this, [this] {
        if (d->leaving)
            return;
        d->entered = true;
        frame();
        wait();
    });
}

IslandNotice::~IslandNotice() = default;

const NoticePtr &IslandNotice::notice() const
{
    return d->notice;
}

QSize IslandNotice::sizeHint() const
{
    return { 440, 132 };
}

// Painting, placing the content and the hover test share this rectangle, so what reacts to the
// pointer is what is seen.
QRectF IslandNotice::islandRect() const
{
    return noticeGrowth.rectAt(QRectF(rect()), d->size());
}

double IslandNotice::timelineValue() const
{
    return d->t();
}

double IslandNotice::islandOpacity() const
{
    return d->island();
}

double IslandNotice::contentOpacity() const
{
    return d->contentShown();
}

double IslandNotice::glowOpacity() const
{
    return d->glow();
}

bool IslandNotice::entranceComplete() const
{
    return d->entered;
}

bool IslandNotice::isLeaving() const
{
    return d->leaving;
}

bool IslandNotice::isPointerInside() const
{
    return d->inside;
}

bool IslandNotice::stayTimerRunning() const
{
    return d->stay.isActive();
}

bool IslandNotice::isAtRest() const
{
    return d->live;
}

int IslandNotice::paintCount() const
{
    return d->paints;
}

// A card hidden and shown again neither replays its entrance nor announces itself twice. The
// reduced-motion setting is read here once, so a change during the card's life cannot switch
// curves midway.
void IslandNotice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (d->started)
        return;
    d->started = true;
    d->reduced = MotionSettings::current().reducedMotion();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    d->forward->start(0.0);
}

void IslandNotice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frame();
}

// Runs on each animation step, on resize and at the end of the entrance.
void IslandNotice::frame()
{
    const QRectF island = islandRect();
    const bool live = d->entered && !d->leaving;
    if (live != d->live) {
        d->live = live;
        // The picture is taken afresh for the exit: the buttons may look hovered by then.
        d->picture = QPixmap();
    }
    setContentDrawn(d->content, live);
    d->content->move(contentAnchoredRight(island, cardSize));
    // Taken once per phase, and not before the content begins to show. An exit that starts in the
    // first half of the entrance therefore needs no picture at all.
    if (!live && d->picture.isNull() && d->contentShown() > 0)
    {
        d->picture = islandPicture(d->content, devicePixelRatioF());
        d->drawn = IslandFrame::drawnBounds(d->picture);
    }
    const QRect dirty = islandDirtyRect(island);
    // The previous area is repainted too; otherwise a shrinking island would leave its old edge
    // behind.
    update(dirty.united(d->painted));
    d->painted = dirty;
}

void IslandNotice::paintEvent(QPaintEvent *)
{
    const double opacity = d->island();
    if (opacity <= 0)
        return;
    ++d->paints;
    QPainter p(this);
    const QRectF island = islandRect();
    const qreal radius = noticeGrowth.radiusAt(d->size());
    IslandFrame::paintGlow(p, island, radius, AppPalette::of(this).primary, d->glow(), opacity >= 1);
    // At rest the child widgets draw themselves over the frame, and a picture as well would draw
    // the content twice.
    const QPixmap *picture = d->live ? nullptr : &d->picture;
    IslandFrame::paint(p, island, radius, opacity, picture, contentAnchoredRight(island, cardSize), d->contentShown(), d->drawn);
}

// Starts the stay over from the beginning, cancelling a timer still running so that two never
// overlap.
void IslandNotice::wait()
{
    d->stay.cancel();
    if (d->inside || d->leaving)
        return;
    d->stay = Scheduler::current().after(stayTime, this, [this] { leave(d->onDone); });
}

// Repeated moves on the same side change nothing, so they do not restart the timer. Before the
// entrance is over, a pointer that goes away starts no timer; the end of the entrance does that.
void IslandNotice::hover(bool inside)
{
    if (inside == d->inside)
        return;
    d->inside = inside;
    if (inside)
        d->stay.cancel();
    else if (d->entered)
        wait(); // a full 8 seconds again
}

// The widget is larger than its card (440 x 132 against 404 x 100), so entering it is not yet
// being over the island.
void IslandNotice::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    hover(islandRect().contains(event->position()));
}

void IslandNotice::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hover(false);
}

void IslandNotice::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    hover(islandRect().contains(event->position()));
}

// A short text keeps its own height and a long one is capped at two lines. With a line spacing of
// 17 the cap is 2 * 17 + 1 = 35.
void IslandNotice::fitMessage()
{
    PlainLabel *message = d->message;
    message->setFixedHeight(
        std::min(message->heightForWidth(message->width()), 2 * message->fontMetrics().lineSpacing() + 1));
}

// A filter sees an event before the watched widget does, so the new height is computed through a
// queued call, once the label has its new font.
bool IslandNotice::eventFilter(QObject *watched, QEvent *event)
{
    // After the label itself has taken the change in.
    if (watched == d->message && (event->type() == QEvent::FontChange || event->type() == QEvent::Polish))
        QMetaObject::invokeMethod(this, &IslandNotice::fitMessage, Qt::QueuedConnection);
    // The pointer may come onto the card straight over its content.
    if (watched == d->content && event->type() == QEvent::Enter)
        hover(true);
    // The events are only observed and still reach the label and the content.
    return QWidget::eventFilter(watched, event);
}

void IslandNotice::leave(std::function<void()> callback)
{
    // Only the first way out counts.
    if (d->leaving)
        return;
    // Read before leaving is set, because t() then switches to the exit animation.
    const double from = d->t();
    d->leaving = true;
    d->stay.cancel();
    d->forward->stop();
    // Connected only now, with the chosen callback, so the exit's end cannot report any other
    // outcome.
    connect(d->back, &TimedAnimation::finished, this, [callback = std::move(callback)] {
        // The connection goes with the card: a card that is gone calls nothing.
        if (callback)
            callback();
    });
    // The exit picks up where the entrance stopped: left at t 0.4, it starts at 0.6, and 1 - 0.6
    // gives 0.4 again.
    d->back->start(1.0 - from);
}

} // namespace kivo
