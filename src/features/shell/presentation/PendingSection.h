#pragma once

#include <QWidget>

namespace kivo {

class ShellItem;

// The page of an item that is not available yet: the mascot, the item's label and when it arrives.
class PendingSection : public QWidget
{
    Q_OBJECT
public:
    explicit PendingSection(const ShellItem &item, QWidget *parent = nullptr);

    // "Esta función está pendiente: llegará en una versión posterior."
    static QString sentenceFor(const ShellItem &item);
};

} // namespace kivo
