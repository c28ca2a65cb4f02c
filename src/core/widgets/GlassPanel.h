#pragma once

#include <QWidget>

namespace kivo {

// The translucent card around a page-sized form: padding 24, corner radius 24.
class GlassPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GlassPanel(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
};

} // namespace kivo
