#include "features/auth/presentation/IslandLogin.h"

#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/IslandFrame.h"
#include "features/auth/presentation/LoginCard.h"

#include <QGraphicsEffect>
#include <QPainter>

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr int margin = 8;
constexpr IslandFrame::Growth islandGrowth { QSizeF(IslandLogin::cardSize), 30 };

// The card's own surface: its fill, border and the glow that comes in with the content.
class LoginSurface : public QWidget
{
public:
    LoginSurface(const IslandLogin *island, QWidget *parent) : QWidget(parent), m_island(island) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // During the entrance the content is a picture of the card, uncovered from the corner.
        const QPixmap &content = m_island->contentPicture();
        const QSizeF size = content.isNull() ? QSizeF() : content.deviceIndependentSize();
        IslandFrame::paint(p, QRectF(rect()), islandGrowth.radiusAt(m_island->growth()), m_island->outerOpacity(),
            &content, QPointF(width() - size.width(), height() - size.height()), m_island->contentOpacity());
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

    m_frame = new LoginSurface(this, this);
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
    return easing::cubicBezier(0.18, 1.12, 0.32, 1.0, m_time.value());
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
    const QSizeF size = islandGrowth.sizeAt(this->growth());
    const int w = int(std::lround(size.width()));
    const int h = int(std::lround(size.height()));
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
    // The card waits out of sight from the first frame on: nothing of it shows before the content
    // fades in, so its parts are not painted for a frame that shows only the pill.
    frame();
}

void IslandLogin::resizeEvent(QResizeEvent *)
{
    frame();
}

void IslandLogin::frame()
{
    // Once the pill is on screen, the card's mascot is decoded off this thread, well before the
    // content fades in; not sooner, so that the first frames have the cores to themselves.
    if (m_entering && !m_prepared && m_time.value() >= 0.1) {
        m_prepared = true;
        m_card->preparePictures();
    }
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
    IslandFrame::paintGlow(p, QRectF(cardRect()), islandGrowth.radiusAt(this->growth()), AppPalette::dark().primary,
        0.3 * c * outerOpacity());
}

} // namespace kivo
