#include "core/widgets/LazyListView.h"

#include <QEvent>

namespace kivo {

void LazyListView::doItemsLayout()
{
    if (!isVisible()) {
        m_layoutOwed = true;
        return;
    }
    m_layoutOwed = false;
    QListView::doItemsLayout();
}

bool LazyListView::event(QEvent *event)
{
    // Sent once the list and its viewport have their sizes.
    if (event->type() == QEvent::Show && m_layoutOwed)
        doItemsLayout();
    return QListView::event(event);
}

} // namespace kivo
