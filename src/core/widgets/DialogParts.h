#pragma once

#include "core/theme/TextStyles.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace kivo {

class PlainLabel;

// Pieces the record dialogs (forms and details) are built from, so that they look alike.

// "Cancelar" (a text button, "cancelButton") and "Guardar" (filled, "saveButton").
QList<QWidget *> saveCancelActions();
// A dialog button of a kind ("text", "filled", "outlined") and object name.
QPushButton *dialogButton(const QString &text, const char *kind, const QString &name);
// "Cerrar", the filled button that ends a detail's actions.
QPushButton *dialogCloseButton();
// A record's title as the dialog's title: service text, wrapping, in the frame's title font.
PlainLabel *dialogTitle(const QString &text);
// A field's caption: plain text in style, muted in the label style.
QLabel *fieldCaption(const QString &text, QWidget *owner, TextStyle style = TextStyle::labelMedium);
// The counter under a field ("12/200"), at the right.
QLabel *fieldCounter(QWidget *owner);

} // namespace kivo
