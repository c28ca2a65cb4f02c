#include "features/meetings/presentation/MeetingListView.h"

#include "features/meetings/presentation/MeetingListModel.h"
#include "features/meetings/presentation/MeetingTileDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kivo {

MeetingListView::MeetingListView(MeetingListModel *model, bool fitContents, QWidget *parent)
    : TileListView(model, parent), m_model(model), m_delegate(new MeetingTileDelegate(this)), m_fit(fitContents)
{
    setObjectName(QStringLiteral("meetingList"));
    setItemDelegate(m_delegate);
    if (m_fit) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(model, &QAbstractItemModel::rowsInserted, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &MeetingListView::contentsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &MeetingListView::contentsChanged);
}

void MeetingListView::contentsChanged()
{
    m_heights.clear();
    if (m_fit)
        updateGeometry();
}

int MeetingListView::contentHeight(int width) const
{
    // A layout asks at a few widths in turn: each is measured once until the rows change.
    if (auto it = m_heights.constFind(width); it != m_heights.cend())
        return *it;
    if (m_heights.size() > 8)
        m_heights.clear();
    if (m_fit && !testAttribute(Qt::WA_Resized)) {
        // Before the layout has placed the list it asks at widths the list will not have (its
        // minimum ones): answered with every row on one line each, not kept; once placed, the list
        // asks its layout again (widthChanged) and is measured at its own width.
        return m_delegate->oneLineHeight() * m_model->rowCount();
    }
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 0);
    int total = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        total += m_delegate->sizeHint(option, m_model->index(i)).height();
    m_heights.insert(width, total);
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
    // No width to measure the rows at before the layout gives one: it asks again then
    // (widthChanged).
    if (!testAttribute(Qt::WA_Resized) || width() <= 0)
        return { 400, 0 };
    return { width(), contentHeight(width()) };
}

QSize MeetingListView::minimumSizeHint() const
{
    return m_fit ? QSize(100, 0) : QListView::minimumSizeHint();
}

void MeetingListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_keyboard = false;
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

void MeetingListView::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_keyboard = true;
    TileListView::focusInEvent(event);
}

void MeetingListView::keyPressEvent(QKeyEvent *event)
{
    if (!m_keyboard) {
        m_keyboard = true;
        viewport()->update();
    }
    const QModelIndex at = currentIndex();
    if (at.isValid() && !m_model->row(at.row()).heading
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit openRequested(at.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void MeetingListView::widthChanged()
{
    if (m_fit)
        updateGeometry();
}

} // namespace kivo
