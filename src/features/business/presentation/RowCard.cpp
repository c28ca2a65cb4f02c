#include "features/business/presentation/RowCard.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ShapedText.h"
#include "features/business/presentation/CardFrame.h"
#include "features/business/presentation/RowList.h"

#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kivo::ledger {

// Where a text stands in the card's row, as a label of the same sizes would.
class TextSlot : public QLayoutItem
{
public:
    QSize hint, least;
    QSize sizeHint() const override { return hint; }
    QSize minimumSize() const override { return least; }
    QSize maximumSize() const override { return { QWIDGETSIZE_MAX, QWIDGETSIZE_MAX }; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &r) override { m_rect = r; }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }

private:
    QRect m_rect;
};

namespace {

constexpr int cardRadius = 12;
// A single-line label's widest and narrowest wish, in average characters.
constexpr int preferredChars = 80;
constexpr int minimumChars = 4;

// The text as a single-line label shows it: capped, isolated, its line breaks turned to blanks.
QString shownLine(const QString &source)
{
    QString t = PlainLabel::isolate(source);
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : t)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    return t;
}

// The height a single-line label of font takes: the isolate marks can come from a fallback font
// whose line is taller than the font's own.
int lineHeightOf(const QFont &font)
{
    static QHash<QString, int> heights;
    const QString key = font.key();
    if (const auto it = heights.constFind(key); it != heights.constEnd())
        return *it;
    QTextLayout layout(QString(QChar(0x2068)) + u'x' + QChar(0x2069), font);
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    int isolated = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        isolated = std::max(isolated, int(std::ceil(line.height())));
    }
    layout.endLayout();
    const int height = std::max({ QFontMetrics(font).height(), int(std::ceil(QFontMetricsF(font).height())), isolated });
    heights.insert(key, height);
    return height;
}

// The widest line of the shown text, unbounded.
int naturalWidthOf(const QString &shown, const QFont &font)
{
    QTextLayout layout(shown, font);
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return int(std::ceil(widest));
}

// The size a plain-text label of font asks for text: amounts repeat from row to row, so each is
// measured once while the font stays. Bounded; cleared when full.
QSize amountSizeOf(const QString &text, const QFont &font)
{
    static QFont kept;
    static QHash<QString, QSize> sizes;
    if (font != kept) {
        kept = font;
        sizes.clear();
    }
    if (const auto it = sizes.constFind(text); it != sizes.constEnd())
        return *it;
    if (sizes.size() >= 4096)
        sizes.clear();
    const QSize size = QFontMetrics(font).boundingRect(0, 0, 2000, 2000, Qt::AlignRight | Qt::TextExpandTabs, text).size();
    sizes.insert(text, size);
    return size;
}

} // namespace

RowCard::RowCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerRow"));
    setFixedHeight(RowList::cardHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 8, 8, 8);
    m_row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titleSlot = new TextSlot;
    m_subtitleSlot = new TextSlot;
    m_amountSlot = new TextSlot;
    texts->addStretch(1);
    texts->addItem(m_titleSlot);
    texts->addItem(m_subtitleSlot);
    texts->addStretch(1);
    m_row->addLayout(texts, 1);
    m_row->addItem(m_amountSlot);
    m_remove = new IconButton(QStringLiteral("delete_outline"), this);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_row->addWidget(m_remove);
    connect(m_remove, &IconButton::clicked, this, [this] {
        // A copy: the action may refill this card.
        if (auto remove = m_onRemove)
            remove();
    });
    setFocusPolicy(Qt::TabFocus);
    refont();
}

RowCard::~RowCard() = default;

void RowCard::refont()
{
    m_titleFont = textStyle(TextStyle::bodyLarge).resolve(font());
    m_subtitleFont = textStyle(TextStyle::bodyMedium).resolve(font());
    m_amountFont = textStyle(TextStyle::titleSmall).resolve(font());
    m_titleLine.laid.reset();
    m_subtitleLine.laid.reset();
    m_exact = false;
    measure();
}

void RowCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has placed the texts by their upper bounds: a narrower row may need their measures.
    if (!m_exact)
        measure();
}

