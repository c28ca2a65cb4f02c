#pragma once

#include <QAbstractListModel>
#include "core/widgets/LazyListView.h"

#include <vector>

class QMenu;

namespace kivo {

// A list whose rows are painted by the subclass, with clickable zones inside each row: thousands of
// rows cost no widgets. The subclass holds the data; the view only knows how many rows there are
// (or reads them from the subclass's model).
class PaintedRows : public LazyListView
{
    Q_OBJECT
public:
    struct Zone
    {
        int id = 0;
        QRect rect; // in row coordinates (the row's top left is 0,0)
        QString toolTip; // service text allowed: shown as plain text
        bool enabled = true;
    };
    static constexpr int wholeRow = -1;
    // Where the keyboard may stand in a row: the row itself and its enabled zones, or only the zones
    // (every one, enabled or not, starting at the first; the zone is kept from row to row).
    enum class KeyStops { rowAndZones, zonesOnly };

    explicit PaintedRows(QWidget *parent = nullptr);

    // Sets the number of rows and lays them out again (the view's own model only).
    void setRowCount(int rows);
    int rowCount() const;
    // Refreshes the rows' heights and pictures.
    void refreshRows();
    // As tall as every row together, without a scroll bar of its own (inside a scrolling page).
    void setFitsContents(bool fits);

    // Where a zone of a row is, in viewport coordinates, or an empty rect.
    QRect zoneRect(int row, int zone) const;
    // Opens a menu of a row's zone just below the zone, its left edge on the zone's (or its right
    // edge on the zone's, for a button at the row's end), wherever the zone was clicked.
    void popupBelow(QMenu *menu, int row, int zone, bool alignRight = false) const;
    // The zone at a viewport point (wholeRow when in the row but in no zone).
    int zoneAt(const QPoint &at, int *row) const;
    int hoveredRow() const { return m_hoverRow; }
    int hoveredZone() const { return m_hoverZone; }
    // The zone that Space or Enter runs on the current row (the keyboard's way in: Tab gives the
    // list the focus, Up and Down pick the row, Left and Right the zone); wholeRow for the row.
    int keyZone() const { return m_keyZone; }
    void setKeyStops(KeyStops stops, int firstZone = wholeRow);
    // The corner radius of the keyboard's ring around a zone or row.
    void setKeyRingRadius(qreal radius) { m_ringRadius = radius; }

    virtual int rowHeight(int row, int width) const = 0;
    virtual void paintRow(QPainter &p, const QRect &rect, int row) const = 0;
    virtual std::vector<Zone> zones(int row, int width) const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click in a zone (wholeRow for the rest of the row); at is the click's place on the screen.
    void zoneClicked(int row, int zone, QPoint at);

protected:
    // Rows from a model of the subclass's own (its row count and accessible texts); the view
    // follows its resets.
    PaintedRows(QAbstractItemModel *rows, QWidget *parent);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Model;
    class Delegate;
    void fit();
    void forgetPointer();

    Model *m_model = nullptr; // the view's own, when it has one
    bool m_fits = false;
    int m_pressRow = -1;
    int m_pressZone = wholeRow;
    bool m_pressed = false;
    int m_hoverRow = -1;
    int m_hoverZone = wholeRow;
    int m_width = -1;
    int m_keyZone = wholeRow;
    KeyStops m_keyStops = KeyStops::rowAndZones;
    qreal m_ringRadius = 10;
};

// A tooltip carrying service text: forced rich text with the text escaped.
QString plainToolTip(const QString &text);

} // namespace kivo
