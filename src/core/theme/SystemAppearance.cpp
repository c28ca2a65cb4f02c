/*
 * Holds whether a dark look is preferred and signals when that changes. current() returns the
 * installed object, or else one shared desktop object that is built on first use and fed by the
 * settings portal.
 */
#include "core/theme/SystemAppearance.h"

#include "core/platform/DesktopSettingsPortal.h"

#include <QVariant>

namespace kivo {

namespace {

SystemAppearance *installed = nullptr;

SystemAppearance &desktopAppearance()
{
    // Never destroyed: widgets may ask while the application shuts down.
    static SystemAppearance *appearance = [] {
        auto *a = new SystemAppearance(false);
        // 1 prefers dark, 2 prefers light, 0 has no preference.
        DesktopSettingsPortal::watch(QStringLiteral("org.freedesktop.appearance"),
            QStringLiteral("color-scheme"), a, [a](const QVariant &v) {
                bool ok = false;
                const uint scheme = v.toUInt(&ok);
                // A value that does not convert to a number leaves the last preference standing; 0
                // and 2 both give light.
                if (ok)
                    a->setPrefersDark(scheme == 1);
            });
        return a;
    }();
    return *appearance;
}

} // namespace

SystemAppearance::SystemAppearance(bool prefersDark, QObject *parent)
    : QObject(parent), m_prefersDark(prefersDark)
{ }

void SystemAppearance::setPrefersDark(bool dark)
{
    // A repeated value emits no signal.
    if (dark == m_prefersDark)
        return;
    m_prefersDark = dark;
    emit prefersDarkChanged(dark);
}

SystemAppearance &SystemAppearance::current()
{
    return installed ? *installed : desktopAppearance();
}

void SystemAppearance::setCurrent(SystemAppearance *appearance)
{
    // Only the pointer is swapped: listeners connected to the previous object stay connected to
    // that one.
    installed = appearance;
}

} // namespace kivo
