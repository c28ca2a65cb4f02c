/*
 * Covers its parent with a greeting and calls a callback when it is over. The constructor builds
 * the column and starts a timer; the mouse handlers tell a tap from a vertical drag and, for a
 * drag, judge the speed at its end. Timer, tap and upward swipe all meet in done(), which does not
 * hide or delete the widget: that is left to whoever supplied the callback.
 */
#include "features/shell/presentation/MobileWelcome.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/MascotActor.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

namespace {
// Movements older than this, counted back from the last one, do not judge the swipe.
constexpr qint64 velocityWindowMs = 100;
constexpr double dragSlop = 18;
} // namespace

MobileWelcome::MobileWelcome(QString name, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("mobileWelcome"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Read once, so the mascot's expression and the greeting agree even when the time of day
    // changes in between.
    const QDateTime now = Scheduler::current().now();
    const AppPalette colors = AppPalette::of(parent);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto *logo = new KivoLogo(30, 18, this);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_mascot = new MascotActor(timeOfDayExpression(now), 220, this);
    column->addWidget(m_mascot, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // The name is the account's: service text.
    auto *greeting = new PlainLabel(PlainLabel::Lines::wrap, this);
    greeting->setObjectName(QStringLiteral("welcomeGreeting"));
    greeting->setText(greetingFor(m_name, now));
    greeting->setFont(textStyle(TextStyle::headlineMedium, 800));
    greeting->setAlignment(Qt::AlignHCenter);
    column->addWidget(greeting);
    column->addSpacing(8);
    auto *question = new QLabel(QStringLiteral("¿Qué vamos a hacer hoy?"), this);
    question->setObjectName(QStringLiteral("welcomeQuestion"));
    question->setFont(textStyle(TextStyle::bodyLarge));
    question->setForegroundRole(QPalette::PlaceholderText);
    question->setAlignment(Qt::AlignHCenter);
    column->addWidget(question);
    column->addStretch(1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(MaterialIcons::pixmap(u"keyboard_double_arrow_up", colors.accent, 32, devicePixelRatioF()));
    arrow->setAlignment(Qt::AlignHCenter);
    column->addWidget(arrow);
    auto *hint = new QLabel(QStringLiteral("Desliza hacia arriba para continuar."), this);
    hint->setObjectName(QStringLiteral("welcomeHint"));
    hint->setFont(textStyle(TextStyle::bodySmall));
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setAlignment(Qt::AlignHCenter);
    // The last child to be made: the loop that follows reaches only widgets that already exist.
    column->addWidget(hint);
    // Every child lets the press through to the surface, so a tap anywhere counts.
    for (QWidget *w : findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_timer = Scheduler::current().after(duration, this, [this] { done(); });
}

// The timer is cancelled first, so a tap after one second is not followed by a second call at
// four. It also comes before the callback because that may schedule this widget for deletion.
void MobileWelcome::done()
{
    m_timer.cancel();
    if (m_onDone)
        m_onDone();
}

void MobileWelcome::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::of(this).background);
}

// Starts a gesture from nothing: samples and drag flag of the previous one are dropped. Moves and
// releases are ignored until a left press has been seen here.
void MobileWelcome::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    m_samples.clear();
    m_samples.emplace_back(event->position(), qint64(event->timestamp()));
    event->accept();
}

void MobileWelcome::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Only vertical distance counts, so a sideways move still ends as a tap. Pressed at y 600, a
    // move to 585 is within the slop, while 580 makes it a drag, and it stays one even if the
    // finger returns.
    if (!m_dragging && std::abs(event->position().y() - m_pressAt.y()) > dragSlop)
        m_dragging = true;
    m_samples.emplace_back(event->position(), qint64(event->timestamp()));
    // Keeps the list short during a long drag, but leaves at least two samples.
    while (m_samples.size() > 2 && m_samples.back().second - m_samples.front().second > velocityWindowMs)
        m_samples.pop_front();
    event->accept();
}

void MobileWelcome::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    event->accept();
    if (!m_dragging) {
        done();
        return;
    }
    m_samples.emplace_back(event->position(), qint64(event->timestamp()));
    const auto velocity = velocityOf(m_samples);
    // A drag that ends downwards, or with no speed to judge, leaves the greeting up and the timer
    // running.
    if (velocity && *velocity < 0)
        done();
}

std::optional<double> MobileWelcome::velocityOf(const std::deque<std::pair<QPointF, qint64>> &samples)
{
    if (samples.size() < 2)
        return std::nullopt;
    const qint64 end = samples.back().second;
    // The oldest movement within the window before the last one.
    auto first = samples.begin();
    // Samples (y 500, 0 ms), (440, 50) and (400, 120): the first is 120 ms old and skipped, the
    // second is 70 ms old and kept, giving (400 - 440) * 1000 / 70, about -571.
    while (std::next(first) != samples.end() && end - first->second > velocityWindowMs)
        ++first;
    const qint64 dt = end - first->second;
    // Also the result of holding still before letting go: when every earlier sample is too old,
    // the walk ends on the last one, the time difference is 0, and no division takes place.
    if (dt <= 0)
        return std::nullopt;
    return (samples.back().first.y() - first->first.y()) * 1000.0 / double(dt);
}

} // namespace kivo
