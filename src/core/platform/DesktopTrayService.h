#pragma once

#include "core/async/Scheduler.h"
#include "core/platform/TrayService.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace kivo {

// The tray's picture, as the toolkit makes it from the file.
QIcon trayPicture();

// The tray icon over QSystemTrayIcon and a QMenu. Where no tray runs yet at start the icon is still
// shown (it embeds once a tray appears) and the tray is looked for every 10 s for 2 minutes; without
// one the assistant stays reachable through a second launch.
class DesktopTrayService final : public TrayService
{
public:
    // trayAvailable: whether a tray runs now (the toolkit's answer unless a test gives one).
    explicit DesktopTrayService(std::function<bool()> trayAvailable = {});
    ~DesktopTrayService() override;

    void start(TrayActions actions) override;
    void stop() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    bool ownMuted() const { return m_muted; }
    // Tray look-ups still to come.
    int checksLeft() const { return m_checksLeft; }

private:
    void scheduleCheck();
    void check();

    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    std::vector<QPointer<QAction>> m_entries;
    // How many entry clicks are being delivered now; shared with the entries, as a click may end
    // with the service itself gone.
    std::shared_ptr<int> m_delivering = std::make_shared<int>(0);
    bool m_muted = false;
    std::function<bool()> m_trayAvailable;
    TimerHandle m_check;
    int m_checksLeft = 0;
};

} // namespace kivo
