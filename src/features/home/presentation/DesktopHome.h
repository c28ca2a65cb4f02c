#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

class AnimatedValue;
class ChatPill;
class MascotActor;
class PlainLabel;

// One statistic of the desktop home.
struct HomeStat
{
    QString label;
    std::optional<qint64> value; // absent while its source has no value
    QString caption;
    QString icon;
    QString itemId;

    bool operator==(const HomeStat &) const = default;
};

// A statistic's card: icon, label, number ("—" while absent) and caption; under the pointer it lifts
// by 3 % of its height over 180 ms and its primary-coloured shadow deepens. The widget reaches
// `margin` beyond the card on every side for the shadow and the lift.
class HomeStatCard : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int margin = 14;
    explicit HomeStatCard(HomeStat stat, QWidget *parent = nullptr);

    void setStat(HomeStat stat);
    const HomeStat &stat() const { return m_stat; }
    QString valueText() const;
    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 lifted.
    double lift() const;
    // The card's own height (without the margins) for a card width.
    int cardHeight() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    HomeStat m_stat;
    bool m_hovered = false;
    AnimatedValue *m_lift;
};

// The home of the desktop's full window for owners, managers, employees and personal spaces:
// greeting and mascot, the chat bar and three statistics, each coming in at its own moment of the
// frame's entrance.
class DesktopHome : public QWidget
{
    Q_OBJECT
public:
    using Open = std::function<void(const QString &id)>;
    static constexpr const char *chatSoonText = "Próximamente: el asistente llegará al escritorio.";

    DesktopHome(ProviderContainer &container, Account account, Open onOpen, QWidget *parent = nullptr);

    // The three statistics for the account, read from their sources now.
    std::vector<HomeStat> stats() const;
    const std::vector<HomeStatCard *> &cards() const { return m_cards; }
    ChatPill *chatBar() const { return m_chat; }
    PlainLabel *greeting() const { return m_greeting; }
    MascotActor *mascot() const { return m_mascot; }
    // The entrance stages, in order: greeting, mascot, chat bar, the three cards.
    const std::vector<QWidget *> &stages() const { return m_stages; }

private:
    void follow();
    void openChat();

    ContainerLink m_link;
    Account m_account;
    Open m_onOpen;
    PlainLabel *m_greeting;
    MascotActor *m_mascot;
    ChatPill *m_chat;
    std::vector<HomeStatCard *> m_cards;
    std::vector<QWidget *> m_stages;
};

} // namespace kivo
