#pragma once

#include "core/motion/TimedAnimation.h"
#include "features/assistant/presentation/IslandTabs.h"

#include <QAbstractButton>

namespace kivo {

// One tab of the island panel's header: selected, a light pill with the icon and the label; not
// selected, the icon alone. The colours and the label move over 220 ms. The icon carries the badge
// of a count above 0.
class IslandTabPill : public QAbstractButton
{
    Q_OBJECT
public:
    IslandTabPill(IslandTab tab, bool selected, QWidget *parent = nullptr);

    IslandTab tab() const { return m_tab; }
    QString label() const { return islandTabLabel(m_tab); }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadge(qint64 count);
    qint64 badge() const { return m_badge; }
    // How far the label has come in (0 hidden, 1 shown), for tests.
    double labelShown() const { return m_label.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IslandTab m_tab;
    bool m_selected;
    qint64 m_badge = 0;
    AnimatedValue m_colour;
    AnimatedValue m_label;
};

} // namespace kivo
