#include "features/business/presentation/RowCard.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "features/business/presentation/RowList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kivo::ledger {

RowCard::RowCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerRow"));
    setFixedHeight(RowList::cardHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new PlainLabel(PlainLabel::Lines::single, this);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setFont(textStyle(TextStyle::bodyLarge));
    m_subtitle = new PlainLabel(PlainLabel::Lines::single, this);
    m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    m_subtitle->setFont(textStyle(TextStyle::bodyMedium));
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("rowAmount"));
    m_amount->setTextFormat(Qt::PlainText);
    m_amount->setFont(textStyle(TextStyle::titleSmall));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_amount);
    m_remove = new IconButton(QStringLiteral("delete_outline"), this);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    row->addWidget(m_remove);
    connect(m_remove, &IconButton::clicked, this, [this] {
        // A copy: the action may refill this card.
        if (auto remove = m_onRemove)
            remove();
    });
    setFocusPolicy(Qt::TabFocus);
    recolour();
}

void RowCard::show(int index, const Row &row)
{
    m_index = index;
    m_title->setText(row.title);
    m_subtitle->setText(row.subtitle);
    m_amount->setText(row.amount);
    m_remove->setToolTip(row.removeTooltip);
    m_remove->setAccessibleName(row.removeTooltip);
    m_remove->setEnabled(!row.busy);
    m_onRemove = row.onRemove;
    m_onTap = row.onTap;
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    if (m_warn != row.warn) {
        m_warn = row.warn;
        recolour();
    }
    QWidget::show();
    // Laid out now, not on the next turn: a reused card must not show a new amount in the old one's
    // width.
    layout()->activate();
    update();
}

void RowCard::recolour()
{
    const AppPalette c = AppPalette::of(this);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg((m_warn ? c.warning : c.mutedText).name()));
}

void RowCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolour();
    QWidget::changeEvent(event);
}

void RowCard::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = c.surface;
    if (m_onTap && (m_hovered || m_pressed))
        fill = lerpColor(c.surface, c.primary, m_pressed ? 0.12 : 0.06);
    p.setPen(QPen(hasFocus() ? c.primary : c.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 12, 12);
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
