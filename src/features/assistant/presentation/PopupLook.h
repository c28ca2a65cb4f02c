#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace kivo {

// The look of the assistant's popups (its settings menus).

// Rounded corners: a clear background where a compositor blends the corners, and the popup cut to
// the rounded shape, so that where none runs (a bare X server) its square corners do not show
// either.
void roundPopupCorners(QWidget *popup, qreal radius);

// Style sheet rules that draw a menu's check entries as boxes, empty or ticked, on a dark or a light
// menu: Qt's own menus draw nothing at all for an entry that is not ticked.
QString menuCheckBoxStyle(bool darkMenu);

} // namespace kivo
