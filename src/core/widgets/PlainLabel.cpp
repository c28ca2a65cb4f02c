#include "core/widgets/PlainLabel.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popIsolate(0x2069);
constexpr QChar ellipsis(0x2026);
// The widest a label asks to be, in average characters, as the toolkit's own label does.
constexpr int preferredChars = 80;
// The narrowest a label lets itself be squeezed to, in average characters.
constexpr int minimumChars = 4;

// The average character width of a widget's font as its metrics give it. Working it out reads the
// font's glyphs each time, and a label asks at every layout: kept per font and resolution.
int averageCharWidthOf(const QWidget &widget)
{
    static QHash<QString, int> widths;
    const QString key = widget.font().key() + QLatin1Char('@') + QString::number(widget.logicalDpiY());
    if (auto it = widths.constFind(key); it != widths.cend())
        return *it;
    if (widths.size() >= 32)
        widths.clear();
    return *widths.insert(key, widget.fontMetrics().averageCharWidth());
}

bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068; // LRI, RLI, FSI
}

// Runs the lines of text through layout at width (unbounded when width < 0); calls each(line).
template<typename Each>
qreal layOut(QTextLayout &layout, qreal width, bool wrap, Each each)
{
    QTextOption option = layout.textOption();
    option.setWrapMode(wrap && width >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width >= 0 ? width : 1e6);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        each(line);
    }
    layout.endLayout();
    return std::max<qreal>(height, 0);
}

// The line that the isolate marks around every shown text take in font. Where the font has no
// glyphs for them they come from a fallback font whose line can be taller than the font's own
// (22 px against 19 for a 16 px DejaVu Sans), and the label's line is that tall. Kept per font.
int isolatedLineHeight(const QFont &font)
{
    static QHash<QString, int> heights;
    const QString key = font.key();
    if (const auto it = heights.constFind(key); it != heights.constEnd())
        return *it;
    QTextLayout layout(QString(firstStrongIsolate) + QLatin1Char('x') + popIsolate, font);
    int height = 0;
    layOut(layout, -1, false,
        [&](const QTextLine &line) { height = std::max(height, int(std::ceil(line.height()))); });
    heights.insert(key, height);
    return height;
}

} // namespace

PlainLabel::PlainLabel(Lines lines, QWidget *parent) : PlainLabel(QString(), lines, parent) { }

PlainLabel::PlainLabel(const QString &text, Lines lines, QWidget *parent) : QLabel(parent), m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(lines == Lines::wrap);
    setText(text);
}

void PlainLabel::setPieces(const QString &format, const QStringList &serviceTexts, Marks marks)
{
    // One pass, so that a "%2" inside a piece stays as it is.
    QString built;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size() && format.at(i + 1).isDigit()) {
            const int n = format.at(i + 1).digitValue();
            if (n >= 1 && n <= serviceTexts.size()) {
                const QString &piece = serviceTexts.at(n - 1);
                built += marks == Marks::always ? isolate(piece) : fitted(piece);
                ++i;
                continue;
            }
        }
        built += c;
    }
    m_built = built;
    m_marks = marks;
    setText(built);
}

QString PlainLabel::capped(const QString &text)
{
    if (text.size() <= shownCap)
        return text;
    qsizetype end = shownCap;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + ellipsis;
}

QString PlainLabel::fitted(const QString &serviceText)
{
    const QString piece = capped(serviceText);
    return needsIsolation(piece) ? isolate(serviceText) : piece;
}

