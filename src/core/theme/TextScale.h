#pragma once

class QWidget;

namespace kivo {

// The factor by which text is scaled for a widget: the "kivoTextScale" property of the widget or its
// nearest ancestor, 1 when none sets it.
double textScaleFactor(const QWidget *widget);
void setTextScaleFactor(QWidget *root, double factor);

} // namespace kivo
