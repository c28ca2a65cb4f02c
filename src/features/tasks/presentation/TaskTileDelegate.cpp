#include "features/tasks/presentation/TaskTileDelegate.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/Reveal.h"
#include "core/widgets/TextPaint.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/TaskListModel.h"
#include "features/tasks/presentation/TaskPriorityColor.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {
constexpr int padding = 12;
constexpr int columnLeft = 56; // the check box's 40 wide target and a little air
constexpr int flowSpacing = 8;
constexpr int flowLineSpacing = 4;
constexpr int titleGap = 6;
constexpr int minCard = 56;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

struct TaskTileDelegate::Layout
{
    QStringList titleLines;
    qreal titleHeight = 0;
    struct Item
    {
        QRectF rect; // relative to the column's top left
        QString text;
        int kind = 0; // 0 chip, 1 due text, 2 people text
        QColor chipColor;
    };
    std::vector<Item> items;
    qreal flowHeight = 0;
    int height = 0; // the card's
};

TaskTileDelegate::TaskTileDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_title(textStyle(TextStyle::bodyLarge))
    , m_small(textStyle(TextStyle::bodySmall))
    , m_chip(textStyle(TextStyle::labelSmall))
    , m_heading(textStyle(TextStyle::titleSmall))
{ }

std::vector<TaskTileDelegate::Chip> TaskTileDelegate::chipsOf(
    const Task &task, const QDateTime &now, const QWidget *context)
{
    const AppPalette colors = AppPalette::of(context);
    std::vector<Chip> chips { { label(task.priority), colorIn(task.priority, context) },
        { label(task.status), colors.accent } };
    if (task.isOverdue(now))
        chips.push_back({ QStringLiteral("Vencida"), colors.danger });
    return chips;
}

QSizeF TaskTileDelegate::chipSize(const QString &text, const QFont &font)
{
    const QFontMetricsF fm(font);
    return { fm.horizontalAdvance(text) + 16, fm.height() + 4 };
}

void TaskTileDelegate::paintChip(QPainter &p, const QRectF &rect, const Chip &chip, const QFont &font)
{
    QColor back = chip.color;
    back.setAlphaF(0.14 * chip.color.alphaF());
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(rect, 8, 8);
    p.setPen(chip.color);
    p.setFont(font);
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, chip.text);
}

int TaskTileDelegate::widthFor(const QStyleOptionViewItem &option) const
{
    const int w = m_view ? m_view->viewport()->width() : option.rect.width();
    return std::max(w, 120);
}

TaskTileDelegate::Layout TaskTileDelegate::layoutFor(const Task &task, int width, const QDateTime &now) const
{
    Layout l;
    const qreal columnWidth = std::max<qreal>(40, width - columnLeft - padding);
    l.titleLines = wrapLines(PlainLabel::capped(task.title), m_title, columnWidth, 2);
    if (l.titleLines.isEmpty())
        l.titleLines << QString();
    l.titleHeight = QFontMetricsF(m_title).height() * l.titleLines.size();

    // The wrapping row: chips, the due label, then the people.
    qreal x = 0, y = 0, lineHeight = 0;
    auto place = [&](QSizeF size, Layout::Item item) {
        size.setWidth(std::min(size.width(), columnWidth));
        if (x > 0 && x + size.width() > columnWidth) {
            x = 0;
            y += lineHeight + flowLineSpacing;
            lineHeight = 0;
        }
        item.rect = QRectF(QPointF(x, y), size);
        x += size.width() + flowSpacing;
        lineHeight = std::max(lineHeight, size.height());
        l.items.push_back(std::move(item));
    };
    const QFontMetricsF chipMetrics(m_chip);
    const QFontMetricsF smallMetrics(m_small);
    auto chips = chipsOf(task, now, m_view);
    for (const Chip &c : chips)
        place(chipSize(c.text, m_chip), { {}, c.text, 0, c.color });
    if (task.dueAt) {
        const QString due = dueLabel(*task.dueAt, now);
        place(QSizeF(smallMetrics.horizontalAdvance(due), chipMetrics.height() + 4), { {}, due, 1, {} });
    }
    const QString people = PlainLabel::capped(assigneesLabel(task));
    place(QSizeF(smallMetrics.horizontalAdvance(people), chipMetrics.height() + 4), { {}, people, 2, {} });
    l.flowHeight = y + lineHeight;
    l.height = std::max(minCard, int(std::ceil(padding + l.titleHeight + titleGap + l.flowHeight + padding)));
    return l;
}

