#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <vector>

namespace kivo {

// A list whose rows are painted by the subclass, with clickable zones inside each row: thousands of
// rows cost no widgets. The subclass holds the data; the view only knows how many rows there are.
class PaintedRows : public QListView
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

    explicit PaintedRows(QWidget *parent = nullptr);

    // Sets the number of rows and lays them out again.
    void setRowCount(int rows);
    int rowCount() const;
    // Refreshes the rows' heights and pictures.
    void refreshRows();
    // As tall as every row together, without a scroll bar of its own (inside a scrolling page).
    void setFitsContents(bool fits);

    // Where a zone of a row is, in viewport coordinates, or an empty rect.
    QRect zoneRect(int row, int zone) const;
    // The zone at a viewport point (wholeRow when in the row but in no zone).
    int zoneAt(const QPoint &at, int *row) const;
    int hoveredRow() const { return m_hoverRow; }
    int hoveredZone() const { return m_hoverZone; }

    virtual int rowHeight(int row, int width) const = 0;
    virtual void paintRow(QPainter &p, const QRect &rect, int row) const = 0;
    virtual std::vector<Zone> zones(int row, int width) const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click in a zone (wholeRow for the rest of the row); at is the click's place on the screen.
    void zoneClicked(int row, int zone, QPoint at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Model;
    class Delegate;
    void fit();

    Model *m_model;
    bool m_fits = false;
    int m_pressRow = -1;
    int m_pressZone = wholeRow;
    bool m_pressed = false;
    int m_hoverRow = -1;
    int m_hoverZone = wholeRow;
    int m_width = -1;
};

// A tooltip carrying service text: forced rich text with the text escaped.
QString plainToolTip(const QString &text);

} // namespace kivo
