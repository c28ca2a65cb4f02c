#pragma once

#include "core/state/ProviderContainer.h"

#include <functional>
#include <memory>

namespace kivo {

// The callbacks of the notification-area menu.
struct TrayActions
{
    std::function<void()> open; // "Abrir KIVO", and a click on the icon
    std::function<void()> openFull; // "Abrir KIVO completo", when given
    std::function<void()> myTasks; // "Mis tareas", when given
    std::function<void()> myMeetings; // "Mis reuniones", when given
    std::function<void(bool)> setMuted; // "Silenciar notificaciones"
    bool muted = false; // the first tick of "Silenciar notificaciones"
    std::function<void()> settings; // "Configuración", when given
    std::function<void()> quit; // "Cerrar KIVO"
};

// The icon with its menu in the notification area.
class TrayService
{
public:
    virtual ~TrayService() = default;
    virtual void start(TrayActions actions) = 0;
    virtual void stop() = 0;
};

// Kept for the run; stops the icon when released.
extern const Provider<std::shared_ptr<TrayService>> trayServiceProvider;

} // namespace kivo
