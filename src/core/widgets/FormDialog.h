#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace kivo {

class FlowLayout;

// The frame of every form dialog, shown through DialogHost. From a window 640 wide it is an alert
// dialog (title, content, actions at the end); narrower it fills the window as a page with the
// title in an app bar, the content scrolling below and the actions in a wrapping bar at the
// bottom. It has no close control of its own: the caller's actions close it. In the alert shape its
// height follows the content's: a banner that appears or a section that opens grows the dialog, up
// to the window, past which the content scrolls.
class FormDialog : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { alert, fullScreen };

    FormDialog(QWidget *title, QWidget *content, QList<QWidget *> actions, QWidget *parent = nullptr);
    // With a plain-text title.
    FormDialog(const QString &title, QWidget *content, QList<QWidget *> actions, QWidget *parent = nullptr);

    Shape shape() const { return m_shape; }
    static Shape shapeFor(int windowWidth) { return windowWidth >= 640 ? Shape::alert : Shape::fullScreen; }

    QWidget *titleWidget() const { return m_title; }
    QWidget *content() const { return m_content; }
    const QList<QWidget *> &actions() const { return m_actions; }
    // The scroll area around the content, and the action bar (nullptr without actions).
    QScrollArea *contentArea() const { return m_scroll; }
    QWidget *actionBar() const { return m_actionBar; }

    // The action Return or Enter presses while the focus is on a part of the form that has no use
    // for the key (a check box, a switch, a chip): by default the filled or primary action.
    QAbstractButton *defaultAction() const { return m_defaultAction; }
    void setDefaultAction(QAbstractButton *action) { m_defaultAction = action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reshape(bool force = false);
    void build();

    QWidget *m_title;
    QWidget *m_content;
    QList<QWidget *> m_actions;
    Shape m_shape = Shape::alert;
    bool m_built = false;
    QWidget *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_actionBar = nullptr;
    QAbstractButton *m_defaultAction = nullptr;
};

} // namespace kivo
