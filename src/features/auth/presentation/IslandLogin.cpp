#include "features/auth/presentation/IslandLogin.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "features/auth/presentation/LoginCard.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr int margin = 8;

// The cubic Bézier easing with control points (x1, y1) and (x2, y2), as CSS defines it.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    auto bx = [&](double t) { return 3 * (1 - t) * (1 - t) * t * x1 + 3 * (1 - t) * t * t * x2 + t * t * t; };
    auto by = [&](double t) { return 3 * (1 - t) * (1 - t) * t * y1 + 3 * (1 - t) * t * t * y2 + t * t * t; };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bx(t) < x)
            lo = t;
        else
            hi = t;
    }
    return by(t);
}

// The card's own surface: its fill, border and the glow that comes in with the content.
class IslandFrame : public QWidget
{
public:
    IslandFrame(const IslandLogin *island, QWidget *parent) : QWidget(parent), m_island(island) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = m_island->growth();
        const double radius = 20 + 10 * s;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, QColor::fromRgba(0xFF09090E));
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.09)), 1));
        p.drawPath(path);
    }

private:
    const IslandLogin *m_island;
};

} // namespace

IslandLogin::IslandLogin(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_time(this)
{
    setObjectName(QStringLiteral("islandLogin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The island is dark whatever the theme mode.
    AppTheme::dark().applyTo(this);
    setAutoFillBackground(false);

    m_frame = new IslandFrame(this, this);
    m_card = new LoginCard(container, true, m_frame);
    m_card->resize(cardSize);
    m_contentFade = new QGraphicsOpacityEffect(m_card);
    m_card->setGraphicsEffect(m_contentFade);
    m_outerFade = new QGraphicsOpacityEffect(m_frame);
    m_frame->setGraphicsEffect(m_outerFade);

    m_time.setDuration(520ms);
    connect(&m_time, &TimedAnimation::valueChanged, this, &IslandLogin::frame);
    connect(&m_time, &TimedAnimation::finished, this, [this] {
        // At rest the effects would only cost a redraw through an off-screen picture.
        m_card->setGraphicsEffect(nullptr);
        m_contentFade = nullptr;
        frame();
    });
    connect(m_card, &LoginCard::dialogOpenChanged, this, &IslandLogin::frame);
    frame();
}

double IslandLogin::growth() const
{
    if (m_reduced)
        return 1;
    return cubicBezier(0.18, 1.12, 0.32, 1.0, m_time.value());
}

double IslandLogin::contentOpacity() const
{
    const double t = m_time.value();
    if (m_reduced)
        return t;
    return t <= 0.5 ? 0 : std::min(1.0, (t - 0.5) * 2);
}

double IslandLogin::outerOpacity() const
{
    const double t = m_time.value();
    return m_reduced ? t : std::min(1.0, 6 * t);
}

QRect IslandLogin::cardRect() const
{
    const double s = growth();
    const int w = int(std::lround(pillSize.width() + (cardSize.width() - pillSize.width()) * s));
    const int h = int(std::lround(pillSize.height() + (cardSize.height() - pillSize.height()) * s));
    return { width() - margin - w, height() - margin - h, w, h };
}

void IslandLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_reduced = MotionSettings::current().reducedMotion();
    m_time.start();
}

void IslandLogin::resizeEvent(QResizeEvent *)
{
    frame();
}

void IslandLogin::frame()
{
    const QRect r = cardRect();
    m_frame->setGeometry(r);
    // The content is laid out at full size and anchored to the card's bottom-right corner.
    m_card->setGeometry(r.width() - cardSize.width(), r.height() - cardSize.height(), cardSize.width(),
        cardSize.height());
    if (m_contentFade)
        m_contentFade->setOpacity(contentOpacity());
    m_outerFade->setOpacity(m_card->isDialogOpen() ? 0.0 : outerOpacity());
    m_frame->update();
    update();
}

void IslandLogin::paintEvent(QPaintEvent *)
{
    if (m_card->isDialogOpen())
        return;
    // The glow in the primary colour comes in with the content.
    QPainter p(this);
    const double c = contentOpacity();
    if (c <= 0)
        return;
    const double s = growth();
    ShadowPainter::paint(p, QRectF(cardRect()), 20 + 10 * s,
        BoxShadow { AppPalette::dark().primary, QPointF(0, 0), 7 }, 0.3 * c * outerOpacity());
}

} // namespace kivo
