#pragma once

#include "features/meetings/domain/Meeting.h"
#include "features/meetings/presentation/MeetingListModel.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>

#include <array>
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
    // The lines of each text at a column: one where the text is surely narrower than the column,
    // else counted on the text itself.
    int titleLines(const MeetingListModel::Row &row, qreal column) const;
    int subtitleLines(const MeetingListModel::Row &row, qreal column) const;
    // The card's texts as they are painted now (the subtitle follows the clock's minute).
    void setTexts(const MeetingListModel::Row &row) const;
    // Each alone, for a row measured by one of them.
    void setTitle(const MeetingListModel::Row &row) const;
    void setSubtitle(const MeetingListModel::Row &row) const;
    // A row's height for its title's and subtitle's numbers of lines.
    int heightOf(int titleLines, int subtitleLines) const;

public:
    // At least as wide as the text on one line of font, from the widest advance of its
    // characters; 0 when the text is not one plain line of Latin-1 characters.
    static qreal widthBound(const QString &text, const QFont &font);
    // The same from the widest advance of the font's printable Latin-1 characters.
    static qreal widthBound(const QString &text, qreal widest);
    // plainlyFits(text, the title's font, column), the advances of Latin-1 text added up from a table
    // the delegate keeps.
    bool titlePlainlyFits(const QString &text, qreal column) const;
    // The height of a card whose texts take one line each.
    int oneLineHeight() const { return heightOf(1, 1); }
    // At least as wide as the subtitle of the meeting on one line, at any moment.
    qreal subtitleBound(const Meeting &meeting) const;

private:
    // The clock read at most once a second of the animation clock: a layout measures every row.
    const QDateTime &now() const;
    qreal textWidth(int width) const;

    QAbstractItemView *m_view;
    QFont m_title;
    QFont m_small;
    QFont m_heading;
    qreal m_titleLine;
    qreal m_smallLine;
    qreal m_titleWidest;
    // The subtitle's fixed parts in its font: the widest moment ("Mañana, 00:00"), " · ", the
    // states.
    qreal m_momentWidth;
    qreal m_separatorWidth;
    qreal m_cancelledWidth;
    qreal m_soonWidth;
    std::array<qreal, 256> m_titleAdvances;
    mutable QHash<QString, qreal> m_nameWidths;
    // The card's frame over its row (background, surface, border) and the icons, drawn once per
    // size and colours and kept for every list: a page of cards is then mostly blits.
    QPixmap frame(int width, int height, bool soon, const struct AppPalette &colors, qreal dpr) const;
    QPixmap icon(const QString &name, const QColor &color, qreal dpr) const;
    mutable QDateTime m_now;
    mutable qint64 m_minute = -1;
    mutable std::chrono::milliseconds m_readAt { -1 };
};

} // namespace kivo
