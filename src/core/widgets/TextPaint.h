#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QTextLayout;
class QTextLine;

namespace kivo {

// The height one line of text in font takes: the font's whole line, ascent and descent, rounded up
// (the rounded metrics can be a pixel short of it and cut the descenders).
int lineHeightOf(const QFont &font);
// Draws text on one line, cut with "…" to box's width, centred down box and aligned across it by
// horizontal. The line keeps its whole height, also where box is shorter: tails are never cut.
void paintElidedLine(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
    Qt::Alignment horizontal = Qt::AlignLeft);

// text cut with "…" on the right to width, as QFontMetrics(font).elidedText gives it; a text that
// plainly fits (its bidi isolation marks, which take no room, aside) comes back as it is, without
// being laid out: a row that paints its lines then lays each out once, not twice.
QString elidedToWidth(const QString &text, const QFont &font, int width);
// Lays text out as drawText lays out a line: in the given direction, no alignment of its own, one
// unbounded line at 0 (more only where the text breaks itself). Kept, it draws the same glyphs again.
void layOutAsDrawnLine(QTextLayout &layout, Qt::LayoutDirection direction);
// Draws a line laid out so where drawText(rect, Qt::AlignVCenter | left or centred across) would
// place it: its box of ascent and descent centred down rect, cut at rect where it overflows.
void drawLaidOutLine(QPainter &painter, const QTextLine &line, const QRectF &rect, bool centred);

// Breaks text into at most maxLines lines of width, the last one ending in an ellipsis when text is
// cut.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines);
// Height of maxLines-limited wrapped text.
qreal wrappedHeight(const QString &text, const QFont &font, qreal width, int maxLines);
// Draws the wrapped lines from the top of rect, each aligned by horizontal (left, centre or right).
void paintLines(QPainter &painter, const QRectF &rect, const QStringList &lines, const QFont &font,
    Qt::Alignment horizontal);

// A line of text laid out once and drawn again from its glyphs where drawText(rect, flags, text)
// would draw it, pixel for pixel, for flags of one line centred down the rect, at its left or
// centred across it: a row painted again (a repaint, a scroll step that still shows it) shapes
// nothing, nor does a list that repeats a handful of labels, initials or icons on every row.
class DrawnLine
{
public:
    DrawnLine();
    DrawnLine(const QString &text, const QFont &font, Qt::LayoutDirection direction = Qt::LeftToRight);
    ~DrawnLine();
    DrawnLine(DrawnLine &&) noexcept;
    DrawnLine &operator=(DrawnLine &&) noexcept;

    const QString &text() const { return m_text; }
    // Whether it draws what drawText would with this painter's font and direction.
    bool serves(const QPainter &painter) const;
    // As painter.drawText(rect, flags, text()), in the painter's pen, for flags of Qt::AlignVCenter
    // with Qt::AlignLeft or Qt::AlignHCenter, and maybe Qt::TextSingleLine; through drawText where
    // the line does not serve the painter or the flags. Cut at rect where it is wider or taller.
    void draw(QPainter &painter, const QRectF &rect, int flags = Qt::AlignCenter) const;
    // As drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text()).
    void drawLeft(QPainter &painter, const QRectF &rect) const { draw(painter, rect, Qt::AlignLeft | Qt::AlignVCenter); }
    // The text's advance as QFontMetrics(font).horizontalAdvance gives it: a row that both places
    // its pieces by the text's width and draws it shapes it once.
    int advance() const;

private:
    QString m_text;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> m_layout;
};

} // namespace kivo
