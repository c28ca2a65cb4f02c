/*
 * Turns mouse and key input on the task list into requests to tick, open or refresh, which it only
 * emits as signals. A press records where it began and whether the list stood at its top, moves
 * turn it into a drag or a pull, and the release decides which signal goes out. Painting draws the
 * rows first and then the pull indicator over them, from the same pull distance the release reads.
 */
#include "features/tasks/presentation/TaskListView.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/tasks/presentation/TaskListModel.h"
#include "features/tasks/presentation/TaskTileDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kivo {

TaskListView::TaskListView(TaskListModel *model, QWidget *parent)
    : TileListView(model, parent), m_model(model), m_delegate(new TaskTileDelegate(this))
{
    setObjectName(QStringLiteral("taskList"));
    setItemDelegate(m_delegate);
    // A tile's texts are laid out only once it comes into view.
    setEstimatesRowsOutOfView(true);
    setMouseTracking(false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // A changed tile's colours move too.
    connect(model, &QAbstractItemModel::dataChanged, this, &TaskListView::animateUntilSettled);
}

void TaskListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
    m_moved = false;
    // A pull must begin with the list at its top. A drag begun further down never turns into one,
    // even if the list gets there.
    m_mayPull = m_pressed && verticalScrollBar()->value() == verticalScrollBar()->minimum();
    m_pull = 0;
    const QModelIndex at = indexAt(m_pressAt);
    m_pressRow = at.isValid() ? at.row() : -1;
    // The ring marks where the keyboard stands: a press leaves no current row, so no tile is ringed
    // after a click, nor the neighbour of one a click removed.
    setCurrentIndex(QModelIndex());
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TaskListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return QListView::mouseMoveEvent(event);
    const QPoint delta = event->position().toPoint() - m_pressAt;
    // Once set, this lasts until the next press, so dragging back to the start does not count as a
    // click. A move of 4 across and 3 down makes 7 and is a drag.
    if (delta.manhattanLength() > 6)
        m_moved = true;
    if (m_mayPull && delta.y() > 0) {
        m_pull = delta.y();
        viewport()->update();
    } else if (m_pull) {
        m_pull = 0;
        viewport()->update();
    }
    event->accept();
}

void TaskListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QListView::mouseReleaseEvent(event);
    m_pressed = false;
    const int pulled = m_pull;
    m_pull = 0;
    viewport()->update();
    // The pull is judged before the click, so a long pull never opens the tile under it. A pull of
    // 5 pixels stays within the click's tolerance and still counts as a click.
    if (pulled >= pullMark) {
        emit refreshRequested();
        return;
    }
    if (m_moved)
        return;
    // Press and release must hit the same row.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || at.row() != m_pressRow || m_model->row(at.row()).heading)
        return;
    // A disabled check box is part of the card: a press there opens the detail too.
    const bool onCheck = TaskTileDelegate::checkHitRect(visualRect(at)).contains(event->position().toPoint());
    if (onCheck && m_model->row(at.row()).task.canChangeStatus)
        emit toggleRequested(at.row());
    else
        emit openRequested(at.row());
}

void TaskListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && !m_model->row(at.row()).heading) {
        if (event->key() == Qt::Key_Space) {
            if (m_model->row(at.row()).task.canChangeStatus)
                emit toggleRequested(at.row());
            // Space is used up even when the status may not change, so the base view does not act
            // on it.
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit openRequested(at.row());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TaskListView::paintEvent(QPaintEvent *event)
{
    TileListView::paintEvent(event);
    if (m_pull <= 0)
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    const double progress = std::min(1.0, double(m_pull) / pullMark);
    // The disc follows at 0.6 of the pull and stops at 1.25 marks. A pull of 40 gives y 24 and
    // progress 0.5, and from 100 on y stays 60.
    const qreal y = std::min<qreal>(m_pull, pullMark * 1.25) * 0.6;
    const QRectF disc(viewport()->width() / 2.0 - 20, y - 20 + 8, 40, 40);
    p.setPen(Qt::NoPen);
    QColor shade(0, 0, 0, 40);
    p.setBrush(shade);
    p.drawEllipse(disc.translated(0, 1.5));
    p.setBrush(colors.surface);
    p.drawEllipse(disc);
    QColor ink = colors.primary;
    ink.setAlphaF(0.4 + 0.6 * progress);
    paintProgressArc(p, disc.adjusted(10, 10, -10, -10), ink, pullStroke, progress * 0.25, 0.8 * progress);
}

} // namespace kivo
