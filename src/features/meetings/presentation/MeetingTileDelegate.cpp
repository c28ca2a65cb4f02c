#include "features/meetings/presentation/MeetingTileDelegate.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/Reveal.h"
#include "core/widgets/TextPaint.h"
#include "features/meetings/presentation/MeetingListModel.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {
constexpr int iconSize = 22;
constexpr int iconGap = 12;
constexpr int headingHeight = 40;
constexpr qreal radius = 14;
} // namespace

MeetingTileDelegate::MeetingTileDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_title(textStyle(TextStyle::bodyLarge))
    , m_small(textStyle(TextStyle::bodySmall))
    , m_heading(textStyle(TextStyle::titleSmall))
{ }

QString MeetingTileDelegate::subtitle(const Meeting &meeting, const QDateTime &now)
{
    QStringList parts { dueLabel(meeting.startsAt, now), PlainLabel::capped(meeting.organizer.displayName) };
    if (meeting.cancelled)
        parts << QStringLiteral("Cancelada");
    if (meeting.isSoon(now))
        parts << QStringLiteral("Empieza pronto");
    return parts.join(QStringLiteral(" · "));
}

const QDateTime &MeetingTileDelegate::now() const
{
    const auto at = Scheduler::current().monotonic();
    if (m_readAt.count() < 0 || at - m_readAt >= std::chrono::seconds(1) || at < m_readAt) {
        m_readAt = at;
        m_now = Scheduler::current().now();
        m_minute = m_now.toSecsSinceEpoch() / 60;
    }
    return m_now;
}

int MeetingTileDelegate::widthFor(const QStyleOptionViewItem &option) const
{
    return option.rect.width() > 0 ? option.rect.width() : m_view->viewport()->width();
}

qreal MeetingTileDelegate::textWidth(int width) const
{
    return std::max<qreal>(40, width - 2 * padding - iconSize - iconGap);
}

void MeetingTileDelegate::measure(const MeetingListModel::Row &row, int width) const
{
    const QDateTime &now = this->now();
    if (row.cachedWidth == width && row.cachedMinute == m_minute)
        return;
    const qreal column = textWidth(width);
    QFont title = m_title;
    title.setStrikeOut(row.meeting.cancelled);
    row.titleLines = wrapLines(PlainLabel::capped(row.meeting.title), title, column, 2);
    row.subtitleLines = wrapLines(subtitle(row.meeting, now), m_small, column, 2);
    const qreal h = QFontMetricsF(title).lineSpacing() * row.titleLines.size() + 4
        + QFontMetricsF(m_small).lineSpacing() * row.subtitleLines.size();
    row.cachedHeight = int(std::ceil(std::max<qreal>(h, iconSize))) + 2 * padding + gap;
    row.cachedWidth = width;
    row.cachedMinute = m_minute;
}

QSize MeetingTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MeetingListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const auto &row = model->row(index.row());
    const int width = widthFor(option);
    if (row.heading)
        return { width, headingHeight };
    // The subtitle follows the clock ("Empieza pronto"): measured again once a minute.
    measure(row, width);
    return { width, row.cachedHeight };
}

void MeetingTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MeetingListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    const auto &row = model->row(index.row());
    const AppPalette colors = AppPalette::of(m_view);
    const QDateTime &now = this->now();
    const QRect &r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(r, colors.background);
    if (row.heading) {
        painter->setFont(m_heading);
        painter->setPen(colors.accent);
        const QRectF box = QRectF(r).adjusted(4, 12, -4, -8);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
            QFontMetricsF(m_heading).elidedText(row.name, Qt::ElideRight, box.width()));
        painter->restore();
        return;
    }
    if (row.revealStart.isValid()) {
        const double v = Reveal::valueAt(row.revealIndex, double(row.revealStart.msecsTo(now)));
        if (v <= 0) {
            painter->restore();
            return;
        }
        painter->setOpacity(v);
        painter->translate(0, 14 * (1 - v));
    }
    const Meeting &m = row.meeting;
    const bool soon = m.isSoon(now);
    const QRectF card = QRectF(r).adjusted(0.5, 0.5, -0.5, -gap - 0.5);
    painter->setPen(QPen(soon ? colors.primary : colors.border, soon ? 1.5 : 1));
    painter->setBrush(colors.surface);
    painter->drawRoundedRect(card, radius, radius);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(colors.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
    }
    const QRectF icon(card.left() + padding, card.top() + padding, iconSize, iconSize);
    MaterialIcons::paint(*painter, icon, m.isVirtual ? u"videocam" : u"place", colors.accent, iconSize);

    measure(row, r.width());
    const qreal column = textWidth(r.width());
    const qreal x = icon.right() + iconGap;
    qreal y = card.top() + padding;
    QFont title = m_title;
    title.setStrikeOut(m.cancelled);
    painter->setPen(colors.text);
    paintLines(*painter, QRectF(x, y, column, card.height()), row.titleLines, title, Qt::AlignLeft);
    y += QFontMetricsF(title).lineSpacing() * row.titleLines.size() + 4;
    painter->setPen(colors.mutedText);
    paintLines(*painter, QRectF(x, y, column, card.bottom() - y), row.subtitleLines, m_small, Qt::AlignLeft);
    painter->restore();
}

} // namespace kivo