bool PlainLabel::needsIsolation(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString PlainLabel::isolate(const QString &serviceText)
{
    const QString piece = capped(serviceText);
    QString out;
    out.reserve(piece.size() + 8);
    out += firstStrongIsolate;
    int open = 0;
    for (QChar c : piece) {
        if (opensIsolate(c)) {
            ++open;
        } else if (c == popIsolate) {
            if (open == 0)
                continue; // would close ours
            --open;
        }
        out += c;
    }
    // Isolates left open inside are closed before ours.
    out += QString(open + 1, popIsolate);
    return out;
}

const QString &PlainLabel::shown() const
{
    const QString source = text();
    if (source.isSharedWith(m_shown.source) || source == m_shown.source)
        return m_shown.text;
    QString t = (!m_built.isNull() && source == m_built) ? source : isolate(source);
    const QChar lineBreak = m_lines == Lines::wrap ? QChar::LineSeparator : QChar(u' ');
    t.replace(QStringLiteral("\r\n"), QString(lineBreak));
    for (QChar &c : t)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = lineBreak;
    m_shown = { source, t };
    m_heights.clear();
    m_natural = -1;
    return m_shown.text;
}

QString PlainLabel::shownText() const
{
    if (m_lines == Lines::single) {
        const int width = contentsRect().width();
        if (width > 0)
            return fontMetrics().elidedText(shown(), Qt::ElideRight, width);
    }
    return shown();
}

int PlainLabel::naturalWidth() const
{
    shown();
    if (m_natural < 0) {
        QTextLayout layout(m_shown.text, font());
        qreal widest = 0;
        layOut(layout, -1, false,
            [&](const QTextLine &line) { widest = std::max(widest, line.naturalTextWidth()); });
        m_natural = int(std::ceil(widest));
    }
    return m_natural;
}

int PlainLabel::singleLineHeight() const
{
    // The laid-out line is as tall as the unrounded metrics say; the rounded ones can be a pixel
    // short and cut the descenders. Pieces let in without marks that need none take no fallback
    // font's line (and that font is not loaded for them).
    const int own = std::max(fontMetrics().height(), int(std::ceil(QFontMetricsF(font()).height())));
    if (m_marks == Marks::whereNeeded && !shown().contains(firstStrongIsolate))
        return own;
    return std::max(own, isolatedLineHeight(font()));
}

int PlainLabel::layoutHeight(int width) const
{
    shown();
    if (m_lines == Lines::single)
        return singleLineHeight();
    if (const auto kept = m_heights.find(width))
        return *kept;
    QTextLayout layout(m_shown.text, font());
    int count = 0;
    qreal kept = 0;
    const qreal all = layOut(layout, std::max(width, 1), true, [&](const QTextLine &line) {
        if (m_maxLines <= 0 || ++count <= m_maxLines)
            kept = line.y() + line.height();
    });
    const int height = int(std::ceil(m_maxLines > 0 ? kept : all));
    m_heights.keep(width, height);
    return height;
}

QSize PlainLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int w = std::min(naturalWidth(), preferredChars * averageCharWidthOf(*this));
    return QSize(w, layoutHeight(w)).grownBy(m);
}

QSize PlainLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int w = std::min(naturalWidth(), minimumChars * averageCharWidthOf(*this));
    return QSize(w, singleLineHeight()).grownBy(m);
}

int PlainLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return layoutHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

void PlainLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange) {
        m_heights.clear();
        m_natural = -1;
    }
    QLabel::changeEvent(event);
}

void PlainLabel::paintEvent(QPaintEvent *)
{
    const QRect r = contentsRect();
    if (r.width() <= 0 || text().isEmpty())
        return;
    QTextLayout layout(shownText(), font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask));
    layout.setTextOption(option);
    int count = 0;
    qreal kept = 0;
    layOut(layout, r.width(), m_lines == Lines::wrap, [&](const QTextLine &line) {
        if (m_maxLines <= 0 || ++count <= m_maxLines)
            kept = line.y() + line.height();
    });
    // Aligned by the lines that show, not by the whole text. A text taller than the label starts
    // at its top: its first lines matter more than its last.
    const qreal room = std::max<qreal>(r.height() - kept, 0);
    qreal top = r.top();
    if (alignment() & Qt::AlignVCenter)
        top += room / 2;
    else if (alignment() & Qt::AlignBottom)
        top += room;
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setClipRect(r);
    if (m_maxLines <= 0 || layout.lineCount() <= m_maxLines) {
        layout.draw(&p, QPointF(r.left(), top));
        return;
    }
    // The lines before the last one kept as laid out; the last one holds the rest, cut with "…".
    for (int i = 0; i < m_maxLines - 1; ++i)
        layout.lineAt(i).draw(&p, QPointF(r.left(), top));
    const QTextLine last = layout.lineAt(m_maxLines - 1);
    const QString rest = layout.text().mid(last.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
    const QFontMetricsF fm(font());
    p.setFont(font());
    p.drawText(QRectF(r.left(), top + last.y(), r.width(), last.height()),
        int(QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask)) | Qt::AlignVCenter,
        fm.elidedText(rest, Qt::ElideRight, r.width()));
}

void PlainLabel::setMaxLines(int lines)
{
    if (lines == m_maxLines)
        return;
    m_maxLines = std::max(lines, 0);
    m_heights.clear();
    updateGeometry();
    update();
}

} // namespace kivo
