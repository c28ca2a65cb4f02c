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
    // The banner of a tight form: tighter padding, a smaller icon and text, and at most maxLines
    // lines; a message cut short stays whole in the tooltip and the accessible name.
    void setCompact(int maxLines);
    bool isCompact() const { return m_compact; }
    QString message() const;
    QLabel *messageLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void updateTip();
    QLabel *m_label;
    QWidget *m_icon;
    bool m_compact = false;
};

} // namespace kivo
