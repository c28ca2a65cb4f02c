#pragma once

#include "core/widgets/TileListView.h"

#include <QPoint>

namespace kivo {

class TaskListModel;
class TaskTileDelegate;

// The scrolling list of task tiles. A press on a tile's check box asks to tick it, a press
// elsewhere on the tile to open it (Space and Enter do the same for the current row). Dragging
// the list down past its top (touch, or the left button held) pulls the refresh indicator; let go
// past the mark, it asks for a refresh and the indicator goes at once.
class TaskListView : public TileListView
{
    Q_OBJECT
public:
    static constexpr qreal pullStroke = 2.5;
    static constexpr int pullMark = 80;

    explicit TaskListView(TaskListModel *model, QWidget *parent = nullptr);

    TaskListModel *taskModel() const { return m_model; }
    TaskTileDelegate *tileDelegate() const { return m_delegate; }
    // How far the list is pulled now (0 when not).
    int pullDistance() const { return m_pull; }

signals:
    void toggleRequested(int row);
    void openRequested(int row);
    void refreshRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TaskListModel *m_model;
    TaskTileDelegate *m_delegate;
    QPoint m_pressAt;
    int m_pressRow = -1;
    bool m_pressed = false;
    bool m_mayPull = false;
    bool m_moved = false;
    int m_pull = 0;
};

} // namespace kivo
