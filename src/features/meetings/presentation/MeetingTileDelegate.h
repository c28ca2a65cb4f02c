#pragma once

#include "features/meetings/domain/Meeting.h"
#include "features/meetings/presentation/MeetingListModel.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>

#include <chrono>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace kivo {

// Paints the rows of MeetingListModel: a day heading in the accent colour, or the meeting's card
// (the primary border while it starts soon, the camera or place icon, the title struck through once
// cancelled, and the subtitle of its moment, organizer and state). Heights follow the view's width
// and are cached per row until the row changes.
class MeetingTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int gap = 8; // below every card
    static constexpr int padding = 14;

    explicit MeetingTileDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // "Hoy, 09:30 · Ana Pérez · Cancelada · Empieza pronto"
    static QString subtitle(const Meeting &meeting, const QDateTime &now);

private:
    int widthFor(const QStyleOptionViewItem &option) const;
    // Counts the lines of the card's texts and takes its height, once per width and minute of the clock.
    void measure(const MeetingListModel::Row &row, int width) const;
    // A row's height for its title's and subtitle's numbers of lines.
    int heightOf(int titleLines, int subtitleLines) const;
    // The clock read at most once a second of the animation clock: a layout measures every row.
    const QDateTime &now() const;
    qreal textWidth(int width) const;

    QAbstractItemView *m_view;
    QFont m_title;
    QFont m_small;
    QFont m_heading;
    // The card's frame over its row (background, surface, border) and the icons, drawn once per
    // size and colours: a page of cards is then mostly blits.
    QPixmap frame(int width, int height, bool soon, const struct AppPalette &colors, qreal dpr) const;
    QPixmap icon(const QString &name, const QColor &color, qreal dpr) const;
    mutable QHash<QString, QPixmap> m_frames;
    mutable QHash<QString, QPixmap> m_icons;
    mutable QDateTime m_now;
    mutable qint64 m_minute = -1;
    mutable std::chrono::milliseconds m_readAt { -1 };
};

} // namespace kivo
