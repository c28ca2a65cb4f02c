/*
 * Builds the pieces that settings pages are put together from: coloured labels, a scrolling page,
 * a card, a switch row and a divider. SettingsPage and SettingsCard each hand out a column for the
 * caller to fill. The painted parts look the palette up at each paint, while ToneLabel keeps its
 * colour in a style sheet and so has to renew it when the theme or its parent changes.
 */
#include "features/assistant/presentation/SettingsParts.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoSwitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

ToneLabel::ToneLabel(const QString &text, Tone tone, const QFont &font, Lines lines, QWidget *parent)
    : PlainLabel(text, lines, parent), m_tone(tone)
{
    setFont(font);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room under one line for the descenders of a bold title.
    if (lines == Lines::single)
        setContentsMargins(0, 0, 0, 3);
    recolour();
}

// A new parent may sit in another theme, so a change of parent counts like a change of style or
// palette. The event is then passed on, so the label's normal handling still takes place.
bool ToneLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        recolour();
        break;
    default:
        break;
    }
    return PlainLabel::event(event);
}

void ToneLabel::recolour()
{
    // The plain text tone carries no sheet of its own and takes the colour its surroundings give
    // it. Clearing only a non-empty sheet avoids a needless style change.
    if (m_tone == Tone::text) {
        if (!styleSheet().isEmpty())
            setStyleSheet(QString());
        return;
    }
    const AppPalette c = AppPalette::of(this);
    const QString sheet = QStringLiteral("color: %1;").arg((m_tone == Tone::muted ? c.mutedText : c.accent).name());
    // Setting the sheet changes the style again; the same sheet twice stops there.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

SettingsPage::SettingsPage(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(20, 24, 20, 32);
    auto *inner = new QWidget(outer);
    inner->setMaximumWidth(maxWidth);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    row->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the column nearly all the width until it reaches
    // its maximum; the side stretches then share the rest. With 960 inside the margins, the column
    // takes 640 and each side 160.
    row->addWidget(inner, 100);
    row->addStretch(1);
    // The scroll area takes ownership of outer here, which is why it was created without a parent.
    setWidget(outer);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

SettingsCard::SettingsCard(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(18, 16, 18, 16);
    m_column->setSpacing(10);
}

void SettingsCard::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = m_highlighted ? 2 : 1;
    QPainterPath frame;
    // Insetting by half the pen's width keeps the whole outline inside the card: 0.5 for the
    // normal line, 1 for the highlighted one.
    frame.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 16, 16);
    p.fillPath(frame, c.surface);
    p.setPen(QPen(m_highlighted ? c.primary : c.border, w));
    p.drawPath(frame);
}

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, QWidget *leading, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    if (leading) {
        // The row becomes the owner of the widget passed in and deletes it with itself.
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new ToneLabel(title, Tone::text, textStyle(TextStyle::bodyLarge), PlainLabel::Lines::wrap, this);
    // Equal stretches above and below keep the texts vertically centred when the row is taller
    // than they are.
    texts->addStretch(1);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty())
        texts->addWidget(
            new ToneLabel(subtitle, Tone::muted, textStyle(TextStyle::bodySmall), PlainLabel::Lines::wrap, this));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_switch = new KivoSwitch(this);
    // The switch has no text of its own, so assistive technology is given the row's title as its
    // name.
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

void growWithText(QWidget *banner)
{
    // This replaces the banner's whole size policy, so any earlier setting is lost. The flag makes
    // the layout take the banner's height from its width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    banner->setSizePolicy(policy);
}

ThinDivider::ThinDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void ThinDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppPalette::of(this).border);
}

} // namespace kivo
