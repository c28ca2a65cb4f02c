#pragma once

#include "features/tasks/domain/Task.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QAbstractItemView;

namespace kivo {

struct AppPalette;
class ShapedLineCache;
class TileListView;
class WrappedText;

// Paints the rows of TaskListModel: a heading in the accent colour, or the task's tile (a card with
// its border, the check box, the title struck through once done, the priority, status and
// "Vencida" chips, the due label and the people). Heights follow the view's width and are cached
// per row until the row changes; a row out of view is given an estimate from its texts' lengths
// until it comes into view (TileListView::measuresExactly).
class TaskTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int gap = 8; // below every card
    static constexpr int changeMs = 220;

    explicit TaskTileDelegate(QAbstractItemView *view);
    ~TaskTileDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a press ticks the task rather than opening it, in a tile drawn in rowRect.
    static QRect checkHitRect(const QRect &rowRect);

    // A chip of text in colour, as the detail dialog shows them too.
    struct Chip
    {
        QString text;
        QColor color;
    };
    static std::vector<Chip> chipsOf(const Task &task, const QDateTime &now, const QWidget *context);
    static void paintChip(QPainter &p, const QRectF &rect, const Chip &chip, const QFont &font);
    static QSizeF chipSize(const QString &text, const QFont &font);

private:
    struct Layout;
    // title: the row's title as last wrapped, which another width may take as it is. Without
    // shapeTitle, only the title's lines are counted (enough for the height of a row not painted).
    Layout layoutFor(const Task &task, int width, const QDateTime &now, WrappedText &title, bool shapeTitle = true) const;
    qreal chipWidth(const QString &text) const;
    // The height of a task's row with each text's width guessed from its length (the chips' are
    // known): near the measured one, at the cost of no text laid out.
    int estimatedHeight(const Task &task, int width) const;
    const QPixmap &chipPixmap(const QString &text, const QColor &color, QSize size, QPainter &p) const;
    // The row's layout, measured once per width and minute.
    std::shared_ptr<const Layout> cachedLayout(const void *row, const Task &task, int width, const QDateTime &now) const;
    int widthFor(const QStyleOptionViewItem &option) const;
    void paintTile(QPainter &p, const QRect &rect, const Layout &l, const Task &task, const Task *previous,
        double change, const QDateTime &now, const AppPalette &colors) const;

    QAbstractItemView *m_view;
    const TileListView *m_tiles;
    QFont m_title;
    QFont m_small;
    QFont m_chip;
    QFont m_heading;
    mutable QHash<QString, qreal> m_chipWidths;
    // The mean advance of a character of Spanish text in the title's and the small font, and the
    // widest due label; a line of chips and one of the title.
    qreal m_titleAdvance = 0;
    qreal m_smallAdvance = 0;
    qreal m_dueWidth = 0;
    qreal m_chipRowHeight = 0;
    qreal m_titleLineHeight = 0;
    // The clock as last read for a measured row: whether an estimated row is overdue.
    mutable QDateTime m_lastNow;
    mutable QHash<QString, QPixmap> m_chipPixmaps;
    std::unique_ptr<ShapedLineCache> m_smallLines;
};

} // namespace kivo
