#include "features/meetings/presentation/MeetingListView.h"

#include "core/async/Scheduler.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "features/meetings/presentation/MeetingListModel.h"
#include "features/meetings/presentation/MeetingTileDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kivo {

MeetingListView::MeetingListView(MeetingListModel *model, bool fitContents, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new MeetingTileDelegate(this))
    , m_frames(new TimedAnimation(this))
    , m_fit(fitContents)
{
    setObjectName(QStringLiteral("meetingList"));
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_fit) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setUniformItemSizes(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    verticalScrollBar()->setSingleStep(24);

    connect(m_frames, &TimedAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, &MeetingListView::animateUntilSettled);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &MeetingListView::contentsChanged);
}

void MeetingListView::contentsChanged()
{
    m_heightWidth = -1;
    if (m_fit)
        updateGeometry();
}

int MeetingListView::contentHeight(int width) const
{
    if (width == m_heightWidth)
        return m_height;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 0);
    int total = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        total += m_delegate->sizeHint(option, m_model->index(i)).height();
    m_heightWidth = width;
    m_height = total;
    return total;
}

int MeetingListView::heightForWidth(int width) const
{
    return m_fit ? contentHeight(width) : QListView::heightForWidth(width);
}

QSize MeetingListView::sizeHint() const
{
    if (!m_fit)
        return QListView::sizeHint();
    const int w = width() > 0 ? width() : 400;
    return { w, contentHeight(w) };
}

QSize MeetingListView::minimumSizeHint() const
{
    return m_fit ? QSize(100, 0) : QListView::minimumSizeHint();
}

void MeetingListView::animateUntilSettled()
{
    const QDateTime until = m_model->animatedUntil();
    const qint64 left = until.isValid() ? Scheduler::current().now().msecsTo(until) : 0;
    if (left <= 0)
        return;
    m_frames->setDuration(std::chrono::milliseconds(left));
    m_frames->start();
}

void MeetingListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressRow = event->button() == Qt::LeftButton && at.isValid() ? at.row() : -1;
    if (at.isValid())
        setCurrentIndex(at);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void MeetingListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const int pressed = m_pressRow;
    m_pressRow = -1;
    if (event->button() != Qt::LeftButton || !at.isValid() || at.row() != pressed || m_model->row(at.row()).heading)
        return;
    emit openRequested(at.row());
}

void MeetingListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press is a press of its own.
    mousePressEvent(event);
}

void MeetingListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && !m_model->row(at.row()).heading
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit openRequested(at.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void MeetingListView::paintEvent(QPaintEvent *event)
{
    {
        // Only the room below the last row is filled here; rows paint their own background.
        const int last = m_model->rowCount() - 1;
        const int bottom = last >= 0 ? visualRect(m_model->index(last)).bottom() : -1;
        if (bottom < event->rect().bottom()) {
            QPainter back(viewport());
            back.fillRect(QRect(event->rect().left(), bottom + 1, event->rect().width(),
                              event->rect().bottom() - bottom),
                AppPalette::of(this).background);
        }
    }
    QListView::paintEvent(event);
}

void MeetingListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (viewport()->width() != m_layoutWidth) {
        m_layoutWidth = viewport()->width();
        scheduleDelayedItemsLayout();
        if (m_fit)
            updateGeometry();
    }
}

} // namespace kivo
