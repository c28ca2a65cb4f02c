#pragma once

#include <QWidget>

namespace kivo {

class PlainLabel;

// Stands for a screen that is not installed yet: the item's label and a muted line naming the
// screen and its arguments. It sends nothing.
class ScreenPlaceholder : public QWidget
{
    Q_OBJECT
public:
    ScreenPlaceholder(const QString &label, const QString &description, QWidget *parent = nullptr);
    QString description() const;

private:
    PlainLabel *m_description;
};

} // namespace kivo
