#include "core/widgets/TileListView.h"

#include "core/async/Scheduler.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/KeyedListModel.h"
#include "core/widgets/Reveal.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <utility>

namespace kivo {

void paintTileHeading(QPainter &painter, const QRect &row, const QString &name, const QFont &font,
    const AppPalette &colors)
{
    painter.setFont(font);
    painter.setPen(colors.accent);
    const QRectF box = QRectF(row).adjusted(4, 12, -4, -8);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(name, Qt::ElideRight, box.width()));
}

bool tileEntrance(QPainter &painter, int index, const QDateTime &start, const QDateTime &now)
{
    if (!start.isValid())
        return true;
    const double v = Reveal::valueAt(index, double(start.msecsTo(now)));
    if (v <= 0)
        return false;
    painter.setOpacity(v);
    painter.translate(0, 14 * (1 - v));
    return true;
}

TileListView::TileListView(KeyedListModel *model, QWidget *parent)
    : LazyListView(parent), m_keyed(model), m_frames(new TimedAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Before the model: a change of scroll mode lays out the rows there and then.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setModel(model);
    // See-through: the page's own background shows between and below the rows.
    setProperty("kivoList", QStringLiteral("clear"));
    verticalScrollBar()->setSingleStep(24);

    connect(m_frames, &TimedAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Heights follow the rows: a changed row is measured again.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, &TileListView::animateUntilSettled);
}

void TileListView::animateUntilSettled()
{
    const QDateTime until = m_keyed->animatedUntil();
    const qint64 left = until.isValid() ? Scheduler::current().now().msecsTo(until) : 0;
    if (left <= 0)
        return;
    m_frames->setDuration(std::chrono::milliseconds(left));
    m_frames->start();
}

void TileListView::doItemsLayout()
{
    ++m_layouts;
    LazyListView::doItemsLayout();
    settleRowsInView();
}

void TileListView::scrollContentsBy(int dx, int dy)
{
    LazyListView::scrollContentsBy(dx, dy);
    settleRowsInView();
}

void TileListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Where the row really ends decides where the list scrolls to; the rows measured on the way
    // in may move it again.
    if (!m_estimates || !index.isValid() || index.model() != model())
        return LazyListView::scrollTo(index, hint);
    settleRowsInView(index.row());
    for (int round = 0; round < 3; ++round) {
        const int before = verticalScrollBar()->value();
        LazyListView::scrollTo(index, hint);
        if (verticalScrollBar()->value() == before)
            return;
    }
}

void TileListView::settleRowsInView(int extra)
{
    if (!m_estimates || m_settling || !isVisible() || !model())
        return;
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0)
        return;
    QScopedValueRollback settling(m_settling, true);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A row's rect has the delegate's height of the moment; where the next row starts tells the
    // height it was laid out with.
    auto laidOut = [&](int row) {
        const int top = visualRect(model()->index(row, 0, rootIndex())).top();
        const int next = row + 1 < rows ? visualRect(model()->index(row + 1, 0, rootIndex())).top()
                                        : contentsSize().height() - verticalOffset();
        return next - top;
    };
    auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const int height = itemDelegateForIndex(index)->sizeHint(option, index).height();
        return std::pair { height, height != laidOut(row) };
    };
    // The rows from the top of the view down to where their measured heights fill it; again after
    // laying out, where the end of the list moved and the view with it.
    for (int round = 0; round < 4; ++round) {
        const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
        const int first = top.isValid() ? top.row() : 0;
        int y = visualRect(model()->index(first, 0, rootIndex())).top();
        bool differs = false;
        m_exactFrom = first;
        for (int row = first; row < rows && y < viewport()->height(); ++row) {
            m_exactTo = row;
            const auto [height, moved] = measure(row);
            differs = differs || moved;
            y += height;
        }
        const int wanted = std::exchange(extra, -1);
        if (wanted >= 0 && wanted < rows && (wanted < m_exactFrom || wanted > m_exactTo)) {
            const int from = m_exactFrom, to = m_exactTo;
            m_exactFrom = m_exactTo = wanted;
            differs = measure(wanted).second || differs;
            m_exactFrom = from;
            m_exactTo = to;
        }
        if (!differs)
            break;
        ++m_layouts;
        LazyListView::doItemsLayout();
    }
    m_settledFor = { verticalOffset(), viewport()->size(), m_layouts };
}

void TileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void TileListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (viewport()->width() != m_layoutWidth) {
        m_layoutWidth = viewport()->width();
        scheduleDelayedItemsLayout();
        widthChanged();
    }
    // A taller view shows rows not measured yet.
    settleRowsInView();
}

void TileListView::paintEvent(QPaintEvent *event)
{
    // Most paints follow a scroll or a layout that settled the rows already.
    if (m_settledFor != std::tuple { verticalOffset(), viewport()->size(), m_layouts })
        settleRowsInView();
    LazyListView::paintEvent(event);
}

} // namespace kivo
