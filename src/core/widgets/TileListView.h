#pragma once

#include <QListView>

namespace kivo {

class KeyedListModel;
class TimedAnimation;

// The scrolling list of painted tiles over a KeyedListModel: no selection, scrolled by pixel, rows
// measured again when they change or the width does, frames drawn while an entrance or a change
// moves, and the list's background filled only where no row lies (rows paint their own), so each
// pixel is written once. A second press is a press of its own, not an edit.
class TileListView : public QListView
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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KeyedListModel *m_keyed;
    TimedAnimation *m_frames;
    int m_layoutWidth = -1;
};

} // namespace kivo
