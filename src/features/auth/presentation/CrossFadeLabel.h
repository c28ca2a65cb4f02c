#pragma once

#include "core/motion/TimedAnimation.h"

#include <QFont>
#include <QWidget>

namespace kivo {

// A centred, wrapping line of text that cross-fades to each new text over 220 ms.
class CrossFadeLabel : public QWidget
{
    Q_OBJECT
public:
    explicit CrossFadeLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_previous;
    QColor m_color;
    TimedAnimation m_fade;
};

} // namespace kivo
