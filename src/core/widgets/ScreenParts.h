#pragma once

#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace kivo {

class AddActionButton;

// Pieces the list screens are built from, so that they look and behave alike.

// A list screen's column: the heading row (its title, "title", and the add button when there is
// one) above the room the caller fills.
QVBoxLayout *listScreenColumn(QWidget *screen, const QString &title, AddActionButton *add);
// A spinner in the middle of its own widget, for a list that loads.
QWidget *centredProgress();
// Shows message in a snack bar that replaces the one shown.
void replaceSnackBar(QWidget *context, const QString &message);

} // namespace kivo
