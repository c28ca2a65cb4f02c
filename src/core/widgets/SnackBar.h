#pragma once

#include <QWidget>

namespace kivo {

class GlowCaster;

// One snack bar: the message and an optional action, on the inverse of the window's colours.
class SnackBar : public QWidget
{
    Q_OBJECT
public:
    SnackBar(const QString &message, const QString &actionLabel, QWidget *parent);
    QString message() const { return m_message; }
    QString actionLabel() const { return m_action; }
    // Where the action sits (for tests and clicks).
    QRect actionRect() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    void setEntrance(double t);
    double entrance() const { return m_entrance; }

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_message;
    QString m_shown; // capped and isolated
    QString m_action;
    double m_entrance = 1.0;
    GlowCaster *m_shadow;
};

} // namespace kivo
