#pragma once

#include "features/business/presentation/Row.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kivo::ledger {

class RowCard;

// The rows of a ledger list, as tall as all of them, inside a scroll area. Only the cards that the
// viewport shows exist: a small pool is moved and refilled as the list scrolls, so thousands of
// records cost no more widgets than a screenful. Rows are made when a card shows them, so thousands
// of records cost no rows either.
class RowList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 72;
    static constexpr int gap = 8;
    static constexpr int pitch = cardHeight + gap;

    explicit RowList(QWidget *parent = nullptr);

    // The scroll area's viewport, whose visible part decides which cards are built.
    void setViewport(QWidget *viewport);
    // count rows, row i made by rowAt(i) whenever a card shows it.
    using RowSource = std::function<Row(int)>;
    void setRows(int count, RowSource rowAt);
    void setRows(std::vector<Row> rows);
    int rowCount() const { return m_count; }

    // The card that shows row index now, or nullptr while it lies outside the viewport.
    RowCard *cardFor(int index) const;
    // The cards that exist (shown or waiting in the pool).
    int cardCount() const { return int(m_pool.size()); }
    // Places and fills the cards the viewport shows.
    void syncVisible();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_count = 0;
    RowSource m_rowAt;
    std::vector<RowCard *> m_pool;
    QPointer<QWidget> m_viewport;
};

} // namespace kivo::ledger
