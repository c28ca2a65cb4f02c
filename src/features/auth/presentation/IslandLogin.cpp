#include "features/auth/presentation/IslandLogin.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "features/auth/presentation/LoginCard.h"

#include <QGraphicsEffect>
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
        p.setOpacity(m_island->outerOpacity());
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, QColor::fromRgba(0xFF09090E));
        // During the entrance the content is a picture of the card, uncovered from the corner.
        const QPixmap &content = m_island->contentPicture();
        if (!content.isNull()) {
            p.save();
            p.setClipPath(path);
            p.setOpacity(m_island->outerOpacity() * m_island->contentOpacity());
            const QSizeF size = content.deviceIndependentSize();
            p.drawPixmap(QPointF(width() - size.width(), height() - size.height()), content);
            p.restore();
        }
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.09)), 1));
        p.drawPath(path);
    }

private:
    const IslandLogin *m_island;
};

} // namespace

IslandLogin::IslandLogin(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_time(this)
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

    m_time.setDuration(520ms);
    connect(&m_time, &TimedAnimation::valueChanged, this, &IslandLogin::frame);
    connect(&m_time, &TimedAnimation::finished, this, [this] {
        m_entering = false;
        m_picture = QPixmap();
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
    m_entering = true;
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
    // The content is laid out at full size and anchored to the card's bottom-right corner. The card
    // is built once; while the island grows it waits out of sight and a picture of it is drawn, so
    // each frame only repaints the growing shape.
    const QPoint at(r.width() - cardSize.width(), r.height() - cardSize.height());
    m_card->setGeometry(QRect(m_entering ? QPoint(r.width() + 4000, 0) : at, cardSize));
    if (m_entering && m_picture.isNull() && contentOpacity() > 0) {
        const qreal dpr = devicePixelRatioF();
        m_picture = QPixmap(cardSize * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        // Effects of the parts (the button's glow) do not draw into a picture at their place.
        QList<QGraphicsEffect *> effects;
        for (QWidget *w : m_card->findChildren<QWidget *>())
            if (QGraphicsEffect *e = w->graphicsEffect(); e && e->isEnabled())
                effects << e;
        for (QGraphicsEffect *e : effects)
            e->setEnabled(false);
        m_card->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
        for (QGraphicsEffect *e : effects)
            e->setEnabled(true);
    }
    // While a dialog is open the card is not drawn at all.
    m_frame->setVisible(!m_card->isDialogOpen());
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
