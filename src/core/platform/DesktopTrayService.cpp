#include "core/platform/DesktopTrayService.h"

#include "core/platform/AssetPaths.h"
#include "core/platform/AssetPicture.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace kivo {

namespace {
constexpr int trayChecks = 12; // every 10 s for 2 minutes
} // namespace

QIcon trayPicture()
{
    // Read as the PNG it is: otherwise every image plugin of the toolkit is asked first whether it
    // can read the file, and they all stay loaded.
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(readAssetPicture(AssetPaths::resolve(QStringLiteral("assets/tray/tray.png")))));
    return icon;
}

DesktopTrayService::DesktopTrayService(std::function<bool()> trayAvailable)
    : m_trayAvailable(trayAvailable ? std::move(trayAvailable) : [] {
          return QSystemTrayIcon::isSystemTrayAvailable();
      })
{ }

DesktopTrayService::~DesktopTrayService()
{
    stop();
}

void DesktopTrayService::start(TrayActions actions)
{
    if (m_icon)
        return;
    auto *menu = new QMenu();
    auto *icon = new QSystemTrayIcon();
    const auto add = [&](const QString &text, const std::function<void()> &fn) {
        QAction *a = menu->addAction(text);
        QObject::connect(a, &QAction::triggered, a, [fn, delivering = m_delivering] {
            if (!fn)
                return;
            ++*delivering;
            fn();
            --*delivering;
        });
        m_entries.emplace_back(a);
    };
    add(QStringLiteral("Abrir KIVO"), actions.open);
    if (actions.openFull)
        add(QStringLiteral("Abrir KIVO completo"), actions.openFull);
    if (actions.myTasks)
        add(QStringLiteral("Mis tareas"), actions.myTasks);
    if (actions.myMeetings)
        add(QStringLiteral("Mis reuniones"), actions.myMeetings);
    m_entries.emplace_back(menu->addSeparator());

    m_muted = actions.muted;
    QAction *mute = menu->addAction(QStringLiteral("Silenciar notificaciones"));
    mute->setCheckable(true);
    mute->setChecked(m_muted);
    // The box follows its own clicks only: a change of the setting made elsewhere does not tick it.
    QObject::connect(mute, &QAction::triggered, mute, [this, mute, setMuted = actions.setMuted](bool) {
        m_muted = !m_muted;
        mute->setChecked(m_muted);
        if (setMuted)
            setMuted(m_muted);
    });
    m_entries.emplace_back(mute);

    if (actions.settings)
        add(QStringLiteral("Configuración"), actions.settings);
    m_entries.emplace_back(menu->addSeparator());
    add(QStringLiteral("Cerrar KIVO"), actions.quit);

    icon->setIcon(trayPicture());
    icon->setToolTip(QStringLiteral("KIVO BOT"));
    icon->setContextMenu(menu);
    QObject::connect(icon, &QSystemTrayIcon::activated, icon,
        [open = actions.open](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && open)
                open();
        });
    icon->show();
    m_icon = icon;
    m_menu = menu;
    if (!m_trayAvailable()) {
        m_checksLeft = trayChecks;
        scheduleCheck();
    }
}

void DesktopTrayService::scheduleCheck()
{
    m_check = Scheduler::current().after(10s, m_icon, [this] { check(); });
}

void DesktopTrayService::check()
{
    if (!m_icon || m_checksLeft <= 0)
        return;
    --m_checksLeft;
    if (m_trayAvailable()) {
        m_checksLeft = 0;
        // Shown again, so that the icon docks into the tray that has just appeared.
        m_icon->hide();
        m_icon->show();
        return;
    }
    if (m_checksLeft > 0)
        scheduleCheck();
}

void DesktopTrayService::stop()
{
    m_check.cancel();
    m_checksLeft = 0;
    // An entry's action may stop the service ("Cerrar KIVO" does, to take the icon away first): the
    // menu is still inside that click then, so it and its icon go once the click is over.
    const bool inClick = *m_delivering > 0;
    if (m_icon) {
        m_icon->hide();
        if (inClick)
            m_icon->deleteLater();
        else
            delete m_icon;
        m_icon = nullptr;
    }
    if (m_menu) {
        if (inClick)
            m_menu->deleteLater();
        else
            delete m_menu;
        m_menu = nullptr;
    }
    m_entries.clear();
}

const Provider<std::shared_ptr<TrayService>> trayServiceProvider(
    Keep::Kept, "trayServiceProvider", [](Ref &ref) {
        auto tray = std::make_shared<DesktopTrayService>();
        ref.onDispose([tray] { tray->stop(); });
        return std::shared_ptr<TrayService>(tray);
    });

} // namespace kivo
