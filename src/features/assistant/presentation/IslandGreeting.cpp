#include "features/assistant/presentation/IslandGreeting.h"

#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/IslandFrame.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/presentation/IslandParts.h"
#include "features/companion/domain/TimeOfDay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr auto fullRun = 4840ms;
constexpr auto reducedRun = 3400ms;
constexpr qreal cardRadius = 32;
// The timeline's stretch where nothing on the island changes.
constexpr double restFrom = 0.15;
constexpr double restUntil = 0.90;
constexpr double collapseAt = 0.91;

constexpr IslandFrame::Growth growth { QSizeF(IslandGreeting::cardSize), cardRadius };

double grow(double x)
{
    return easing::cubicBezier(0.18, 1.18, 0.32, 1.0, x);
}

// The curve over [a, b] of the timeline: 0 before a, 1 after b.
double part(double t, double a, double b, double (*curve)(double) = nullptr)
{
    if (t <= a)
        return 0.0;
    if (t >= b)
        return 1.0;
    const double x = (t - a) / (b - a);
    return curve ? curve(x) : x;
}

QString firstNameOf(const QString &name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return name.trimmed().split(spaces, Qt::SkipEmptyParts).value(0);
}

// The greeting is announced as an alert, named by its line.
QAccessibleInterface *greetingAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("kivo::IslandGreeting") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

struct IslandGreeting::Private
{
    std::function<void()> onDone;
    QString line;
    QWidget *content = nullptr;
    TimedAnimation *time = nullptr;
    bool started = false;
    bool reduced = false;
    bool live = false;
    QPixmap picture;
    QRect drawn; // where the picture draws anything
    QRect painted;
    int paints = 0;
    // What the last frame showed: a frame that would show the same is skipped.
    struct Look
    {
        QRectF island;
        double opacity = -1;
        double content = -1;
        double glow = -1;
        bool live = false;
        bool operator==(const Look &) const = default;
    };
    Look look;

    double t() const { return time->value(); }
    // Where the timeline stands on the clock (its value only moves with the frames it needs).
    double now() const { return time->isRunning() ? time->valueAt(time->clockNow()) : time->value(); }
    double size() const
    {
        if (reduced)
            return 1.0;
        return part(t(), 0, 0.13, grow) * (1.0 - part(t(), collapseAt, 1, easing::easeInCubic));
    }
    double island() const
    {
        if (reduced)
            return part(t(), 0, 0.08) * (1.0 - part(t(), 0.92, 1));
        return part(t(), 0, 0.03) * (1.0 - part(t(), 0.97, 1));
    }
    double contentShown() const
    {
        if (reduced)
            return island();
        return part(t(), 0.07, 0.15, easing::easeOut) * (1.0 - part(t(), collapseAt, 0.94));
    }
    double glow() const { return 0.28 * part(t(), 0.07, 0.15) * (1.0 - part(t(), restUntil, 0.96)); }
    bool atRest() const { return t() >= restFrom && t() <= restUntil; }
};

