#include "features/companion/presentation/MascotEventToast.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MotionEffect.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

using namespace std::chrono_literals;

constexpr auto entranceTime = 420ms;
constexpr auto reducedEntranceTime = 150ms;
constexpr auto exitTime = 220ms;
constexpr double cornerRadius = 18;
constexpr double borderWidth = 1.1;

BoxShadow cardShadow(const AppPalette &colors)
{
    QColor c = colors.primary;
    c.setAlphaF(0.3f);
    return BoxShadow { c, QPointF(0, 0), 10 };
}

int shadowMargin()
{
    return int(std::ceil(ShadowPainter::extent(BoxShadow { Qt::black, QPointF(0, 0), 10 })));
}

double easeIn(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(easing::clamp01(t));
}

// The card is announced as an alert when it comes in.
QAccessibleInterface *toastAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("kivo::MascotEventToast") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

// The framed, tinted card behind the content, with its shadow in the margin around it.
class ToastCard : public QWidget
{
public:
    ToastCard(MascotEventToast *toast, QWidget *parent) : QWidget(parent), m_toast(toast) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        const int m = shadowMargin();
        const QRectF frame = QRectF(rect()).adjusted(m, m, -m, -m);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ShadowPainter::paint(p, frame, cornerRadius, cardShadow(colors));
        QLinearGradient fill(frame.topLeft(), frame.bottomRight());
        fill.setColorAt(0, m_toast->tint());
        fill.setColorAt(1, colors.background);
        const QRectF inner
            = frame.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        p.setPen(QPen(colors.primary, borderWidth));
        p.setBrush(fill);
        p.drawRoundedRect(inner, cornerRadius - borderWidth / 2, cornerRadius - borderWidth / 2);
    }

private:
    MascotEventToast *m_toast;
};

