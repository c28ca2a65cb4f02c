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

// Emoji of the pictographic planes: each one glyph of the colour font wherever it stands, so its
// advance alone is its advance in a line. Not the skin tones, which join the emoji before them.
bool pictograph(char32_t c)
{
    return c >= 0x1F300 && c <= 0x1FAFF && !(c >= 0x1F3FB && c <= 0x1F3FF);
}

// The advances of the characters below U+0300 (Latin, no combining marks) and of the emoji in a
// font, and the widths of whole words, each measured the first time it is asked for; a handful of
// fonts are kept. Measuring an emoji decodes its picture (the colour font's glyphs are not cached):
// a row of "Vale 👍" laid out costs as much as fifty rows of Latin text.
class FontMeasures
{
public:
    // Valid until the next call.
    static FontMeasures &of(const QFont &font)
    {
        static std::vector<FontMeasures> fonts;
        auto it = std::find_if(fonts.begin(), fonts.end(), [&](const FontMeasures &m) { return m.m_font == font; });
        if (it != fonts.end())
            return *it;
        if (fonts.size() >= 8)
            fonts.erase(fonts.begin());
        return fonts.emplace_back(font);
    }

    explicit FontMeasures(const QFont &font) : m_font(font), m_metrics(font) { }

    qreal advance(char32_t c)
    {
        if (c < 0x300) {
            qreal &advance = m_latin[c];
            if (advance < 0)
                advance = m_metrics.horizontalAdvance(QString(QChar(char16_t(c))));
            return advance;
        }
        auto found = m_pictographs.constFind(c);
        if (found == m_pictographs.cend())
            found = m_pictographs.insert(c, m_metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
        return *found;
    }

    // A word shaped on its own: the words of a language repeat from row to row and from message
    // to message. Bounded; cleared when full.
    qreal word(QStringView word)
    {
        // Looked up over the text's own characters: most words are found, and a copy for each
        // would cost more than the lookup.
        const QString key = QString::fromRawData(word.data(), word.size());
        auto found = m_words.constFind(key);
        if (found != m_words.cend())
            return *found;
        if (m_words.size() >= 8192)
            m_words.clear();
        const QString kept = word.toString();
        return *m_words.insert(kept, m_metrics.horizontalAdvance(kept));
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    std::vector<qreal> m_latin = std::vector<qreal>(0x300, -1);
    QHash<char32_t, qreal> m_pictographs;
    QHash<QString, qreal> m_words;
};

// The code point at i (a surrogate pair taken whole), moving i past it.
char32_t nextCodePoint(const QString &text, qsizetype &i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

// The advance of a character whose advance adds up in a line, or -1.
qreal summedAdvance(FontMeasures &measures, char32_t c)
{
    if (c < 0x300 || pictograph(c))
        return measures.advance(c);
    return -1;
}

// The width of a plain line of Latin text (emoji among it) as the sum of its characters' advances
// (kerning and ligatures move it by a few per cent at most); 0 for any other text.
qreal estimatedWidth(const QString &text, const QFont &font)
{
    // One pass, as plainLine() and then the sum would take: a long list measures every row. The
    // breaks plainLine() refuses above U+0300 have no advance that adds up either.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return 0;
    FontMeasures &measures = FontMeasures::of(font);
    qreal sum = 0;
    const QChar *const begin = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t c = begin[i].unicode();
        if (c < 0x300) {
            if (c < 0x20)
                return 0;
            sum += measures.advance(c);
            ++i;
            continue;
        }
        const qreal advance = summedAdvance(measures, nextCodePoint(text, i));
        if (advance < 0)
            return 0;
        sum += advance;
    }
    return sum;
}

// Within these of the width an estimate does not decide.
bool clearlyUnder(qreal estimate, qreal width)
{
    return estimate > 0 && estimate * 1.06 + 2 < width;
}

bool clearlyOver(qreal estimate, qreal width)
{
    return estimate * 0.94 - 2 > width;
}

// A character of a word that lets a line break only at the spaces around the word: letters and
// digits of Latin script, and punctuation that never starts or ends a break (no hyphens, slashes,
// quotes, opening marks at a word's end, emoji, no-break spaces).
bool innerOfWord(char32_t c, bool last)
{
    if (c >= 0x300)
        return false;
    if (QChar::isLetterOrNumber(c))
        return true;
    switch (c) {
    case u',': case u'.': case u';': case u':': case u'?': case u'!': case u')': case u'%':
        return true;
    case u'¿': case u'¡': case u'(':
        return !last;
    default:
        return false;
    }
}

} // namespace

int countedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    if (text.isEmpty() || maxLines <= 0 || width <= 0)
        return 0;
    const qreal whole = estimatedWidth(text, font);
    if (clearlyUnder(whole, width))
        return 1;
    if (whole <= 0)
        return -1;
    // The lines break at the spaces, greedily: each word is measured whole (shaped once, kept), so
    // a line's width is its words' and spaces' and a break is plain unless it is within a pixel.
    FontMeasures &measures = FontMeasures::of(font);
    const qreal space = measures.advance(u' ');
    const qreal slack = 1 + width * 0.005;
    int lines = 1;
    qreal line = -1; // the current line's words and the spaces between them; -1 before its first
    qreal gap = 0; // the spaces after the line's last word
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype from = i;
        while (i < text.size() && text[i] != u' ') {
            const char32_t c = nextCodePoint(text, i);
            if (!innerOfWord(c, i == text.size() || text[i] == u' '))
                return -1;
        }
        const qreal word = measures.word(QStringView(text).sliced(from, i - from));
        if (line >= 0) {
            const qreal extended = line + gap + word;
            if (extended + slack < width) {
                line = extended;
            } else if (extended - slack > width) {
                if (++lines > maxLines)
                    return maxLines;
                line = -1;
            } else {
                return -1;
            }
        }
        if (line < 0) {
            // A word alone wider than the line is cut anywhere.
            if (word + slack >= width)
                return -1;
            line = word;
        }
        gap = 0;
        while (i < text.size() && text[i] == u' ') {
            gap += space;
            ++i;
        }
    }
    return lines;
}

bool plainlyFits(const QString &text, const QFont &font, qreal width)
{
    return clearlyUnder(estimatedWidth(text, font), width);
}

bool plainlyWider(const QString &text, const QFont &font, qreal width)
{
    const qreal estimate = estimatedWidth(text, font);
    return estimate > 0 && clearlyOver(estimate, width);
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
    if (m_single && m_single->width() <= width && maxLines > 0) {
        m_lines = { *m_single };
        return m_lines;
    }
    m_lines = ShapedLine::wrapped(m_text, font, width, maxLines);
    if (!m_single && m_lines.size() == 1 && plainLine(m_text) && m_lines.front().text() == m_text)
        m_single = m_lines.front();
    return m_lines;
}

int WrappedText::lineCount(const QFont &font, qreal width, int maxLines)
{
    if (m_measured && width == m_width)
        return int(m_lines.size());
    if (m_single && m_single->width() <= width && maxLines > 0)
        return 1;
    if (maxLines > 0 && width > 0) {
        if (m_estimate < 0)
            m_estimate = estimatedWidth(m_text, font);
        if (clearlyUnder(m_estimate, width))
            return 1;
        // Wider than the line: it wraps, and is cut at the second line.
        if (m_estimate > 0 && maxLines == 2 && clearlyOver(m_estimate, width))
            return 2;
        if (m_estimate > 0) {
            const int counted = countedLines(m_text, font, width, maxLines);
            if (counted > 0)
                return counted;
        }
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
