#pragma once

#include "core/motion/TimedAnimation.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>
#include <vector>

namespace kivo {

// The floating label beside a hovered or focused rail row, drawn above everything in the window.
class NavLabel : public QWidget
{
    Q_OBJECT
public:
    explicit NavLabel(QWidget *window);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// One row of the rail: icon, label and an optional count badge. Announced as a button with its
// label and selected state; nothing inside it is announced apart.
class NavRailItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    NavRailItem(QString icon, QString label, QWidget *parent = nullptr);
    ~NavRailItem() override;

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setBadge(std::optional<qint64> count);
    std::optional<qint64> badge() const { return m_badge; }
    const QString &iconName() const { return m_icon; }
    QString label() const { return text(); }

    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }
    bool isPressed() const { return m_pressed; }
    // The floating label, while it shows.
    NavLabel *floatingLabel() const;
    // The badge's text: the number below 100, "99+" from 100 on; empty when no pill is drawn.
    static QString badgeText(std::optional<qint64> count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override { }
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovered(bool on);
    void setFocused(bool on);
    void setPressed(bool on);
    void updateLabel();
    void placeLabel();
    bool drawnInFull() const;
    void followGeometry();
    void trackMoves(bool on);
    void updateDecoration();

    QString m_icon;
    std::optional<qint64> m_badge;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_pressed = false;
    AnimatedValue m_decoration;
    AnimatedValue m_scale;
    QPointer<NavLabel> m_label;
    // The row and its ancestors below the window, watched for moves while the row is hovered or
    // focused: the rail slides in under a resting pointer and the label must stay beside its row.
    std::vector<QPointer<QWidget>> m_tracked;
    QMetaObject::Connection m_entrance;
};

} // namespace kivo
