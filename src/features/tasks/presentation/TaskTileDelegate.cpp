/*
 * Measures and paints the rows of the task list, headings as well as task cards. Size hints either
 * lay a task out in full or, for rows the view does not need exactly, guess its height from
 * average character widths. Painting takes the full layout from a cache kept in the row and
 * corrects the stored height when the two disagree. Both ways must place the same items in the
 * same order with the same spacing, or rows change height as they scroll into view. Chips, check
 * boxes and short texts are cached because many rows share them.
 */
#include "features/tasks/presentation/TaskTileDelegate.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/ShapedText.h"
#include "core/widgets/TextPaint.h"
#include "core/widgets/TileListView.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/TaskListModel.h"
#include "features/tasks/presentation/TaskPriorityColor.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <map>
#include <tuple>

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

// The check box drawn once per state, colour and pixel ratio.
const QPixmap &checkBox(bool ticked, const QColor &color, QPainter &p)
{
    // Returning a reference is sound because a std::map does not move its entries when others are
    // added.
    static std::map<std::tuple<bool, QRgb, qreal>, QPixmap> cache;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto key = std::make_tuple(ticked, color.rgba(), dpr);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // The pixmap is sized in device pixels, 36 by 36 at a ratio of 2, while the painting below
    // keeps to 18 by 18 logical units.
    QPixmap pm(QSize(18, 18) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, 18, 18);
    if (ticked) {
        q.setPen(Qt::NoPen);
        q.setBrush(color);
        q.drawRoundedRect(box, 4, 4);
        MaterialIcons::paint(q, box, u"check", QColor(Qt::white), 16);
    } else {
        q.setPen(QPen(color, 2));
        q.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the path, so an inset of 1 keeps its outer edge inside
        // the pixmap.
        q.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    }
    // The painter must let go of the pixmap before it is moved into the cache.
    q.end();
    return cache.emplace(key, std::move(pm)).first->second;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

// The measured content of one card, without its position, so it can be reused wherever the row
// scrolls. titleLines stays empty when only the height was asked for; titleHeight is right in both
// cases.
struct TaskTileDelegate::Layout
{
    std::vector<ShapedLine> titleLines;
    qreal titleHeight = 0;
    struct Item
    {
        QRectF rect; // relative to the column's top left
        QString text;
        int kind = 0; // 0 chip, 1 due text, 2 people text
        int chip = 0; // 0 priority, 1 status, 2 overdue
        ShapedLine shaped; // elided to the rect already
    };
    std::vector<Item> items;
    qreal flowHeight = 0;
    int height = 0; // the card's
};

TaskTileDelegate::TaskTileDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_tiles(qobject_cast<const TileListView *>(view))
    , m_title(textStyle(TextStyle::bodyLarge))
    , m_small(textStyle(TextStyle::bodySmall))
    , m_chip(textStyle(TextStyle::labelSmall))
    , m_heading(textStyle(TextStyle::titleSmall))
    , m_smallLines(std::make_unique<ShapedLineCache>(m_small))
{
    // The sample gives an average width per character, which estimatedHeight multiplies by text
    // lengths instead of shaping the texts.
    const QString sample = QStringLiteral("Revisar el presupuesto del trimestre con Lucía Fernández");
    m_titleAdvance = QFontMetricsF(m_title).horizontalAdvance(sample) / qreal(sample.size());
    m_smallAdvance = QFontMetricsF(m_small).horizontalAdvance(sample) / qreal(sample.size());
    // One typical due label stands for the width of them all in the estimate.
    m_dueWidth = QFontMetricsF(m_small).horizontalAdvance(QStringLiteral("Mañana, 00:00"));
    m_chipRowHeight = QFontMetricsF(m_chip).height() + 4;
    m_titleLineHeight = QFontMetricsF(m_title).height();
}

TaskTileDelegate::~TaskTileDelegate() = default;

// Lists priority, status and, if due, the overdue chip, in that order. layoutFor and paintTile
// number the chips 0, 1 and 2 in the same order, so a change here has to be made there too.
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
    // This leaves 8 on either side of the text and 2 above and below, as paintChip centres it.
    return { fm.horizontalAdvance(text) + 16, fm.height() + 4 };
}

void TaskTileDelegate::paintChip(QPainter &p, const QRectF &rect, const Chip &chip, const QFont &font)
{
    QColor back = chip.color;
    // The fill is scaled by the colour's own alpha, so a half transparent colour gets 0.07 and not
    // 0.14.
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
    // The viewport's width is taken because the option's rectangle need not hold the row's final
    // width while sizes are being asked for.
    const int w = m_view ? m_view->viewport()->width() : option.rect.width();
    return std::max(w, 120);
}

