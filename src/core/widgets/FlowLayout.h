#pragma once

#include <QLayout>
#include <QList>

namespace kivo {

// Lays its items in a row and wraps them onto further lines when they do not fit; lines are
// aligned to the start or the end.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, int lineSpacing = 4);
    ~FlowLayout() override;

    void setAlignEnd(bool end)
    {
        m_end = end;
        invalidate();
    }
    int lineCount() const { return m_lines; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_lineSpacing;
    bool m_end = true;
    mutable int m_lines = 0;
};

} // namespace kivo
