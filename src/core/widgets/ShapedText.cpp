#include "core/widgets/ShapedText.h"

#include "core/widgets/TextPaint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kivo {

namespace {

QStaticText prepared(const QString &text, const QFont &font)
{
    QStaticText t(text);
    t.setTextFormat(Qt::PlainText);
    t.prepare(QTransform(), font);
    return t;
}

// Text whose wrapped form is itself when it fits: no breaks, no blanks at either end.
bool plainLine(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

ShapedLine ShapedLine::of(const QString &text, const QFont &font, qreal maxWidth)
{
    ShapedLine out;
    out.m_text = prepared(text, font);
    out.m_width = out.m_text.size().width();
    if (out.m_width > maxWidth) {
        // Rare: only what does not fit is laid out a second time.
        out.m_text = prepared(QFontMetricsF(font).elidedText(text, Qt::ElideRight, maxWidth), font);
        out.m_width = out.m_text.size().width();
    }
    return out;
}

std::vector<ShapedLine> ShapedLine::wrapped(const QString &text, const QFont &font, qreal width, int maxLines)
{
    std::vector<ShapedLine> lines;
    if (text.isEmpty() || maxLines <= 0 || width <= 0)
        return lines;
    if (plainLine(text)) {
        // Most texts fit on their first line: laid out once, that answers both questions.
        ShapedLine line;
        line.m_text = prepared(text, font);
        line.m_width = line.m_text.size().width();
        if (line.m_width <= width) {
            lines.push_back(std::move(line));
            return lines;
        }
    }
    for (const QString &part : wrapLines(text, font, width, maxLines)) {
        ShapedLine line;
        line.m_text = prepared(part, font);
        line.m_width = line.m_text.size().width();
        lines.push_back(std::move(line));
    }
    return lines;
}

void ShapedLine::draw(QPainter &painter, const QPointF &topLeft) const
{
    painter.drawStaticText(topLeft, m_text);
}

void WrappedText::setText(const QString &text)
{
    if (m_measured && text == m_text)
        return;
    *this = WrappedText();
    m_text = text;
}

const std::vector<ShapedLine> &WrappedText::lines(const QFont &font, qreal width, int maxLines)
{
    if (m_measured && width == m_width)
        return m_lines;
    m_measured = true;
    m_width = width;
    if (m_hasSingle && m_single.width() <= width && maxLines > 0) {
        m_lines = { m_single };
        return m_lines;
    }
    m_lines = ShapedLine::wrapped(m_text, font, width, maxLines);
    if (!m_hasSingle && m_lines.size() == 1 && plainLine(m_text) && m_lines.front().text() == m_text) {
        m_single = m_lines.front();
        m_hasSingle = true;
    }
    return m_lines;
}

const ShapedLine &ShapedLineCache::line(const QString &text, qreal maxWidth)
{
    if (m_lines.size() > 512)
        m_lines.clear();
    auto it = m_lines.constFind(text);
    if (it == m_lines.cend())
        it = m_lines.insert(text, ShapedLine::of(text, m_font, 1e9));
    if (it->width() <= maxWidth)
        return *it;
    // Cut to a width: kept apart from the whole line.
    QString key = text;
    key += QChar(0);
    key += QString::number(maxWidth, 'f', 2);
    auto cut = m_lines.constFind(key);
    if (cut == m_lines.cend())
        cut = m_lines.insert(key, ShapedLine::of(text, m_font, maxWidth));
    return *cut;
}

} // namespace kivo