qreal TaskTileDelegate::chipWidth(const QString &text) const
{
    // Chip texts come from a handful of labels: measured once each.
    auto it = m_chipWidths.constFind(text);
    // The key is the text alone, so these widths hold only as long as m_chip stays the same font.
    if (it == m_chipWidths.constEnd())
        it = m_chipWidths.insert(text, chipSize(text, m_chip).width());
    return *it;
}

// Places the title and below it a wrapping row of chips and texts, and returns their rectangles
// and the card's height. With shapeTitle false the title's lines are only counted, which is enough
// for a size hint but leaves nothing to draw.
TaskTileDelegate::Layout TaskTileDelegate::layoutFor(
    const Task &task, int width, const QDateTime &now, WrappedText &title, bool shapeTitle) const
{
    // Each text is shaped once here and drawn from its glyphs; the dates and names that many rows
    // share come from the delegate's cache.
    Layout l;
    // A row 300 wide leaves 300 - 56 - 12 = 232 for the texts. The floor of 40 keeps the width
    // positive in a very narrow row.
    const qreal columnWidth = std::max<qreal>(40, width - columnLeft - padding);
    title.setText(PlainLabel::capped(task.title));
    int titleLines = 1;
    if (shapeTitle) {
        l.titleLines = title.lines(m_title, columnWidth, 2);
        // An empty title still takes one blank line, as the count in the other branch does, so
        // both give the same height.
        if (l.titleLines.empty())
            l.titleLines.emplace_back();
        titleLines = int(l.titleLines.size());
    } else {
        titleLines = std::max(1, title.lineCount(m_title, columnWidth, 2));
    }
    l.titleHeight = QFontMetricsF(m_title).height() * qreal(titleLines);

    // The wrapping row: chips, the due label, then the people.
    qreal x = 0, y = 0, lineHeight = 0;
    auto place = [&](QSizeF size, Layout::Item item) {
        size.setWidth(std::min(size.width(), columnWidth));
        // The test for x > 0 keeps an item as wide as the column from leaving an empty line above
        // it. In a column of 232, chips of 50 and 70 bring x to 136, so a text of 120 would end at
        // 256 and starts the next line.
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
    const qreal rowHeight = QFontMetricsF(m_chip).height() + 4;
    const QString chips[] = { label(task.priority), label(task.status), QStringLiteral("Vencida") };
    for (int c = 0; c < (task.isOverdue(now) ? 3 : 2); ++c)
        place(QSizeF(chipWidth(chips[c]), rowHeight), { {}, chips[c], 0, c, {} });
    const auto text = [&](const QString &t, int kind) {
        // The cached line comes back cut to the column if it is too long, which shows in its text
        // differing from t. The item keeps its own copy.
        const ShapedLine &shaped = m_smallLines->line(t, columnWidth);
        // A cut text takes the whole column, as the uncut one would.
        place(QSizeF(shaped.text() == t ? shaped.width() : columnWidth, rowHeight), { {}, t, kind, 0, shaped });
    };
    if (task.dueAt)
        text(dueLabel(*task.dueAt, now), 1);
    text(PlainLabel::capped(assigneesLabel(task)), 2);
    // y is the top of the last line, so that line's height is still to be added.
    l.flowHeight = y + lineHeight;
    // A title of 24 over a flow of 20 gives 12 + 24 + 6 + 20 + 12 = 74. Shorter content is raised
    // to minCard.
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
    const bool exact = row.heading || !m_tiles || m_tiles->measuresExactly(index.row());
    // A height is worked out again for a new width, or when an estimate no longer suffices. An
    // exact height is not replaced by an estimate at the same width.
    if (row.cachedWidth != width || (exact && !row.cachedExact)) {
        if (row.heading) {
            row.cachedHeight = int(std::ceil(QFontMetricsF(m_heading).height())) + 20;
        } else if (exact) {
            // Kept for estimatedHeight, which uses this moment instead of asking the clock for
            // each row. Until a first exact measurement it is invalid, and estimates leave out the
            // overdue chip.
            m_lastNow = Scheduler::current().now();
            row.cachedHeight = layoutFor(row.task, width, m_lastNow, row.title, false).height + gap;
        } else {
            row.cachedHeight = estimatedHeight(row.task, width);
        }
        row.cachedWidth = width;
        row.cachedExact = exact;
    }
    return { width, row.cachedHeight };
}

// Runs the wrapping of layoutFor on widths alone. A wrong guess is put right by sizeHint or paint
// once the row is in view. Unlike the height in Layout, the result already includes the gap under
// the card.
int TaskTileDelegate::estimatedHeight(const Task &task, int width) const
{
    // As layoutFor places them, with the texts' widths guessed.
    const qreal columnWidth = std::max<qreal>(40, width - columnLeft - padding);
    // The title is cut at two lines, so it is enough to know whether it overflows one.
    const int titleLines = qreal(task.title.size()) * m_titleAdvance > columnWidth ? 2 : 1;
    qreal x = 0;
    int lines = 1;
    auto place = [&](qreal w) {
        w = std::min(w, columnWidth);
        if (x > 0 && x + w > columnWidth) {
            x = 0;
            ++lines;
        }
        x += w + flowSpacing;
    };
    place(chipWidth(label(task.priority)));
    place(chipWidth(label(task.status)));
    if (m_lastNow.isValid() && task.isOverdue(m_lastNow))
        place(chipWidth(QStringLiteral("Vencida")));
    if (task.dueAt)
        place(m_dueWidth);
    qsizetype people = 0;
    // Two characters are added per name for a separator, and the last pair is taken off below.
    // "Ana" and "Luis" count 5 + 6 - 2 = 9, and no assignees count 0.
    for (const TaskAssignee &a : task.assignees)
        people += a.displayName.size() + 2;
    place(qreal(std::max<qsizetype>(0, people - 2)) * m_smallAdvance);
    const qreal flowHeight = lines * m_chipRowHeight + (lines - 1) * flowLineSpacing;
    const qreal titleHeight = m_titleLineHeight * titleLines;
    return std::max(minCard, int(std::ceil(padding + titleHeight + titleGap + flowHeight + padding))) + gap;
}

// A 40 by 40 target around the smaller box that paintTile draws. Both are centred 24 from the
// row's left edge and halfway down the card without its gap, so moving one means moving the other.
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
        paintTileHeading(*painter, option.rect, PlainLabel::capped(row.name), m_heading, colors);
        painter->restore();
        return;
    }
    // The gap under the card and its corners show the page under the list.
    if (!tileEntrance(*painter, row.revealIndex, row.revealStart, now)) {
        painter->restore();
        return;
    }
    // 1 means the new colours in full, also for a row that never changed. With a changeMs of 220,
    // 110 ms after the change gives 0.5.
    double change = 1.0;
    if (row.previous && row.changedAt.isValid())
        change = clamp01(double(row.changedAt.msecsTo(now)) / changeMs);
    const auto layout = cachedLayout(&row, row.task, option.rect.width(), now);
    // The heights are comparable only if both were made for the same width.
    if (m_view && row.cachedWidth == option.rect.width() && layout->height + gap != row.cachedHeight) {
        // The row was measured without its title laid out, and the count was off: measured again.
        row.cachedHeight = layout->height + gap;
        // The call is queued because laying out the view in the middle of its own painting would
        // move the rows being drawn.
        QMetaObject::invokeMethod(m_view, &QAbstractItemView::doItemsLayout, Qt::QueuedConnection);
    }
    paintTile(*painter, option.rect, *layout, row.task, row.previous ? &*row.previous : nullptr, change, now, colors);
    if (option.state & QStyle::State_HasFocus) {
        QPen focus(colors.primary, 2);
        painter->setPen(focus);
        painter->setBrush(Qt::NoBrush);
        // The ring stops above the gap and is inset by half its pen, so it lies on the card's
        // edge.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -gap - 1), 14, 14);
    }
    painter->restore();
}

