#pragma once

#include "features/meetings/domain/Meeting.h"

#include <QFont>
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
    qreal textWidth(int width) const;

    QAbstractItemView *m_view;
    QFont m_title;
    QFont m_small;
    QFont m_heading;
};

} // namespace kivo
