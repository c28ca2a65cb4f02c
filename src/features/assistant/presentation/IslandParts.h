#pragma once

#include "core/theme/IslandFrame.h"
#include "features/companion/domain/MascotExpression.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QLabel;

namespace kivo {

class KivoMascot;

// What the floating assistant's islands share: the content is laid out once at the card's full size
// and drawn as it is only at rest; while the island grows, shrinks or fades, a picture of it is
// drawn clipped to the island, so a frame costs a few blits. The content stays in its place all the
// while, so its buttons and fields take the pointer and the keyboard as soon as they show.

// The mascot on the island. At rest (filled) it fills its box with the island's colour, so that its
// slow float repaints only itself and never the island under it.
class IslandMascotSlot : public QWidget
{
    Q_OBJECT
public:
    IslandMascotSlot(double size, MascotExpression expression, QWidget *parent = nullptr);
    KivoMascot *mascot() const { return m_mascot; }
    // False while a picture of the content is taken: the island's own fill is drawn under it then.
    void setFilled(bool filled);
    bool isFilled() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KivoMascot *m_mascot;
    bool m_filled = false;
};

// One line of text in a fixed colour, cut with "…" when it does not fit. Drawn by itself, so the
// theme's style sheet cannot change its colour, and cheap to make and to picture.
class IslandTextLine : public QWidget
{
    Q_OBJECT
public:
    IslandTextLine(QString text, QFont font, QColor color, QWidget *parent = nullptr);
    // What is shown (with service text isolated and capped as the caller built it).
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// A label in one of the island's fixed colours (the theme's style sheet cannot change it).
void paintIslandText(QLabel *label, const QColor &color);

// Keeps content in place for the pointer and the keyboard while drawing none of it: while the
// island moves, its picture is drawn instead.
void setContentDrawn(QWidget *content, bool drawn);

// Every mascot inside content as an opaque box in the island's fill (filled) or see-through: its
// own slots and the floating mascots of the empty lists that embedded views show on their clear
// page. Filled, a mascot's float repaints only its box and never the island under it; a fade or a
// picture needs them see-through, or the box would show.
void setMascotsFilled(QWidget *content, bool filled);

// A picture of content at its size (transparent where it draws nothing), for the animated frames.
QPixmap islandPicture(QWidget *content, qreal devicePixelRatio);

// Where the content sits inside an island rectangle: anchored to the island's right edge and
// vertically centred (the greeting, the card) or to its bottom-right corner (the panel).
QPoint contentAnchoredRight(const QRectF &island, QSize content);
QPoint contentAnchoredBottomRight(const QRectF &island, QSize content);

// The part of a view that an island frame (with its glow) covers; repainting the union of the last
// and the next one is all a frame needs.
QRect islandDirtyRect(const QRectF &island);

} // namespace kivo
