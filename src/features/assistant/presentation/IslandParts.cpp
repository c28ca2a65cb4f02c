#include "features/assistant/presentation/IslandParts.h"

#include "features/companion/presentation/KivoMascot.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kivo {

IslandMascotSlot::IslandMascotSlot(double size, MascotExpression expression, QWidget *parent)
    : QWidget(parent), m_mascot(new KivoMascot(size, expression, 0, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mascot);
    setFixedSize(m_mascot->sizeHint());
}

bool IslandMascotSlot::isFilled() const
{
    return m_filled;
}

void IslandMascotSlot::setFilled(bool filled)
{
    if (filled == m_filled)
        return;
    // An opaque box: Qt paints nothing under it when the mascot moves.
    m_filled = filled;
    setAttribute(Qt::WA_OpaquePaintEvent, filled);
    update();
}

void IslandMascotSlot::paintEvent(QPaintEvent *event)
{
    if (m_filled) {
        QPainter p(this);
        p.fillRect(event->rect(), IslandFrame::fillColor());
    }
}

namespace {

class UndrawnEffect final : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter *) override { }
};

} // namespace

void setContentDrawn(QWidget *content, bool drawn)
{
    const bool undrawn = dynamic_cast<UndrawnEffect *>(content->graphicsEffect()) != nullptr;
    if (drawn == !undrawn)
        return;
    // An opaque box that is not drawn would leave whatever was there before on the screen.
    for (IslandMascotSlot *slot : content->findChildren<IslandMascotSlot *>())
        slot->setFilled(drawn);
    content->setGraphicsEffect(drawn ? nullptr : new UndrawnEffect(content));
}

IslandTextLine::IslandTextLine(QString text, QFont font, QColor color, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_color(std::move(color))
{
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize IslandTextLine::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(m_text), fontMetrics().height() };
}

QSize IslandTextLine::minimumSizeHint() const
{
    return { 0, fontMetrics().height() };
}

void IslandTextLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

void paintIslandText(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name(QColor::HexArgb)));
}

QPixmap islandPicture(QWidget *content, qreal devicePixelRatio)
{
    QPixmap picture(QSize(int(std::ceil(content->width() * devicePixelRatio)),
        int(std::ceil(content->height() * devicePixelRatio))));
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    // A picture taken before the first layout pass would show the parts piled in a corner.
    if (content->layout())
        content->layout()->activate();
    for (QWidget *w : content->findChildren<QWidget *>())
        if (w->layout())
            w->layout()->activate();
    // Effects of the parts do not draw into a picture at their place; the mascots' own fill would
    // show as a box while the picture fades.
    QList<QGraphicsEffect *> effects;
    if (QGraphicsEffect *own = content->graphicsEffect(); own && own->isEnabled())
        effects << own;
    const auto children = content->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (QGraphicsEffect *e = w->graphicsEffect(); e && e->isEnabled())
            effects << e;
    for (QGraphicsEffect *e : effects)
        e->setEnabled(false);
    QList<IslandMascotSlot *> mascots = content->findChildren<IslandMascotSlot *>();
    QList<bool> filled;
    for (IslandMascotSlot *s : mascots) {
        filled << s->isFilled();
        s->setFilled(false);
    }
    content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    for (qsizetype i = 0; i < mascots.size(); ++i)
        mascots[i]->setFilled(filled[i]);
    for (QGraphicsEffect *e : effects)
        e->setEnabled(true);
    return picture;
}

QPoint contentAnchoredRight(const QRectF &island, QSize content)
{
    return QPoint(int(std::lround(island.right() - content.width())),
        int(std::lround(island.center().y() - content.height() / 2.0)));
}

QPoint contentAnchoredBottomRight(const QRectF &island, QSize content)
{
    return QPoint(
        int(std::lround(island.right() - content.width())), int(std::lround(island.bottom() - content.height())));
}

QRect islandDirtyRect(const QRectF &island)
{
    const qreal e = IslandFrame::glowExtent() + 1;
    return island.adjusted(-e, -e, e, e).toAlignedRect();
}

} // namespace kivo
