#pragma once

#include <QColor>
#include <QWidget>

namespace kivo {

// The small coloured label of a task's priority, status or "Vencida" outside the list (the list
// paints the same chip itself).
class TaskChip : public QWidget
{
    Q_OBJECT
public:
    TaskChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    const QColor &color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace kivo