IslandGreeting::IslandGreeting(QString name, QDateTime now, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    static const bool factory = [] {
        QAccessible::installFactory(greetingAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("islandGreeting"));
    setAttribute(Qt::WA_TranslucentBackground);
    d->onDone = std::move(onDone);
    d->line = greetingFor(firstNameOf(name), now);

    // Laid out once at the card's full size; the island uncovers it from the right.
    d->content = new QWidget(this);
    d->content->setObjectName(QStringLiteral("islandGreetingContent"));
    d->content->setFixedSize(cardSize);
    auto *row = new QHBoxLayout(d->content);
    row->setContentsMargins(12, 0, 24, 0);
    row->setSpacing(12);
    auto *mascot = new IslandMascotSlot(78, timeOfDayExpression(now), d->content);
    mascot->setProperty("kivoDecorative", true);
    row->addWidget(mascot, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addStretch();
    // The name is service text: capped and isolated, so that direction marks in it move nothing else.
    auto *greeting = new IslandTextLine(greetingFor(PlainLabel::isolate(firstNameOf(name)), now), fontOf(17, 700),
        IslandFrame::textColor(), d->content);
    greeting->setObjectName(QStringLiteral("islandGreetingLine"));
    column->addWidget(greeting);
    auto *second = new IslandTextLine(QStringLiteral("Te aviso aquí cuando llegue algo"), fontOf(13.5, 400),
        IslandFrame::secondaryTextColor(), d->content);
    second->setObjectName(QStringLiteral("islandGreetingHint"));
    column->addWidget(second);
    column->addStretch();
    row->addLayout(column, 1);
    setContentDrawn(d->content, false);

    setAccessibleName(d->line);
    d->time = new TimedAnimation(this);
    d->time->setDuration(fullRun);
    connect(d->time, &TimedAnimation::valueChanged, this, &IslandGreeting::frame);
    connect(d->time, &TimedAnimation::finished, this, [this] {
        // Once per run; a view that is gone has no timeline left to finish.
        if (auto done = std::exchange(d->onDone, nullptr))
            done();
    });
}

IslandGreeting::~IslandGreeting() = default;

QSize IslandGreeting::sizeHint() const
{
    return { 440, 132 };
}

QString IslandGreeting::greetingLine() const
{
    return d->line;
}

QRectF IslandGreeting::islandRect() const
{
    return growth.rectAt(QRectF(rect()), d->size());
}

double IslandGreeting::timelineValue() const
{
    return d->now();
}

std::chrono::milliseconds IslandGreeting::duration() const
{
    return d->time->duration();
}

double IslandGreeting::islandOpacity() const
{
    return d->island();
}

double IslandGreeting::contentOpacity() const
{
    return d->contentShown();
}

double IslandGreeting::glowOpacity() const
{
    return d->glow();
}

bool IslandGreeting::isAtRest() const
{
    return d->live;
}

int IslandGreeting::paintCount() const
{
    return d->paints;
}

void IslandGreeting::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (d->started)
        return;
    // Once, when first set up in the window: later changes do not restart it.
    d->started = true;
    d->reduced = MotionSettings::current().reducedMotion();
    d->time->setDuration(d->reduced ? reducedRun : fullRun);
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    d->time->start(0.0);
}

void IslandGreeting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frame();
}

void IslandGreeting::frame()
{
    const QRectF island = islandRect();
    const bool live = d->started && d->atRest();
    if (live) {
        // Nothing changes on the island until the glow starts to fall: no frames are needed until
        // then (a frame the driver ticks for someone else, the mascot's float, ends the hold).
        const double left = restUntil - d->t();
        if (d->time->isRunning() && left > 0)
            d->time->holdFramesUntil(
                d->time->clockNow() + std::chrono::milliseconds(qint64(std::ceil(left * double(d->time->duration().count())))));
    }
    const Private::Look look { island, d->island(), d->contentShown(), d->glow(), live };
    if (look == d->look)
        return;
    d->look = look;
    // The picture of the entrance serves the collapse too: nothing in the content changes.
    d->live = live;
    setContentDrawn(d->content, live);
    // Nothing on the greeting takes the pointer: its content only needs its place once it shows.
    if (live)
        d->content->move(contentAnchoredRight(island, cardSize));
    if (!live && d->picture.isNull() && d->contentShown() > 0)
    {
        d->picture = islandPicture(d->content, devicePixelRatioF());
        d->drawn = IslandFrame::drawnBounds(d->picture);
    }
    const QRect dirty = islandDirtyRect(island);
    update(dirty.united(d->painted));
    d->painted = dirty;
}

void IslandGreeting::paintEvent(QPaintEvent *)
{
    const double opacity = d->island();
    if (opacity <= 0)
        return;
    ++d->paints;
    QPainter p(this);
    const QRectF island = islandRect();
    const qreal radius = growth.radiusAt(d->size());
    IslandFrame::paintGlow(p, island, cardRadius, AppPalette::of(this).primary, d->glow() * opacity, opacity >= 1);
    const QPixmap *picture = d->live ? nullptr : &d->picture;
    IslandFrame::paint(p, island, radius, opacity, picture, contentAnchoredRight(island, cardSize), d->contentShown(), d->drawn);
}

void IslandGreeting::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(islandRect().contains(event->position()));
}

void IslandGreeting::mouseReleaseEvent(QMouseEvent *event)
{
    if (!islandRect().contains(event->position()))
        return;
    // Before the collapse a tap jumps to it; from there on it changes nothing.
    if (!d->time->isRunning() || d->now() >= collapseAt)
        return;
    d->time->start(collapseAt);
}

} // namespace kivo
