/*
 * A plain widget that starts out titled KIVO at 1200 by 800.
 */
#include "app/RootWindow.h"

namespace kivo {

RootWindow::RootWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("KIVO"));
    resize(1200, 800);
}

} // namespace kivo
