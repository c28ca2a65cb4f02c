#include "features/personal/presentation/PersonalRow.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/ShapedText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

constexpr int verticalPadding = 10;
constexpr int rowMinimumHeight = 56;
constexpr int box = 40; // the leading and trailing slots
constexpr int subtitleGap = 2;
constexpr int cardRadius = 12;

QString flat(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return text;
}

int lineHeight(const QFont &font)
{
    return int(std::ceil(QFontMetricsF(font).lineSpacing()));
}

QFont titleFont()
{
    return textStyle(TextStyle::bodyLarge, 500);
}

QFont subtitleFont()
{
    return textStyle(TextStyle::bodyMedium);
}

// The widest advance among the printable Latin-1 characters of a font, each measured as a text of
// its own (as the summed count of a line measures them).
qreal widestLatin1(const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0)
            widest = std::max(widest, metrics.horizontalAdvance(QString(QChar(c))));
    return widest;
}

// Whether text surely takes one line of width without adding up its characters' advances: a plain
// line of printable Latin-1 characters so short that even all of them as wide as the widest would
// fit with the margin the summed count keeps. A long list measures every row; most rows are short.
bool surelyOneLine(const QString &text, qreal widest, int width)
{
    const qsizetype size = text.size();
    if (size == 0 || size > PlainLabel::shownCap || qreal(size) * widest * 1.06 + 2 >= width)
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return false;
    }
    return true;
}

// The rows' fonts and line heights, looked up once while the application's font stays: a long
// list measures every row, and each lookup builds the font and its metrics again.
struct RowFonts
{
    QFont application, title, subtitle;
    int titleLine = 0, subtitleLine = 0;
    qreal titleWidest = 0, subtitleWidest = 0;

    static const RowFonts &current()
    {
        static RowFonts fonts;
        const QFont application = QGuiApplication::font();
        if (fonts.titleLine <= 0 || application != fonts.application) {
            fonts.application = application;
            fonts.title = titleFont();
            fonts.subtitle = subtitleFont();
            fonts.titleLine = lineHeight(fonts.title);
            fonts.subtitleLine = lineHeight(fonts.subtitle);
            fonts.titleWidest = widestLatin1(fonts.title);
            fonts.subtitleWidest = widestLatin1(fonts.subtitle);
        }
        return fonts;
    }
};

// Whether a text shown isolated (between its marks, which take no room) plainly fits in width on
// one line, without laying it out.
bool isolatedPlainlyFits(const QString &shown, const QFont &font, int width)
{
    if (shown.size() < 3 || shown.front() != QChar(0x2068) || shown.back() != QChar(0x2069))
        return false;
    return plainlyFits(shown.sliced(1, shown.size() - 2), font, width);
}

// Where the text column lies in a row of a width.
struct Columns
{
    int textLeft;
    int textRight;
};

Columns columnsFor(bool leading, bool trailing, int width)
{
    const int left = leading ? 8 + box + 8 : 16;
    const int right = trailing ? width - 8 - box - 4 : width - 16;
    return { left, std::max(left + 1, right) };
}

} // namespace

RowText::RowText(int maxLines) : m_maxLines(std::max(1, maxLines)) { }

void RowText::setText(const QString &text)
{
    if (text == m_text && !m_shown.isNull())
        return;
    m_text = text;
    // As a wrapped plain label shows it, its breaks then turned to blanks. Most texts hold neither
    // a break nor an isolate mark: theirs is the text between the marks, put together at once.
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u != u'\n' && u != u'\r' && (u < 0x2028 || u > 0x2069 || (u > 0x2029 && u < 0x2066));
    };
    if (std::all_of(text.cbegin(), text.cend(), plain)) {
        const QString piece = PlainLabel::capped(text);
        QString shown;
        shown.reserve(piece.size() + 2);
        shown += QChar(0x2068);
        shown += piece;
        shown += QChar(0x2069);
        m_shown = std::move(shown);
    } else {
        QString shown = PlainLabel::isolate(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        m_shown = flat(std::move(shown));
    }
    m_laid.valid = false;
}

void RowText::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_lineHeight = 0;
    m_laid.valid = false;
}

