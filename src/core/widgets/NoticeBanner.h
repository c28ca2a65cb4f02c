#pragma once

#include <QWidget>

class QLabel;

namespace kivo {

// An inline warning or information line inside a form: the info icon and the message, wrapping
// onto as many lines as it needs.
class NoticeBanner : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBanner(const QString &message, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    QLabel *messageLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QLabel *m_label;
    QWidget *m_icon;
};

} // namespace kivo
