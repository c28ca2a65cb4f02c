#pragma once

#include "core/widgets/LazyListView.h"

#include <tuple>

class QDateTime;

namespace kivo {

struct AppPalette;
class KeyedListModel;
class TimedAnimation;

// A heading row of a tile list, painted by its delegate: name in font and the accent colour at the
// row's bottom left, cut with "…" to the row, over what lies under the list.
void paintTileHeading(QPainter &painter, const QRect &row, const QString &name, const QFont &font,
    const AppPalette &colors);
// Sets the painter for a tile's entrance (Reveal's timing, index-th of its list, started at start,
// rising 14 from below). False while the tile shows nothing yet; true, leaving the painter as it
// was, without an entrance (an invalid start).
bool tileEntrance(QPainter &painter, int index, const QDateTime &start, const QDateTime &now);

// The scrolling list of painted tiles over a KeyedListModel: no selection, scrolled by pixel, rows
// measured again when they change or the width does, frames drawn while an entrance or a change
// moves. The list is see-through: the page's background shows between, around and below the
// rows. A second press is a press of its own, not an edit.
//
// A delegate whose rows cost to measure may, once the list estimatesRowsOutOfView, give a row out of
// view an estimated height and measure it only when measuresExactly says so: the rows in view (and
// one scrolled to) are measured exactly before they are painted or asked for, and the list is laid
// out again when one of them differs.
class TileListView : public LazyListView
{
    Q_OBJECT
public:
    explicit TileListView(KeyedListModel *model, QWidget *parent = nullptr);

    void setEstimatesRowsOutOfView(bool estimates) { m_estimates = estimates; }
    // Whether the delegate is to measure row exactly now (else an estimate will do).
    bool measuresExactly(int row) const { return !m_estimates || (row >= m_exactFrom && row <= m_exactTo); }

    void doItemsLayout() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    // Draws frames until the model's animations have settled.
    void animateUntilSettled();
    // After a resize that changed the viewport's width.
    virtual void widthChanged() { }

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Measures the rows in view, and extra (a row, or -1), exactly; lays the list out again until
    // their heights hold.
    void settleRowsInView(int extra = -1);

    KeyedListModel *m_keyed;
    TimedAnimation *m_frames;
    int m_layoutWidth = -1;
    int m_exactFrom = 0;
    int m_exactTo = -1;
    bool m_estimates = false;
    bool m_settling = false;
    // Layouts done, and where the list stood (offset, view, layout) when its rows were last settled.
    int m_layouts = 0;
    std::tuple<int, QSize, int> m_settledFor { -1, QSize(), -1 };
};

} // namespace kivo
