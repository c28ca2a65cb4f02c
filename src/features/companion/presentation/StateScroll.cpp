/*
 * Fills owner with a frameless scroll area that scrolls vertically and returns the layout of the
 * widget inside it. The padding sits on that inner layout, so it scrolls along with the content.
 */
#include "features/companion/presentation/StateScroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

// owner must not have a layout yet, since this installs one.
QVBoxLayout *stateScroll(QWidget *owner, const QMargins &padding, QScrollArea **area)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    // Created without a parent, inner is owned by the scroll area from here on.
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    if (area)
        *area = scroll;
    return layout;
}

} // namespace kivo
