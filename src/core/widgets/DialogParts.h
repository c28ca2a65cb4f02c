#pragma once

#include "core/theme/TextStyles.h"

#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kivo {

class KivoTextField;
class NoticeBanner;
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
// Plain text in style and in the muted colour of the theme it shows in, read again when shown.
QLabel *mutedLabel(const QString &text, QWidget *owner, TextStyle style);
// The counter under a field ("12/200"), at the right.
QLabel *fieldCounter(QWidget *owner);

// The column a record form's fields stand in, over its content: no spacing of its own.
QVBoxLayout *formColumn(QWidget *content);
// A record form's name or title, first in its column: a one-line field ("titleField") labelled
// label, at most max characters, whose check says blankMessage for a blank text once trimmed, and
// its counter below; then 8 of space.
struct TitleField
{
    KivoTextField *field;
    QLabel *counter;
};
TitleField addTitleField(QVBoxLayout *column, const QString &label, int max, const QString &blankMessage);
// A record form's description ("descriptionField"): plain text with placeholder while empty, which
// Tab leaves for the next field.
QPlainTextEdit *descriptionField(QWidget *owner, const QString &placeholder);
// The banner a form's failures show in ("formBanner"), never squeezed below its lines.
NoticeBanner *formBanner(QWidget *owner);

} // namespace kivo
