#include "core/widgets/ShapedText.h"

#include "core/widgets/TextPaint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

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

// The advances of the characters below U+0300 (Latin, no combining marks) in a font, each measured
// the first time it is asked for; a handful of fonts are kept.
qreal advanceOf(const QFont &font, char16_t c)
{
    struct Advances
    {
        QFont font;
        std::vector<qreal> of = std::vector<qreal>(0x300, -1);
    };
    static std::vector<Advances> fonts;
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const Advances &a) { return a.font == font; });
    if (it == fonts.end()) {
        if (fonts.size() >= 8)
            fonts.erase(fonts.begin());
        fonts.push_back({ font });
        it = fonts.end() - 1;
    }
    qreal &advance = it->of[c];
    if (advance < 0)
        advance = QFontMetricsF(font).horizontalAdvance(QString(QChar(c)));
    return advance;
}

// The width of a plain line of Latin text as the sum of its characters' advances (kerning and
// ligatures move it by a few per cent at most); 0 for any other text.
qreal estimatedWidth(const QString &text, const QFont &font)
{
    if (!plainLine(text))
        return 0;
    qreal sum = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return 0;
        sum += advanceOf(font, c.unicode());
    }
    return sum;
}

// Within these of the width an estimate does not decide.
bool clearlyUnder(qreal estimate, qreal width)
{
    return estimate > 0 && estimate * 1.06 + 2 < width;
}

} // namespace

bool plainlyFits(const QString &text, const QFont &font, qreal width)
{
    return clearlyUnder(estimatedWidth(text, font), width);
}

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

int WrappedText::lineCount(const QFont &font, qreal width, int maxLines)
{
    if (m_measured && width == m_width)
        return int(m_lines.size());
    if (m_hasSingle && m_single.width() <= width && maxLines > 0)
        return 1;
    if (maxLines > 0 && width > 0) {
        if (m_estimate < 0)
            m_estimate = estimatedWidth(m_text, font);
        if (clearlyUnder(m_estimate, width))
            return 1;
        // Wider than the line: it wraps, and is cut at the second line.
        if (m_estimate > 0 && maxLines == 2 && m_estimate * 0.94 - 2 > width)
            return 2;
    }
    return int(lines(font, width, maxLines).size());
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