int RowText::lineCount(const QString &text, const QFont &font, int width, int maxLines)
{
    if (text.isEmpty())
        return 0;
    if (maxLines <= 1 || width <= 0)
        return 1;
    // Counted from the characters' advances where that is sure: most rows are never laid out.
    if (text.size() <= PlainLabel::shownCap) {
        const int counted = countedLines(text, font, width, maxLines);
        if (counted > 0)
            return counted;
    }
    // Within a line's width it is one line; wider, it wraps and is cut at maxLines.
    const QString shown = flat(PlainLabel::isolate(text));
    if (QFontMetricsF(font).horizontalAdvance(shown) <= width)
        return 1;
    if (maxLines == 2)
        return 2;
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

int RowText::lineCount(int width) const
{
    return int(lay(width).lines.size());
}

bool RowText::isCut(int width) const
{
    return lay(width).cut;
}

const QStringList &RowText::lines(int width) const
{
    return lay(width).lines;
}

const RowText::Laid &RowText::lay(int width) const
{
    if (m_laid.valid && width == m_laid.width)
        return m_laid.laid;
    m_laid.valid = true;
    m_laid.width = width;
    const QString &shown = m_shown;
    Laid &laid = m_laid.laid;
    laid = Laid();
    if (shown.isEmpty() || width <= 0)
        return laid;
    if (isolatedPlainlyFits(shown, font(), width)) {
        laid.lines << shown;
        return laid;
    }
    const QFontMetricsF metrics(font());
    if (metrics.horizontalAdvance(shown) <= width) {
        laid.lines << shown;
        return laid;
    }
    if (m_maxLines == 1) {
        laid.lines << metrics.elidedText(shown, Qt::ElideRight, width);
        laid.cut = true;
        return laid;
    }
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (laid.lines.size() == m_maxLines - 1) {
            // The last line allowed takes the rest, cut with "…".
            const QString rest = shown.mid(line.textStart());
            const bool cut = metrics.horizontalAdvance(rest) > width;
            laid.lines << (cut ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            laid.cut = cut;
            break;
        }
        laid.lines << shown.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return laid;
}

int RowText::lineHeight() const
{
    // Looked up once a font is given: a row's texts always get one, and the default font's
    // metrics would load a font engine for every row made.
    if (m_lineHeight <= 0)
        m_lineHeight = kivo::lineHeight(m_font);
    return m_lineHeight;
}

int RowText::heightForWidth(int width) const
{
    return std::max(1, lineCount(width)) * lineHeight();
}

namespace {

// The image a raster painter paints into, where it paints into one.
const QImage *targetOf(QPainter &p)
{
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

} // namespace

void RowLine::paintIn(QPainter &p, const QRect &box, const QColor &surface) const
{
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QImage *target = surface.isValid() && surface.alpha() == 255 ? targetOf(p) : nullptr;
    // Only where pixels map onto whole pixels one for one (or a whole ratio) and are laid on as
    // they are: there a copy is the very pixels drawing would make.
    const QTransform t = p.deviceTransform();
    const int scale = int(t.m11());
    if (!target || t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() != scale || scale < 1
        || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(p, QRectF(box), flags);
        return;
    }
    // The pixels the text can reach: from its start to a line's height past its advance; past
    // them the box keeps the surface.
    QRect part = box;
    if (p.layoutDirection() == Qt::LeftToRight)
        part.setWidth(std::min(box.width(), advance() + box.height()));
    const Look look { p.pen().color().rgba(), surface.rgba(), int(p.renderHints()), scale, part.size(),
        int(target->format()), int(p.layoutDirection()) };
    if (!m_picture.isNull() && look == m_look) {
        p.drawImage(part.topLeft(), m_picture);
        return;
    }
    draw(p, QRectF(box), flags);
    // Kept only when all of it was painted now: a part outside the region painted holds other pixels.
    const QRect onTarget(int(t.dx()) + part.x() * scale, int(t.dy()) + part.y() * scale, part.width() * scale,
        part.height() * scale);
    const QRegion painted = p.paintEngine()->systemClip();
    if (!target->rect().contains(onTarget) || (!painted.isEmpty() && !QRegion(onTarget).subtracted(painted).isEmpty()))
        return;
    m_picture = target->copy(onTarget);
    m_picture.setDevicePixelRatio(scale);
    m_look = look;
}

std::shared_ptr<RowLine> SharedLines::line(const QString &text, const QPainter &painter)
{
    constexpr int kept = 64;
    auto found = m_lines.constFind(text);
    if (found != m_lines.cend() && (*found)->serves(painter))
        return *found;
    if (found == m_lines.cend() && m_lines.size() >= kept) {
        // Full: the lines no row holds go (most are the titles of rows scrolled by, each its
        // own); the ones the rows in view share stay, else every one of them is shaped again.
        m_lines.removeIf([](decltype(m_lines)::iterator entry) { return entry.value().use_count() == 1; });
        if (m_lines.size() >= kept)
            m_lines.clear();
    }
    auto line = std::make_shared<RowLine>(text, painter.font(), painter.layoutDirection());
    m_lines.insert(text, line);
    return line;
}

bool RowText::isPictured() const
{
    const auto &drawn = m_laid.laid.drawn;
    return m_laid.valid && !drawn.empty()
        && std::all_of(drawn.begin(), drawn.end(), [](const auto &line) { return line->isPictured(); });
}

void RowText::paint(QPainter &p, const QColor &color, SharedLines *shared, const QColor &surface) const
{
    if (!m_visible || m_rect.isEmpty())
        return;
    // A clip of the caller's may leave part of the place unpainted.
    const bool clipped = p.hasClipping();
    p.save();
    // As the label this stands for painted itself: clipped to its place, without antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(m_rect, Qt::IntersectClip);
    p.setFont(m_font);
    p.setPen(color);
    const int step = lineHeight();
    int y = m_rect.top();
    lay(m_rect.width());
    Laid &laid = m_laid.laid;
    if (laid.drawn.size() != std::size_t(laid.lines.size()) || (!laid.drawn.empty() && !laid.drawn.front()->serves(p))) {
        laid.drawn.clear();
        for (const QString &line : laid.lines)
            laid.drawn.push_back(shared ? shared->line(line, p) : std::make_shared<RowLine>(line, p.font(), p.layoutDirection()));
    }
    // One line alone in its place: what it paints stays inside its box (lines one above the other
    // may reach into each other's).
    const bool alone = !clipped && laid.drawn.size() == 1 && m_rect.height() == step;
    for (const auto &line : laid.drawn) {
        line->paintIn(p, QRect(m_rect.left(), y, m_rect.width(), step), alone ? surface : QColor());
        y += step;
    }
    p.restore();
}

PersonalRowView::PersonalRowView(QWidget *parent)
    : QWidget(parent)
    , m_titleFont(titleFont())
    , m_subtitleFont(subtitleFont())
    , m_title(2)
    , m_subtitle(2)
    , m_trailing(new IconButton(QString(), this))
{
    setObjectName(QStringLiteral("personalRow"));
    setAttribute(Qt::WA_Hover);
    m_subtitle.setTone(RowText::Tone::muted);
    refont();
    m_trailing->setObjectName(QStringLiteral("rowTrailing"));
    connect(m_trailing, &IconButton::clicked, this, [this] {
        if (auto fn = m_onTrailing)
            fn();
    });
}

void PersonalRowView::refont()
{
    m_title.setFont(m_titleFont.resolve(font()));
    m_subtitle.setFont(m_subtitleFont.resolve(font()));
}

IconButton *PersonalRowView::madeLeadingButton()
{
    // Made for the first row that has one: most lists' rows have none, and a widget under the
    // window's style sheet costs its making and polish.
    if (!m_leadingButton) {
        m_leadingButton = new IconButton(QString(), this);
        m_leadingButton->setObjectName(QStringLiteral("rowLeading"));
        m_leadingButton->hide();
        // Before the trailing button in the focus chain, as if made first.
        QWidget::setTabOrder(this, m_leadingButton);
        QWidget::setTabOrder(m_leadingButton, m_trailing);
        connect(m_leadingButton, &IconButton::clicked, this, [this] {
            if (auto fn = m_onLeading)
                fn();
        });
        m_leadingButton->setGeometry(8, (height() - box) / 2, box, box);
    }
    return m_leadingButton;
}

void PersonalRowView::bind(const PersonalRow &row)
{
    const AppPalette colors = AppPalette::of(this);
    m_title.setText(row.title);
    m_subtitle.setText(row.subtitle);
    m_subtitle.setVisible(!row.subtitle.isEmpty());

    m_leadingIcon = row.leadingButton ? QString() : row.leadingIcon;
    if (m_leadingButton)
        m_leadingButton->setVisible(row.leadingButton.has_value());
    if (row.leadingButton) {
        madeLeadingButton()->setVisible(true);
        m_leadingButton->setIconName(row.leadingButton->icon);
        m_leadingButton->setToolTip(row.leadingButton->tooltip);
        m_leadingButton->setAccessibleName(row.leadingButton->tooltip);
        m_leadingButton->setEnabled(row.leadingButton->enabled);
        m_leadingButton->setColorWhileDisabled(row.leadingButton->finished);
        m_leadingButton->setCursor(row.leadingButton->enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_leadingButton->setIconColor(colors.accent);
        m_onLeading = row.leadingButton->onPress;
    } else {
        m_onLeading = nullptr;
    }
    m_trailing->setVisible(row.trailing.has_value());
    if (row.trailing) {
        m_trailing->setIconName(row.trailing->icon);
        // The rows of a list mostly share their button's texts: each is set again only when it changes.
        if (m_trailing->toolTip() != row.trailing->tooltip)
            m_trailing->setToolTip(row.trailing->tooltip);
        if (m_trailing->accessibleName() != row.trailing->tooltip)
            m_trailing->setAccessibleName(row.trailing->tooltip);
        m_trailing->setEnabled(row.trailing->enabled);
        m_onTrailing = row.trailing->onPress;
    } else {
        m_onTrailing = nullptr;
    }
    m_onTap = row.onTap;
    const Qt::CursorShape shape = m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    // The texts are painted: a screen reader reads them from the row.
    setAccessibleName(row.title);
    if (accessibleDescription() != row.subtitle)
        setAccessibleDescription(row.subtitle);
    m_pressed = false;
    place();
    update();
}

int PersonalRowView::heightFor(const PersonalRow &row, int width)
{
    const bool leading = row.leadingButton || !row.leadingIcon.isEmpty();
    const Columns c = columnsFor(leading, row.trailing.has_value(), width);
    const int textWidth = c.textRight - c.textLeft;
    const RowFonts &fonts = RowFonts::current();
    const auto lines = [textWidth](const QString &text, const QFont &font, qreal widest) {
        return surelyOneLine(text, widest, textWidth) ? 1 : RowText::lineCount(text, font, textWidth, 2);
    };
    int text = std::max(1, lines(row.title, fonts.title, fonts.titleWidest)) * fonts.titleLine;
    if (!row.subtitle.isEmpty())
        text += subtitleGap + lines(row.subtitle, fonts.subtitle, fonts.subtitleWidest) * fonts.subtitleLine;
    return std::max(rowMinimumHeight, text + 2 * verticalPadding);
}

int PersonalRowView::leastHeight(const PersonalRow &row)
{
    const RowFonts &fonts = RowFonts::current();
    int text = fonts.titleLine;
    if (!row.subtitle.isEmpty())
        text += subtitleGap + fonts.subtitleLine;
    return std::max(rowMinimumHeight, text + 2 * verticalPadding);
}

void PersonalRowView::place()
{
    const bool leading = (m_leadingButton && m_leadingButton->isVisibleTo(this)) || !m_leadingIcon.isEmpty();
    const bool trailing = m_trailing->isVisibleTo(this);
    const Columns c = columnsFor(leading, trailing, width());
    const int textWidth = c.textRight - c.textLeft;
    const int titleHeight = m_title.heightForWidth(textWidth);
    const bool hasSubtitle = m_subtitle.isVisible();
    const int subtitleHeight = hasSubtitle ? m_subtitle.heightForWidth(textWidth) : 0;
    const int block = titleHeight + (hasSubtitle ? subtitleGap + subtitleHeight : 0);
    const int top = std::max(verticalPadding, (height() - block) / 2);
    m_title.setGeometry(QRect(c.textLeft, top, textWidth, titleHeight));
    m_subtitle.setGeometry(QRect(c.textLeft, top + titleHeight + subtitleGap, textWidth, subtitleHeight));
    const int middle = (height() - box) / 2;
    if (m_leadingButton)
        m_leadingButton->setGeometry(8, middle, box, box);
    m_trailing->setGeometry(width() - 8 - box, middle, box, box);
}

void PersonalRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PersonalRowView::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool layered = m_onTap && (m_hovered || m_pressed);
    const bool plain = !layered && !hasFocus();
    if (plain) {
        // From cached corners and edges: a stroked round path of a row's size costs more than the
        // rest of the row.
        paintOutlinedBox(p, rect(), colors.surface, colors.border, cardRadius);
    } else {
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(card, cardRadius, cardRadius);
        p.fillPath(path, colors.surface);
        if (layered) {
            QColor layer = colors.text;
            layer.setAlphaF(m_pressed ? 0.10 : 0.05);
            p.fillPath(path, layer);
        }
        QColor edge = hasFocus() ? colors.accent : colors.border;
        p.setPen(QPen(edge, hasFocus() ? 2 : 1));
        p.drawPath(path);
    }
    if (!m_leadingIcon.isEmpty())
        MaterialIcons::paint(p, QRectF(8, (height() - box) / 2.0, box, box), m_leadingIcon, colors.accent, 24);
    // The plain card is one colour inside its corners and border: the texts' places lie on it.
    const QRect inside = rect().adjusted(cardRadius + 1, 1, -cardRadius - 1, -1);
    for (const RowText *text : { &m_title, &m_subtitle }) {
        const QColor under = plain && inside.contains(text->geometry()) ? colors.surface : QColor();
        text->paint(p, text->tone() == RowText::Tone::muted ? colors.mutedText : colors.text, m_shared.get(), under);
    }
}

void PersonalRowView::mousePressEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PersonalRowView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()))
            tap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PersonalRowView::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PersonalRowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        refont();
        place();
        update();
    }
    // The leading button's accent follows the theme.
    if (m_leadingButton && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        m_leadingButton->setIconColor(AppPalette::of(this).accent);
}

void PersonalRowView::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PersonalRowView::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void PersonalRowView::tap()
{
    // A copy: the action may rebind this row.
    if (auto fn = m_onTap)
        fn();
}

} // namespace kivo
