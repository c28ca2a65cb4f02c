/*
 * Supplies the text label, the chat button and the centred scrolling column from which home pages
 * are put together. ThemedText and ChatPill look up the palette each time they paint and store no
 * colour, so a repaint is enough to follow the theme. centredScroll() returns an empty column that
 * the caller fills.
 */
#include "features/home/presentation/HomeWidgets.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/RoundedFill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>

#include <cmath>

namespace kivo {

ThemedText::ThemedText(const QString &text, QFont font, Tone tone, QWidget *parent)
    : QLabel(text, parent), m_tone(tone)
{
    // Plain text keeps characters such as "<" in a text from being read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
}

QColor ThemedText::toneColour() const
{
    const AppPalette colors = AppPalette::of(this);
    return m_tone == Tone::muted ? colors.mutedText : m_tone == Tone::accent ? colors.accent : colors.text;
}

// Heights are kept per width and hold only for the text, font and wrapping they were measured
// with; a change in one of these empties the store. Anything else that comes to affect the height
// must join this comparison.
int ThemedText::heightForWidth(int width) const
{
    // A layout asks for a few widths over and over; the text is measured once for each.
    if (m_measured.text != text() || m_measured.font != font() || m_measured.wrap != wordWrap()) {
        m_measured = { text(), font(), wordWrap() };
        m_heights.clear();
    }
    if (const auto kept = m_heights.find(width))
        return *kept;
    const int height = QLabel::heightForWidth(width);
    m_heights.keep(width, height);
    return height;
}

void ThemedText::paintEvent(QPaintEvent *)
{
    // Drawn as the label draws plain text, in the tone's colour of the theme it is shown in: a style
    // sheet of its own would cost every label a style of its own.
    if (text().isEmpty())
        return;
    QPainter p(this);
    p.setPen(toneColour());
    p.setFont(font());
    // visualAlignment() swaps left and right for right-to-left layouts, which drawText() would not
    // do by itself from these flags.
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | (wordWrap() ? Qt::TextWordWrap : 0);
    p.drawText(contentsRect(), flags, text());
}

ChatPill::ChatPill(int sidePadding, int verticalPadding, int gap, QWidget *parent)
    : QAbstractButton(parent), m_side(sidePadding), m_vertical(verticalPadding), m_gap(gap)
{
    setText(QStringLiteral("Chatea con KIVO…"));
    setAccessibleName(QStringLiteral("Chatea con KIVO"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The line counts as at least 24, which leaves room for the 22 pixel icons: with a vertical
// padding of 14 the pill is at least 24 + 28 = 52 high.
QSize ChatPill::sizeHint() const
{
    const qreal line = std::max<qreal>(24, QFontMetricsF(textStyle(TextStyle::bodyLarge)).height());
    return { 320, int(std::ceil(line)) + 2 * m_vertical };
}

QSize ChatPill::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void ChatPill::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChatPill::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChatPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keyboard focus gets the same accent outline as the pointer.
    paintOutlinedPill(p, rect(), colors.surface, m_hovered || hasFocus() ? colors.accent : colors.border);
    // The pressed tint goes over the fill but under the icons and text, which are painted after
    // it.
    if (isDown()) {
        QColor ink = colors.text;
        ink.setAlphaF(0.08);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const qreal icon = 22;
    const QRectF inner = QRectF(rect()).adjusted(m_side, m_vertical, -m_side, -m_vertical);
    MaterialIcons::paint(p, QRectF(inner.left(), inner.top(), icon, inner.height()), u"search", colors.mutedText, icon);
    MaterialIcons::paint(p, QRectF(inner.right() - icon, inner.top(), icon, inner.height()), u"send", colors.accent, icon);
    const QFont font = textStyle(TextStyle::bodyLarge);
    p.setFont(font);
    p.setPen(colors.mutedText);
    // Leaves room for both icons, the gap and 8 pixels before the send icon. At width 320 with
    // side padding 16 and gap 8 the text runs from 46 to 274, and the send icon starts at 282.
    const QRectF text(inner.left() + icon + m_gap, inner.top(), inner.width() - 2 * icon - m_gap - 8, inner.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(this->text(), Qt::ElideRight, text.width()));
}

CentredScroll centredScroll(int maxWidth, QMargins margins, QWidget *parent)
{
    // The bare frame is set up before it joins the window: under the window's style sheet every
    // step of its set-up would lay out its bars again. Its content is made inside it afterwards.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setParent(parent);
    auto *content = new QWidget(scroll->viewport());
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    row->addStretch(1);
    auto *column = new QWidget(content);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->setMaximumWidth(maxWidth);
    // The column takes practically all the width up to its maximum, and the equal stretches share
    // what is left: of 968 pixels a column of 760 leaves 104 on each side.
    row->addWidget(column, 10000);
    row->addStretch(1);
    // Set last, once the content has its layout, because the scroll area sizes the widget as it
    // takes it over.
    scroll->setWidget(content);
    return { scroll, column };
}

// Works on a copy, so the caller's font keeps its weight.
QFont extraBold(QFont font)
{
    font.setWeight(QFont::ExtraBold);
    return font;
}

} // namespace kivo