// Returns the chip drawn once for its text, colour, pixel ratio and width. The reference must be
// used before the next call, which may empty the cache.
const QPixmap &TaskTileDelegate::chipPixmap(const QString &text, const QColor &color, QSize size, QPainter &p) const
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString key = text + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|')
        + QString::number(dpr) + QLatin1Char('|') + QString::number(size.width());
    auto it = m_chipPixmaps.find(key);
    if (it != m_chipPixmaps.end())
        return *it;
    // Emptying the whole cache bounds its size. It happens before the new entry goes in, and the
    // iterator found above is not used again.
    if (m_chipPixmaps.size() > 256)
        m_chipPixmaps.clear();
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    paintChip(q, QRectF(QPointF(0, 0), QSizeF(size)), { text, color }, m_chip);
    q.end();
    return *m_chipPixmaps.insert(key, pm);
}

std::shared_ptr<const TaskTileDelegate::Layout> TaskTileDelegate::cachedLayout(
    const void *rowPointer, const Task &task, int width, const QDateTime &now) const
{
    const auto &row = *static_cast<const TaskListModel::Row *>(rowPointer);
    // The due label and the overdue chip depend on the time, so a layout lasts for one minute of
    // the clock. 125000 ms falls in minute 2, and the layout is redone from 180000 ms.
    const qint64 minute = now.toMSecsSinceEpoch() / 60000;
    if (!row.layout || row.layoutWidth != width || row.layoutMinute != minute) {
        row.layout = std::make_shared<const Layout>(layoutFor(task, width, now, row.title));
        row.layoutWidth = width;
        row.layoutMinute = minute;
    }
    // The row holds the layout as an untyped pointer. The cast back is right because this method
    // stores nothing but a Layout there.
    return std::static_pointer_cast<const Layout>(row.layout);
}

