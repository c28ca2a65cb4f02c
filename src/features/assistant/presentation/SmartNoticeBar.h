#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/assistant/data/SmartNotice.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace kivo {

class IconButton;
class PlainLabel;
class TimedAnimation;

// One notice of the bar: the priority's icon and colour, the text, "Mejorar plan" when offered, and
// the close button.
class SmartNoticeCard : public QWidget
{
    Q_OBJECT
public:
    SmartNoticeCard(const SmartNotice &notice, bool offerUpgrade, QWidget *parent = nullptr);

    void setNotice(const SmartNotice &notice, bool offerUpgrade);
    const SmartNotice &notice() const { return m_notice; }
    QPushButton *upgradeButton() const { return m_upgrade; }
    IconButton *closeButton() const { return m_close; }
    PlainLabel *textLabel() const { return m_text; }

    // Room left around the card for its shadow.
    static constexpr int shadowRoom = 6;

signals:
    void closeClicked();
    void upgradeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SmartNotice m_notice;
    QWidget *m_icon;
    PlainLabel *m_text;
    QPushButton *m_upgrade;
    IconButton *m_close;
};

// The plan and usage notices over the assistant's chat, one at a time: the most urgent of the
// page's own notices and the service's, local ones first among equals. It closes auto-dismissing
// notices after a while, tells the service which of its notices were closed, and takes no room
// when there is nothing to show.
class SmartNoticeBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds switchDuration { 280 };

    explicit SmartNoticeBar(ProviderContainer &container, QWidget *parent = nullptr);
    ~SmartNoticeBar() override;

    // The page's own notices, oldest first.
    void setLocalNotices(std::vector<SmartNotice> notices);
    // Told of every local notice closed here (by hand or by its timer).
    void setOnDismissLocal(std::function<void(const SmartNotice &)> fn) { m_onDismissLocal = std::move(fn); }
    // "Mejorar plan" shows only while this is given.
    void setOnUpgrade(std::function<void()> fn);
    void setAutoDismissAfter(std::chrono::milliseconds after) { m_autoDismissAfter = after; }

    // The notice shown now.
    std::optional<SmartNotice> shownNotice() const;
    SmartNoticeCard *card() const { return m_card; }
    // The service keys closed in this bar.
    const QSet<QString> &closedKeys() const { return m_closed; }
    // The key whose auto-dismiss timer runs, if any.
    const std::optional<QString> &timerKey() const { return m_timerKey; }
    // Closes a notice: hidden here at once, then dismissed on the service or handed back to the page.
    void close(const SmartNotice &notice);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 0 }; }

signals:
    // The height it wants changed (the page places the bar over the chat).
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose();
    void schedule(const SmartNotice &notice);
    void showNotice(const std::optional<SmartNotice> &notice);
    void place();

    ContainerLink m_link;
    std::vector<SmartNotice> m_local;
    std::vector<SmartNotice> m_service;
    std::function<void(const SmartNotice &)> m_onDismissLocal;
    std::function<void()> m_onUpgrade;
    std::chrono::milliseconds m_autoDismissAfter { 7000 };
    QSet<QString> m_closed;
    TimerHandle m_timer;
    std::optional<QString> m_timerKey;
    QPointer<SmartNoticeCard> m_card;
    QPointer<SmartNoticeCard> m_leaving;
    TimedAnimation *m_switch;
};

} // namespace kivo