void RowCard::measure()
{
    if (m_exact) {
        m_amountSlot->hint = m_amountSlot->least = amountSizeOf(m_amountText, m_amountFont);
        m_row->invalidate();
        m_row->activate();
        return;
    }
    // Upper bounds of what labels of these texts would ask: where the row has room for them, the
    // texts take the rest of the row whatever they measure, so they need not be shaped for it.
    const auto bounded = [](TextSlot *slot, const QFont &font) {
        const int average = QFontMetrics(font).averageCharWidth();
        const int height = lineHeightOf(font);
        slot->hint = { preferredChars * average, height };
        slot->least = { minimumChars * average, height };
    };
    bounded(m_titleSlot, m_titleFont);
    bounded(m_subtitleSlot, m_subtitleFont);
    const QSize amount = amountSizeOf(m_amountText, m_amountFont);
    m_amountSlot->hint = m_amountSlot->least = amount;
    m_row->invalidate();
    m_row->activate();
    const int room = m_titleSlot->geometry().width();
    if (room >= m_titleSlot->hint.width() && room >= m_subtitleSlot->hint.width())
        return;
    // A narrow row shares its width by what the texts measure.
    const auto exact = [](TextSlot *slot, const Line &line, const QFont &font) {
        const int natural = naturalWidthOf(line.shown, font);
        const int average = QFontMetrics(font).averageCharWidth();
        slot->hint.setWidth(std::min(natural, preferredChars * average));
        slot->least.setWidth(std::min(natural, minimumChars * average));
    };
    exact(m_titleSlot, m_titleLine, m_titleFont);
    exact(m_subtitleSlot, m_subtitleLine, m_subtitleFont);
    m_exact = true;
    m_row->invalidate();
    m_row->activate();
}

void RowCard::show(int index, const Row &row)
{
    m_index = index;
    const bool titleChanged = row.title != m_title || m_titleLine.shown.isNull();
    const bool subtitleChanged = row.subtitle != m_subtitle || m_subtitleLine.shown.isNull();
    const bool amountChanged = row.amount != m_amountText;
    if (titleChanged || subtitleChanged)
        m_exact = false;
    if (titleChanged) {
        m_title = row.title;
        m_titleLine.shown = shownLine(m_title);
        m_titleLine.laid.reset();
    }
    if (subtitleChanged) {
        m_subtitle = row.subtitle;
        m_subtitleLine.shown = shownLine(m_subtitle);
        m_subtitleLine.laid.reset();
    }
    m_amountText = row.amount;
    // A reused card mostly keeps its button's texts and its cursor: setting them again tells the
    // widget, its tooltip and accessibility they changed.
    if (m_remove->toolTip() != row.removeTooltip)
        m_remove->setToolTip(row.removeTooltip);
    if (m_remove->accessibleName() != row.removeTooltip)
        m_remove->setAccessibleName(row.removeTooltip);
    m_remove->setEnabled(!row.busy);
    m_onRemove = row.onRemove;
    m_onTap = row.onTap;
    const Qt::CursorShape cursorShape = m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != cursorShape)
        setCursor(cursorShape);
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    m_warn = row.warn;
    if (titleChanged)
        setAccessibleName(m_title);
    if (subtitleChanged || amountChanged)
        setAccessibleDescription(m_subtitle + QStringLiteral(" · ") + m_amountText);
    QWidget::show();
    // Laid out now, not on the next turn: a reused card must not show a new amount in the old one's
    // width.
    if (titleChanged || subtitleChanged || amountChanged)
        measure();
    update();
}

QColor RowCard::subtitleColor() const
{
    const AppPalette c = AppPalette::of(this);
    return m_warn ? c.warning : c.mutedText;
}

QRect RowCard::amountRect() const
{
    return m_amountSlot->geometry();
}

void RowCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        refont();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