// Draws the card from back to front: box, check box, title, then the chips and texts. When
// previous is given, border and title ink run from its colours to the task's as change goes from 0
// to 1; without it change has no effect.
void TaskTileDelegate::paintTile(QPainter &p, const QRect &rect, const Layout &l, const Task &task,
    const Task *previous, double change, const QDateTime &now, const AppPalette &colors) const
{
    const QRectF card(rect.left() + 0.5, rect.top() + 0.5, rect.width() - 1, rect.height() - gap - 1);
    auto borderOf = [&](const Task &t) { return t.isOverdue(now) ? colors.danger : colors.border; };
    auto inkOf = [&](const Task &t) { return t.status == TaskStatus::completed ? colors.mutedText : colors.text; };
    const QColor border = previous ? lerpColor(borderOf(*previous), borderOf(task), change) : borderOf(task);
    paintOutlinedBox(p, QRect(rect.left(), rect.top(), rect.width(), rect.height() - gap), colors.surface, border, 14);

    // The check box, centred down the card.
    const bool ticked = task.status == TaskStatus::completed;
    const QRectF box(rect.left() + 15, std::round(card.center().y() - 9), 18, 18);
    const qreal opacity = p.opacity();
    // The dimming multiplies the opacity the painter came with, so a fade already under way is
    // kept, and it is undone right after the box.
    if (!task.canChangeStatus)
        p.setOpacity(opacity * 0.38);
    p.drawPixmap(box.topLeft(), checkBox(ticked, ticked ? colors.primary : colors.mutedText, p));
    p.setOpacity(opacity);

    const qreal left = rect.left() + columnLeft;
    const qreal contentHeight = l.titleHeight + titleGap + l.flowHeight;
    // The content is centred in a card taller than it needs, but never starts closer than the
    // padding. With 96 of card and 50 of content it starts 23 down.
    qreal top = card.top() + std::max<qreal>(padding, (card.height() - contentHeight) / 2);
    const bool wasTicked = previous && previous->status == TaskStatus::completed;
    // A strike cannot be blended like a colour, so it appears or goes halfway through the change.
    const bool struck = previous && change < 0.5 ? wasTicked : ticked;
    const QColor ink = previous ? lerpColor(inkOf(*previous), inkOf(task), change) : inkOf(task);
    p.setPen(ink);
    p.setFont(m_title);
    const QFontMetricsF titleMetrics(m_title);
    qreal lineTop = top;
    for (const ShapedLine &line : l.titleLines) {
        line.draw(p, QPointF(left, lineTop));
        if (struck) {
            // Drawn by hand, where a square-capped line of the stroke's width would lie.
            const qreal y = std::round(lineTop + titleMetrics.ascent() - titleMetrics.strikeOutPos()) + 0.5;
            const qreal w = std::max<qreal>(1, titleMetrics.lineWidth());
            // For a stroke 1 wide the bar reaches half a unit past both ends of the text, and with
            // y at 30.5 it fills exactly the pixel row from 30 to 31.
            p.fillRect(QRectF(left - w / 2, y - w / 2, line.width() + w, w), ink);
        }
        lineTop += titleMetrics.height();
    }
    top += l.titleHeight + titleGap;

    const bool overdue = task.isOverdue(now);
    const QFontMetricsF smallMetrics(m_small);
    const QFontMetricsF chipMetrics(m_chip);
    for (const auto &item : l.items) {
        // Item rectangles count from the flow's own corner, so they are moved below the title
        // here.
        const QRectF r = item.rect.translated(left, top);
        if (item.kind == 0) {
            // Chips come from a handful of labels and colours: each is drawn once into a pixmap.
            const QColor color = item.chip == 0 ? colorIn(task.priority, m_view) : item.chip == 1 ? colors.accent : colors.danger;
            // The pixmap needs whole pixels, so the chip's size is rounded here while its place
            // keeps its fraction.
            p.drawPixmap(r.topLeft(), chipPixmap(item.text, color, r.size().toSize(), p));
            continue;
        }
        p.setFont(m_small);
        p.setPen(item.kind == 1 && overdue ? colors.danger : colors.mutedText);
        // The text is centred by its font's height, which lines it up with the chips beside it.
        item.shaped.draw(p, QPointF(r.left(), r.center().y() - smallMetrics.height() / 2));
    }
}

} // namespace kivo
