#include "features/assistant/presentation/IslandParts.h"

#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotEmptyState.h"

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

// Under the floating mascot of an empty list: the island's fill, behind the mascot and as large as
// it, so that Qt paints nothing under the box when the mascot moves.
class MascotBackdrop final : public QWidget
{
public:
    explicit MascotBackdrop(QWidget *actor) : QWidget(actor)
    {
        setObjectName(QStringLiteral("islandMascotBackdrop"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(actor->rect());
        lower();
        actor->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), IslandFrame::fillColor());
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }
};

MascotBackdrop *backdropOf(MascotActor *actor, bool make)
{
    for (QObject *child : actor->children())
        if (auto *b = dynamic_cast<MascotBackdrop *>(child))
            return b;
    return make ? new MascotBackdrop(actor) : nullptr;
}

// Whether each mascot of content is filled now, in the order setFilled visits them.
QList<bool> mascotsFilled(QWidget *content)
{
    QList<bool> filled;
    for (IslandMascotSlot *slot : content->findChildren<IslandMascotSlot *>())
        filled << slot->isFilled();
    for (MascotEmptyState *empty : content->findChildren<MascotEmptyState *>()) {
        const MascotBackdrop *b = backdropOf(empty->actor(), false);
        filled << (b && !b->isHidden());
    }
    return filled;
}

void setMascotsFilled(QWidget *content, const QList<bool> &filled)
{
    qsizetype i = 0;
    for (IslandMascotSlot *slot : content->findChildren<IslandMascotSlot *>())
        slot->setFilled(filled.value(i++));
    for (MascotEmptyState *empty : content->findChildren<MascotEmptyState *>()) {
        const bool on = filled.value(i++);
        if (MascotBackdrop *b = backdropOf(empty->actor(), on))
            b->setVisible(on);
    }
}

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
    setMascotsFilled(content, drawn);
    content->setGraphicsEffect(drawn ? nullptr : new UndrawnEffect(content));
}

void setMascotsFilled(QWidget *content, bool filled)
{
    for (IslandMascotSlot *slot : content->findChildren<IslandMascotSlot *>())
        slot->setFilled(filled);
    for (MascotEmptyState *empty : content->findChildren<MascotEmptyState *>()) {
        // Not while a view around it fades: the box would be drawn into the fade over the other view.
        bool on = filled && empty->isVisibleTo(content);
        for (QWidget *w = empty->actor(); on && w && w != content; w = w->parentWidget())
            on = w->graphicsEffect() == nullptr;
        if (MascotBackdrop *b = backdropOf(empty->actor(), on))
            b->setVisible(on);
    }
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
    const QList<bool> filled = mascotsFilled(content);
    setMascotsFilled(content, false);
    content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    setMascotsFilled(content, filled);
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
