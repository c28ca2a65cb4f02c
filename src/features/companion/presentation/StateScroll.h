#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kivo {

// The transparent scroll area of the screen states, with a centred column inside: returns the
// column's layout, to be filled.
QVBoxLayout *stateScroll(QWidget *owner, const QMargins &padding, QScrollArea **area = nullptr);

} // namespace kivo
