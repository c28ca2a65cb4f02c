#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellReload.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

namespace kivo {

class ShellItem;
class TimedAnimation;

// The circle that follows a pull and turns while the reload runs.
class PullIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 40;
    static constexpr qreal stroke = 2.5;

    explicit PullIndicator(QWidget *parent = nullptr);
    // 0..1 of the distance that starts a reload; the arc grows with it.
    void setPull(double fraction);
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TimedAnimation *m_spin;
    double m_pull = 0;
    bool m_spinning = false;
};

// An item's screen on the phone, with a pull to refresh where the item has data to reload: a
// downward drag with the left button, or the wheel, at the top of a scroll area inside the screen.
// A screen that brings its own pull marks itself (or its scroll area) with ownPullProperty.
class ItemContent : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *ownPullProperty = "kivoOwnPull";
    // The drag that starts a reload, and how far the circle follows it.
    static constexpr int triggerDistance = 80;

    ItemContent(ProviderContainer &container, const ShellItem &item, const Account &account, QWidget *parent = nullptr);

    const ShellItem &item() const { return m_item; }
    // The item's screen (inside the scrollable page when one was added).
    QWidget *content() const { return m_content; }
    bool hasPull() const { return m_action.has_value(); }
    bool isRefreshing() const { return m_refreshing; }
    PullIndicator *indicator() const { return m_indicator; }
    // Runs the reload as a completed pull does.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watchTree(QObject *object);
    QAbstractScrollArea *pullAreaFor(QObject *object) const;
    bool atTop(QAbstractScrollArea *area) const;
    void setPullOffset(double offset);
    void endRefresh();
    void placeIndicator();
    PullIndicator *ensureIndicator();

    const ShellItem &m_item;
    std::optional<ReloadAction> m_action;
    QWidget *m_content = nullptr;
    PullIndicator *m_indicator = nullptr;
    QPointer<QAbstractScrollArea> m_dragArea;
    QPointF m_dragStart;
    bool m_tracking = false;
    bool m_pulling = false;
    double m_offset = 0;
    int m_wheel = 0;
    bool m_refreshing = false;
};

} // namespace kivo
