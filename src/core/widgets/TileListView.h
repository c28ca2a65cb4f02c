#pragma once

#include "core/widgets/LazyListView.h"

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
class TileListView : public LazyListView
{
    Q_OBJECT
public:
    explicit TileListView(KeyedListModel *model, QWidget *parent = nullptr);

protected:
    // Draws frames until the model's animations have settled.
    void animateUntilSettled();
    // After a resize that changed the viewport's width.
    virtual void widthChanged() { }

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KeyedListModel *m_keyed;
    TimedAnimation *m_frames;
    int m_layoutWidth = -1;
};

} // namespace kivo
