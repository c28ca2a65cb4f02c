#pragma once

#include <QListView>

namespace kivo {

// A QListView that measures its rows only while it is shown. A hidden list is styled, filled and
// moved into its window before it has its width: rows measured then (each text wrapped to a
// width it will not have) would all be measured again once it shows.
class LazyListView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;

    void doItemsLayout() override;

protected:
    bool event(QEvent *event) override;

private:
    bool surelyOverflows() const;

    bool m_layoutOwed = false;
};

} // namespace kivo