QSize TaskTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TaskListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const auto &row = model->row(index.row());
    const int width = widthFor(option);
    if (row.cachedWidth != width) {
        if (row.heading)
            row.cachedHeight = int(std::ceil(QFontMetricsF(m_heading).height())) + 20;
        else
            row.cachedHeight = layoutFor(row.task, width, Scheduler::current().now()).height + gap;
        row.cachedWidth = width;
    }
    return { width, row.cachedHeight };
}

QRect TaskTileDelegate::checkHitRect(const QRect &rowRect)
{
    const int cardHeight = rowRect.height() - gap;
    return { rowRect.left() + 4, rowRect.top() + cardHeight / 2 - 20, 40, 40 };
}

void TaskTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TaskListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    const auto &row = model->row(index.row());
    const AppPalette colors = AppPalette::of(m_view);
    const QDateTime now = Scheduler::current().now();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.heading) {
        painter->setFont(m_heading);
        painter->setPen(colors.accent);
        const QRectF box = QRectF(option.rect).adjusted(4, 12, -4, -8);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
            QFontMetricsF(m_heading).elidedText(PlainLabel::capped(row.name), Qt::ElideRight, box.width()));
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
    double change = 1.0;
    if (row.previous && row.changedAt.isValid())
        change = clamp01(double(row.changedAt.msecsTo(now)) / changeMs);
    paintTile(*painter, option.rect, row.task, row.previous ? &*row.previous : nullptr, change, now, colors);
    if (option.state & QStyle::State_HasFocus) {
        QPen focus(colors.primary, 2);
        painter->setPen(focus);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -gap - 1), 14, 14);
    }
    painter->restore();
}

void TaskTileDelegate::paintTile(QPainter &p, const QRect &rect, const Task &task, const Task *previous,
    double change, const QDateTime &now, const AppPalette &colors) const
{
    const Layout l = layoutFor(task, rect.width(), now);
    const QRectF card(rect.left() + 0.5, rect.top() + 0.5, rect.width() - 1, rect.height() - gap - 1);
    auto borderOf = [&](const Task &t) { return t.isOverdue(now) ? colors.danger : colors.border; };
    auto inkOf = [&](const Task &t) { return t.status == TaskStatus::completed ? colors.mutedText : colors.text; };
    const QColor border = previous ? lerpColor(borderOf(*previous), borderOf(task), change) : borderOf(task);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    p.fillPath(path, colors.surface);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    // The check box, centred down the card.
    const bool ticked = task.status == TaskStatus::completed;
    const QRectF box(rect.left() + 15, card.center().y() - 9, 18, 18);
    p.save();
    if (!task.canChangeStatus)
        p.setOpacity(p.opacity() * 0.38);
    if (ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.primary);
        p.drawRoundedRect(box, 4, 4);
        MaterialIcons::paint(p, box, u"check", QColor(Qt::white), 16);
    } else {
        p.setPen(QPen(colors.mutedText, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    }
    p.restore();

    const qreal left = rect.left() + columnLeft;
    const qreal contentHeight = l.titleHeight + titleGap + l.flowHeight;
    qreal top = card.top() + std::max<qreal>(padding, (card.height() - contentHeight) / 2);
    QFont title = m_title;
    const bool wasTicked = previous && previous->status == TaskStatus::completed;
    title.setStrikeOut(previous && change < 0.5 ? wasTicked : ticked);
    p.setPen(previous ? lerpColor(inkOf(*previous), inkOf(task), change) : inkOf(task));
    paintLines(p, QRectF(left, top, rect.right() - left - padding, l.titleHeight), l.titleLines, title,
        Qt::AlignLeft);
    top += l.titleHeight + titleGap;

    const bool overdue = task.isOverdue(now);
    const QFontMetricsF smallMetrics(m_small);
    for (const auto &item : l.items) {
        const QRectF r = item.rect.translated(left, top);
        if (item.kind == 0) {
            paintChip(p, r, { item.text, item.chipColor }, m_chip);
            continue;
        }
        p.setFont(m_small);
        p.setPen(item.kind == 1 && overdue ? colors.danger : colors.mutedText);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            smallMetrics.elidedText(item.text, Qt::ElideRight, r.width()));
    }
}

} // namespace kivo