std::shared_ptr<const RowCard::Laid> RowCard::laidOut(const QString &source, const QString &shown, const QFont &font,
    int width, Qt::LayoutDirection direction)
{
    // Per font, by text, width and direction. Bounded; cleared when full.
    static std::vector<std::pair<QFont, QHash<QString, std::shared_ptr<const Laid>>>> fonts;
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto &f) { return f.first == font; });
    if (it == fonts.end()) {
        if (fonts.size() >= 4)
            fonts.erase(fonts.begin());
        it = fonts.insert(fonts.end(), { font, {} });
    }
    auto &lines = it->second;
    const QString key = shown + QChar(0) + QString::number(width) + (direction == Qt::RightToLeft ? u'r' : u'l');
    if (const auto found = lines.constFind(key); found != lines.cend())
        return *found;
    // Each keeps its glyphs: fewer are kept than there are rows.
    if (lines.size() >= 512)
        lines.clear();
    auto laid = std::make_shared<Laid>();
    // Elided only where it may not fit: eliding shapes the text once more.
    const QString plain = QString(source).replace(u'\n', u' ');
    const QString text = plainlyFits(plain, font, width) ? shown : QFontMetrics(font).elidedText(shown, Qt::ElideRight, width);
    laid->layout = std::make_unique<QTextLayout>(text, font);
    // Its glyphs kept: a layout frees them once laid out, and shapes the text again at every draw.
    laid->layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    laid->layout->setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    laid->layout->beginLayout();
    for (QTextLine l = laid->layout->createLine(); l.isValid(); l = laid->layout->createLine()) {
        l.setLineWidth(width);
        height += leading;
        l.setPosition(QPointF(0, height));
        height += l.height();
        laid->height = l.y() + l.height();
    }
    laid->layout->endLayout();
    lines.insert(key, laid);
    return laid;
}

void RowCard::paintLine(QPainter &p, Line &line, const QString &source, const QFont &font, const QRect &r, const QColor &color)
{
    if (r.width() <= 0 || source.isEmpty())
        return;
    if (!line.laid || line.width != r.width()) {
        line.laid = laidOut(source, line.shown, font, r.width(), layoutDirection());
        line.width = r.width();
    }
    // Centred by the line it shows.
    const qreal top = r.top() + std::max<qreal>(r.height() - line.laid->height, 0) / 2;
    p.save();
    p.setPen(color);
    p.setClipRect(r, Qt::IntersectClip);
    line.laid->layout->draw(&p, QPointF(r.left(), top));
    p.restore();
}

void RowCard::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    QColor fill = c.surface;
    if (m_onTap && (m_hovered || m_pressed))
        fill = lerpColor(c.surface, c.primary, m_pressed ? 0.12 : 0.06);
    paintCardFrame(p, rect(), fill, hasFocus() ? c.primary : c.border, cardRadius);

    const QColor text = palette().color(QPalette::WindowText);
    paintLine(p, m_titleLine, m_title, m_titleFont, m_titleSlot->geometry(), text);
    paintLine(p, m_subtitleLine, m_subtitle, m_subtitleFont, m_subtitleSlot->geometry(), m_warn ? c.warning : c.mutedText);
    if (!m_amountText.isEmpty()) {
        // As a plain-text label aligned right draws it.
        const QRect r = m_amountSlot->geometry();
        const Qt::LayoutDirection direction = m_amountText.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = int(QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter)) | Qt::TextExpandTabs
            | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(m_amountFont);
        if (isEnabled() && direction == Qt::LeftToRight) {
            // The style draws an enabled label's text in its colour with drawText.
            p.setPen(QPen(palette().brush(QPalette::WindowText), p.pen().widthF()));
            paintRightAligned(p, r, m_amountText);
        } else {
            style()->drawItemText(&p, r, flags, palette(), isEnabled(), m_amountText, QPalette::WindowText);
        }
        p.restore();
    }
}

void RowCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onTap) {
        m_pressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void RowCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (tapped && event->button() == Qt::LeftButton)
        if (auto tap = m_onTap)
            tap();
    QWidget::mouseReleaseEvent(event);
}

void RowCard::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (m_onTap && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        if (auto tap = m_onTap)
            tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RowCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RowCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace kivo::ledger
