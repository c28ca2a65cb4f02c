#pragma once

#include "core/async/Scheduler.h"
#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/shell/application/ShellController.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

class AnimatedSwitcher;
class DesktopEntrance;
class FloatingPanelHost;
class IconButton;
class NativeWindow;
class NavRail;
class WindowMoveBar;

// The desktop frame's bar in place of the system's: the logo, minimise and close; a drag anywhere on
// it moves the window, a double click maximises it or gives it its size back. Each action asks for the current native window first and does nothing without.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 46;
    TitleBar(ProviderContainer &container, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WindowMoveBar *m_move;
};

// The desktop shell: title bar, rail, the shown item's screen, the floating panels and the entrance
// that assembles the frame when it first shows.
class AppShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds entranceDuration { 3200 };

    AppShell(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~AppShell() override;

    const Account &account() const { return m_account; }
    NavRail *rail() const { return m_rail; }
    // The card host, once a panel has opened.
    FloatingPanelHost *panels() const { return m_panels; }
    AnimatedSwitcher *contentSwitcher() const { return m_content; }
    // The screen of the shown item (the incoming one while a switch runs).
    QWidget *content() const;
    QWidget *barrier() const { return m_barrier; }
    DesktopEntrance *entrance() const { return m_entrance; }
    // Whether the window-sized copy of the glow is held (only while the entrance runs).
    bool holdsStretchedBackground() const { return !m_stretched.isNull(); }
    std::optional<qint64> tasksBadge() const { return m_tasksBadge; }
    std::optional<qint64> unreadBadge() const { return m_unreadBadge; }

    // The entrance phases at an entrance value: rail fade and growth, rail slide, content reveal.
    struct Phases
    {
        double rail;
        double move;
        double content;
    };
    static Phases phasesAt(double entrance);

    // Opens a section: its only visible item, else its panel.
    void open(ShellSection section);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRailAndContent();
    void follow(const ShellState &state);
    void followBadges();
    void ensurePanels();
    void layOutBody();
    void applyEntrance(double value);

    ContainerLink m_link;
    Account m_account;
    std::shared_ptr<ShellController> m_controller;
    ShellState m_state;
    std::optional<qint64> m_tasksBadge;
    std::optional<qint64> m_unreadBadge;
    TitleBar *m_titleBar;
    QWidget *m_body;
    AnimatedSwitcher *m_content = nullptr;
    NavRail *m_rail = nullptr;
    QWidget *m_barrier = nullptr;
    FloatingPanelHost *m_panels = nullptr;
    DesktopEntrance *m_entrance;
    QString m_contentKey;
    bool m_runEntrance = false;
    bool m_shown = false;
    QPixmap m_background; // the glow at a quarter of the size
    QPixmap m_stretched; // the same at full size, while the entrance repaints patches
    QSize m_backgroundSize;
    std::pair<QColor, QColor> m_backgroundColors;
};

} // namespace kivo
