#pragma once

#include "core/kit/ContainerLink.h"
#include "core/motion/TimedAnimation.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellController.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class QScrollArea;

namespace kivo {

class IconButton;

// One row of a panel: optional icon, the label, an optional count pill. Selected rows are tinted;
// a row without an action is inert.
class PanelRow : public QAbstractButton
{
    Q_OBJECT
public:
    PanelRow(QString label, QString icon, bool emphasis, std::function<void()> action, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCount(std::optional<qint64> count);
    std::optional<qint64> count() const { return m_count; }
    bool isInert() const { return !m_action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_emphasis;
    std::function<void()> m_action;
    bool m_selected = false;
    bool m_hovered = false;
    std::optional<qint64> m_count;
    AnimatedValue m_tint;
};

// The card around a panel's content: the account's avatar and greeting, "Cerrar panel", a divider
// and the content, scrolling when taller than the card may be.
class PanelCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;
    // Room around the card for its shadow; the card itself starts this far inside the widget.
    static constexpr int shadowMargin = 18;

    PanelCard(const Account &account, std::function<void()> close, QWidget *content, QWidget *parent = nullptr);

    // The card's largest height (without the shadow room).
    void setMaxHeight(int height);
    int maxHeight() const { return m_maxHeight; }
    QRect cardRect() const;
    QWidget *content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int naturalHeight() const;

    QWidget *m_header;
    QWidget *m_content;
    QScrollArea *m_scroll;
    int m_maxHeight = 10000;
};

// One section's visible items with their live counts; it watches only its own section's counter.
class SectionItems : public QWidget
{
    Q_OBJECT
public:
    SectionItems(ProviderContainer &container, ShellSection section, std::vector<const ShellItem *> items,
        const ShellItem &shown, std::function<void(const ShellItem &)> choose, QWidget *parent = nullptr);

    PanelRow *row(const QString &itemId) const;
    void setShown(const ShellItem &shown);

private:
    void showCounts(const std::function<std::optional<qint64>(const QString &)> &count);

    ContainerLink m_link;
    std::vector<const ShellItem *> m_items;
    std::vector<PanelRow *> m_rows;
};

// Every visible section, grouped; a row opens its section.
class PanelOverview : public QWidget
{
    Q_OBJECT
public:
    PanelOverview(const Account &account, std::function<void(ShellSection)> open, QWidget *parent = nullptr);
    // The group titles and section labels, in order ("# Organización" for a title).
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

struct PanelActions
{
    std::function<void(ShellSection, const ShellItem &)> select;
    std::function<void(ShellSection)> open;
    std::function<void()> close;
};

// Over the content at the left: the card the shell state asks for ("panel-overview",
// "panel-<section>") or nothing ("panel-closed"), switched with an animation.
class FloatingPanelHost : public AnimatedSwitcher
{
    Q_OBJECT
public:
    FloatingPanelHost(ProviderContainer &container, Account account, PanelActions actions, QWidget *parent = nullptr);

    void follow(const ShellState &state);
    void setMaxCardHeight(int height);
    // The key of the card shown now.
    QString key() const { return m_key; }
    // How many cards were built so far (each open builds one; nothing else builds a screen).
    int cardsBuilt() const { return m_built; }

private:
    QWidget *build(const ShellState &state);

    ContainerLink m_link;
    Account m_account;
    PanelActions m_actions;
    QString m_key;
    QPointer<SectionItems> m_items;
    int m_maxHeight = 10000;
    int m_built = 0;
};

} // namespace kivo
