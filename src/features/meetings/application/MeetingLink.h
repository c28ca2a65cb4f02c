#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kivo {

// Opens a meeting's link through the link opener; when that fails and the calling widget is still
// there, replaces the snack bar shown with "No se pudo abrir el enlace de la reunión." for 4 s.
QCoro::Task<> openMeetingLink(QWidget *context, QString url);

} // namespace kivo
