#pragma once

#include "features/business/presentation/Row.h"

#include <QWidget>

class QLabel;

namespace kivo {
class IconButton;
class PlainLabel;
} // namespace kivo

namespace kivo::ledger {

// The card that shows one Row; RowList reuses it for another row as the list scrolls.
class RowCard : public QWidget
{
    Q_OBJECT
public:
    explicit RowCard(QWidget *parent = nullptr);

    // Shows row number index.
    void show(int index, const Row &row);
    int index() const { return m_index; }

    PlainLabel *titleLabel() const { return m_title; }
    PlainLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *amountLabel() const { return m_amount; }
    IconButton *removeButton() const { return m_remove; }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void recolour();

    int m_index = -1;
    PlainLabel *m_title;
    PlainLabel *m_subtitle;
    QLabel *m_amount;
    IconButton *m_remove;
    std::function<void()> m_onRemove;
    std::function<void()> m_onTap;
    bool m_warn = false;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace kivo::ledger
