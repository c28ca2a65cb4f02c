#include "core/widgets/LazyListView.h"

#include <QEvent>
#include <QScrollBar>

namespace kivo {

void LazyListView::doItemsLayout()
{
    if (!isVisible()) {
        m_layoutOwed = true;
        return;
    }
    m_layoutOwed = false;
    // A list sure to overflow is laid out with the scroll bar it will show: laid out at the width
    // without it, each row would be measured again once the bar takes its room.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisibleTo(this)
        && surelyOverflows()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QListView::doItemsLayout();
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    QListView::doItemsLayout();
}

bool LazyListView::surelyOverflows() const
{
    // Rows measured without the bar are at most as tall as beside it: where they already fill the
    // view, they will.
    if (!model() || !itemDelegate() || flow() != TopToBottom || isWrapping())
        return false;
    const int rows = model()->rowCount(rootIndex());
    const int room = viewport()->height();
    if (room <= 0)
        return false; // not laid out yet: nothing tells
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        if (isRowHidden(row))
            continue;
        y += sizeHintForRow(row) + 2 * spacing();
        if (y > room)
            return true;
    }
    return false;
}

bool LazyListView::event(QEvent *event)
{
    // Sent once the list and its viewport have their sizes.
    if (event->type() == QEvent::Show && m_layoutOwed)
        doItemsLayout();
    return QListView::event(event);
}

} // namespace kivo
