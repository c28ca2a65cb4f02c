#pragma once

#include <QWidget>

namespace kivo {

// The body of a form dialog: as wide as asked in the alert shape, as wide as the window in the
// full-window one.
class DialogContent : public QWidget
{
public:
    explicit DialogContent(int width, QWidget *parent = nullptr) : QWidget(parent), m_width(width) { }
    QSize sizeHint() const override { return { m_width, QWidget::sizeHint().height() }; }

private:
    int m_width;
};

} // namespace kivo
