#pragma once

#include "core/widgets/TileListView.h"

#include <QHash>

namespace kivo {

class MeetingListModel;
class MeetingTileDelegate;

// The list of meeting cards and day headings. A click on a card, or Enter and Space on the current
// one, asks to open it. In the agenda the list is as tall as its rows and scrolls with the page
// around it (fitContents), painting only the rows in sight.
class MeetingListView : public TileListView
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
    // The focus ring follows the keyboard only: a click, or focus coming back after a dialog the
    // click opened, shows none.
    bool keyboardFocus() const { return hasFocus() && m_keyboard; }

signals:
    void openRequested(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void widthChanged() override;

private:
    void contentsChanged();

    MeetingListModel *m_model;
    MeetingTileDelegate *m_delegate;
    bool m_fit;
    int m_pressRow = -1;
    bool m_keyboard = false;
    // The content heights measured, by width, until the rows change.
    mutable QHash<int, int> m_heights;
};

} // namespace kivo
