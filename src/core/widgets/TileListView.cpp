#include "core/widgets/TileListView.h"

#include "core/async/Scheduler.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/KeyedListModel.h"
#include "core/widgets/Reveal.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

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
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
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
}

} // namespace kivo
