#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace kivo {

// A checkable chip: a rounded outline with the text, filled in the accent tint and led by a check
// mark while checked, with an optional coloured dot before the text. The text is drawn as it is
// (plain, capped, "&" shown whole), so a person's name can be a chip.
class FilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString &text, QWidget *parent = nullptr);

    // A filled circle of 10 before the text, or none.
    void setDot(std::optional<QColor> color);
    const std::optional<QColor> &dot() const { return m_dot; }
    // Holds the check mark's room checked or not, so the chip keeps its size when it is checked (a
    // row of day chips that must not move under quick clicks).
    void setHoldsCheckRoom(bool hold);
    bool holdsCheckRoom() const { return m_holdCheckRoom; }
    // The text as drawn (capped, elided to the width).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int leadWidth() const;
    int sizeLeadWidth() const;
    std::optional<QColor> m_dot;
    bool m_holdCheckRoom = false;
    bool m_hovered = false;
};

} // namespace kivo
