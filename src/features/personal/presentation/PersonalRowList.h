#pragma once

#include "features/personal/presentation/PersonalRow.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <map>
#include <vector>

namespace kivo {

// The scrolling list of a personal page: an optional header and an optional cell (a state shown
// under the header) above the rows. Only the rows in view have a widget, taken from a small pool
// and bound again as the list scrolls, so thousands of rows cost their measuring only.
class PersonalRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PersonalRowList(QWidget *parent = nullptr);

    // The header stays on top of the content; the list takes it.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }
    // A widget shown under the header in place of the rows (nullptr: none); the list takes it.
    void setCell(QWidget *cell, int height);
    QWidget *cell() const { return m_cell; }

    void setRows(std::vector<PersonalRow> rows);
    const std::vector<PersonalRow> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }

    // The widget of a row while it is in view, else nullptr.
    PersonalRowView *viewOf(int row) const;
    // Scrolls so that the row is in view.
    void scrollToRow(int row);
    // The rows that have a widget now.
    int builtCount() const { return int(m_built.size()); }
    // How many times the rows were measured, every one of them each time, since they were set.
    int measureCount() const { return m_measures; }

    static constexpr int rowSpacing = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measure();
    void measureAt(int width);
    bool surelyOverflows() const;
    void arrange();
    int contentWidth() const;
    int headerHeight(int width) const;

    QPointer<QWidget> m_header;
    QPointer<QWidget> m_cell;
    int m_cellHeight = 0;
    std::vector<PersonalRow> m_rows;
    std::vector<int> m_tops; // the top of each row, with one more entry for the end
    int m_measuredWidth = -1;
    int m_measures = 0;
    int m_headerHeight = 0; // as the rows were measured
    int m_rowsTop = 0;
    int m_arrangedAt = 0; // the offset the rows were placed at last
    std::map<int, PersonalRowView *> m_built;
    std::vector<PersonalRowView *> m_pool;
    std::shared_ptr<SharedLines> m_lines = std::make_shared<SharedLines>();
};

} // namespace kivo
