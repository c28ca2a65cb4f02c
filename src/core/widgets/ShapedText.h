#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QStaticText>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace kivo {

// A line of text laid out once, when a row is measured, and drawn from that layout: measuring and
// painting a row then shape its text one time between them, not once for each.
class ShapedLine
{
public:
    ShapedLine() = default;
    // text on one line, elided with "…" when wider than maxWidth.
    static ShapedLine of(const QString &text, const QFont &font, qreal maxWidth);
    // The lines wrapLines gives (at most maxLines of width, the last one ending in an ellipsis when
    // text is cut), each laid out.
    static std::vector<ShapedLine> wrapped(const QString &text, const QFont &font, qreal width, int maxLines);

    QString text() const { return m_text.text(); }
    qreal width() const { return m_width; }
    // The height of the laid-out line (taller than the font's where a fallback font lends a glyph).
    qreal height() const { return m_text.size().height(); }
    // Draws with the line's top left corner at topLeft, in the painter's pen. The painter's font must
    // be the one the line was laid out in (else it is laid out again).
    void draw(QPainter &painter, const QPointF &topLeft) const;

private:
    QStaticText m_text;
    qreal m_width = 0;
};

// Whether text, shown on one line of font, plainly fits in width without being laid out: a plain
// line of Latin script whose characters' advances add up to well under the width. False where it
// may not (then only laying it out tells).
bool plainlyFits(const QString &text, const QFont &font, qreal width);
// The other way: a plain line of Latin script plainly wider than width on one line of font.
bool plainlyWider(const QString &text, const QFont &font, qreal width);
// How many lines wrapLines gives text at width (at most maxLines), counted from its characters'
// advances without laying it out; -1 where only laying it out tells (a break that is close, a
// character that may break a line or shape unlike its parts).
int countedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// A text wrapped to a width and laid out, kept for the next width asked: a text that fits on one
// line serves every column at least as wide without being shaped again, so a list measured at a
// few widths (a scroll bar that comes, a layout that asks around) shapes each text once.
class WrappedText
{
public:
    // A different text forgets the layouts of the last one.
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    const std::vector<ShapedLine> &lines(const QFont &font, qreal width, int maxLines);
    // How many lines gives at width, for measuring a row that may never be painted: a plain text
    // (Latin script, no breaks) plainly narrower or, with two lines at most, plainly wider than the
    // width, or one whose breaks are all plain (countedLines), is not laid out.
    int lineCount(const QFont &font, qreal width, int maxLines);

private:
    QString m_text;
    bool m_measured = false;
    // The whole text on one line, once known to be plain; none before (an empty one allocates, and
    // a long list holds one for every row).
    std::optional<ShapedLine> m_single;
    std::vector<ShapedLine> m_lines;
    qreal m_width = -1;
    qreal m_estimate = -1; // 0 where the text is not plain enough to estimate
};

// Lines laid out once per text and width: the labels a long list repeats on many rows (dates,
// names) are then shaped once for all of them. Bounded; cleared when full.
class ShapedLineCache
{
public:
    explicit ShapedLineCache(QFont font) : m_font(std::move(font)) { }
    const ShapedLine &line(const QString &text, qreal maxWidth);
    const QFont &font() const { return m_font; }

private:
    QFont m_font;
    QHash<QString, ShapedLine> m_lines;
};

} // namespace kivo