QPushButton *compactButton(const QString &label, const char *kind, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setProperty("kivoButton", QString::fromLatin1(kind));
    // The compact look wins over the theme's buttons: a widget's own sheet takes precedence.
    button->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 30px; max-height: 30px; min-width: 0px; padding: 0px 12px;"
                       " border-radius: 15px; font-size: 12px; font-weight: 500; }"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MascotEventToast::MascotEventToast(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toastAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(PlainLabel::capped(m_options.title));
    setAccessibleDescription(PlainLabel::capped(m_options.message));
    setMaximumWidth(maxCardWidth + 2 * margin());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_card = new ToastCard(this, this);
    MotionLook hidden;
    hidden.opacity = 0.0;
    MotionEffect::apply(m_card, hidden);

    auto *row = new QHBoxLayout(m_card);
    const int m = margin();
    row->setContentsMargins(m + 6, m + 6, m + 4, m + 8);
    row->setSpacing(6);

    m_actor = new MascotActor(m_options.event.expression(), 76, m_card);
    m_actor->setProperty(KivoMascot::decorativeProperty, true);
    // Its float at rest repaints the mascot alone, over the card's patch, not the card and the
    // page under it.
    m_actor->mascot()->setCoversBackdrop(true);
    row->addWidget(m_actor, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Centred by stretches, not by the row's alignment: an aligned column gets the height of its size
    // hint, which a message wrapping to two lines at the card's real width outgrows.
    column->addStretch();
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    m_title = new ClampedText(PlainLabel::fitted(m_options.title), 1, m_card);
    m_title->setFont(textStyle(TextStyle::titleSmall, 700));
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    auto *close = new IconButton(QStringLiteral("close"), m_card);
    close->setFixedSize(28, 28);
    close->setIconPixelSize(16);
    close->setToolTip(QStringLiteral("Cerrar aviso"));
    close->setAccessibleName(QStringLiteral("Cerrar aviso"));
    m_close = close;
    titleRow->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    m_message = new ClampedText(PlainLabel::fitted(m_options.message), 2, m_card);
    m_message->setFont(textStyle(TextStyle::bodySmall));
    m_message->setTone(ClampedText::Tone::muted);
    QSizePolicy messagePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    messagePolicy.setHeightForWidth(true);
    m_message->setSizePolicy(messagePolicy);
    column->addWidget(m_message);

    if (m_options.onView || m_options.onSnooze) {
        column->addSpacing(6);
        // Buttons in a row that wraps: 6 apart, 4 between rows.
        auto *buttons = new FlowLayout(nullptr, 6, 4);
        buttons->setAlignEnd(false);
        if (m_options.onView) {
            m_view = compactButton(m_options.actionLabel, "filled", m_card);
            buttons->addWidget(m_view);
        }
        if (m_options.onSnooze) {
            m_snooze = compactButton(QStringLiteral("Posponer 10 min"), "outlined", m_card);
            buttons->addWidget(m_snooze);
        }
        column->addLayout(buttons);
    }
    column->addStretch();
    row->addLayout(column, 1);

    connect(m_close, &QAbstractButton::clicked, this, [this] { leave(m_options.onClose); });
    if (m_view)
        connect(m_view, &QAbstractButton::clicked, this, [this] { leave(m_options.onView); });
    if (m_snooze)
        connect(m_snooze, &QAbstractButton::clicked, this, [this] { leave(m_options.onSnooze); });

    connect(&m_animation, &TimedAnimation::valueChanged, this, &MascotEventToast::onProgress);
    connect(&m_animation, &TimedAnimation::finished, this, &MascotEventToast::onFinished);
}

MascotEventToast::~MascotEventToast() = default;

int MascotEventToast::margin() const
{
    return shadowMargin();
}

QColor MascotEventToast::tint() const
{
    const AppPalette colors = AppPalette::of(this);
    const bool dark = colors.background.lightnessF() < 0.5;
    if (!dark) {
        switch (m_options.event) {
        case MascotEvent::meeting:
            return QColor::fromRgba(0xFFE3EEFF);
        case MascotEvent::success:
            return QColor::fromRgba(0xFFDFF6E6);
        case MascotEvent::warning:
            return QColor::fromRgba(0xFFFFEBD1);
        default:
            break;
        }
    }
    return colors.tint;
}

int MascotEventToast::heightForWidth(int width) const
{
    const int w = std::min(width, maximumWidth());
    return m_card->layout()->totalHeightForWidth(w);
}

QSize MascotEventToast::sizeHint() const
{
    const int w = maxCardWidth + 2 * margin();
    return QSize(w, heightForWidth(w));
}

QSize MascotEventToast::minimumSizeHint() const
{
    const int w = 200;
    return QSize(w, heightForWidth(w));
}

double MascotEventToast::slideOffset() const
{
    if (m_reduced)
        return 0.0;
    const double curve = m_forward ? easing::easeOutBack(m_presence) : easeIn(m_presence);
    return (m_card->width() - 2 * margin()) / 4.0 * (1.0 - curve);
}

void MascotEventToast::placeCard()
{
    // The card stays in place: its effect moves and fades the picture it rendered last, so a frame
    // that changes only the look renders nothing of the card. In place it has no effect at all:
    // even a disabled one makes every frame of its mascot repaint the page under the card.
    MotionLook look;
    if (m_presence < 1.0) {
        look.offset = QPointF(double(std::lround(slideOffset())), 0);
        look.opacity = m_presence;
    }
    MotionEffect::apply(m_card, look);
    // The card rendered anew every frame would show its mascot's frame of now, however little it
    // moved since the card's picture was kept.
    if (m_presence < 1.0)
        m_actor->mascot()->updateIfMoved();
}

void MascotEventToast::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_card->setGeometry(rect());
    if (m_started)
        placeCard();
}

void MascotEventToast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        enter();
}

void MascotEventToast::enter()
{
    m_started = true;
    m_reduced = AppMotion::reduced();
    m_forward = true;
    m_animation.setDuration(m_reduced ? reducedEntranceTime : entranceTime);
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    m_animation.start(0.0);
}

void MascotEventToast::onProgress(double t)
{
    m_presence = m_forward ? t : m_reverseFrom * (1.0 - t);
    placeCard();
}

void MascotEventToast::onFinished()
{
    if (m_forward) {
        m_entered = true;
        restartTimer();
        return;
    }
    // The way out has ended: call its callback, unless the card is no longer shown.
    auto callback = std::move(m_exitCallback);
    m_exitCallback = nullptr;
    if (isHidden() || !callback)
        return;
    callback();
}

void MascotEventToast::restartTimer()
{
    m_timer.cancel();
    if (m_hovered || m_leaving || isHidden() || !m_entered)
        return;
    m_timer = Scheduler::current().after(m_options.duration, this, [this] { leave(m_options.onTimeout); });
}

void MascotEventToast::leave(const std::function<void()> &callback)
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.cancel();
    m_exitCallback = callback;
    m_reverseFrom = m_presence;
    m_forward = false;
    m_animation.stop();
    // The way back takes as long as the part of the entrance it undoes.
    m_animation.setDuration(std::chrono::milliseconds(std::lround(exitTime.count() * m_reverseFrom)));
    m_animation.start(0.0);
}

void MascotEventToast::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_timer.cancel();
}

void MascotEventToast::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    if (m_entered)
        restartTimer();
}

} // namespace kivo
