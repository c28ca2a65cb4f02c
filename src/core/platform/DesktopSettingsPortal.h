#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace kivo {

// Reads settings of the desktop's settings portal (org.freedesktop.portal.Settings) without
// blocking: the answer and every later change arrive through the callback. Where there is no session
// bus or no portal, the callback is simply never called.
class DesktopSettingsPortal
{
public:
    using Callback = std::function<void(const QVariant &value)>;

    // Asks for namespace/key once and follows its changes; context bounds the callback's life.
    static void watch(const QString &nameSpace, const QString &key, QObject *context, Callback callback);
};

} // namespace kivo
