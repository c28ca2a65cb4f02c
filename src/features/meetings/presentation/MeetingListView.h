#pragma once

#include <QListView>

namespace kivo {

class MeetingListModel;
class MeetingTileDelegate;
class TimedAnimation;

// The list of meeting cards and day headings. A click on a card, or Enter and Space on the current
// one, asks to open it. In the agenda the list is as tall as its rows and scrolls with the page
// around it (fitContents), painting only the rows in sight.
class MeetingListView : public QListView
{
    Q_OBJECT
public:
    MeetingListView(MeetingListModel *model, bool fitContents, QWidget *parent = nullptr);

    MeetingListModel *meetingModel() const { return m_model; }
    // The height of every row at the width.
    int contentHeight(int width) const;

    bool hasHeightForWidth() const override { return m_fit; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void openRequested(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void animateUntilSettled();
    void contentsChanged();

    MeetingListModel *m_model;
    MeetingTileDelegate *m_delegate;
    TimedAnimation *m_frames;
    bool m_fit;
    int m_pressRow = -1;
    int m_layoutWidth = -1;
    // The content height last measured, for a width, until the rows change.
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
};

} // namespace kivo
