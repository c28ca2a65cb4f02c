/*
 * Picks the motion settings in use: an installed object if there is one, otherwise a
 * desktop-backed one created on first use and fed by two portal watches. Both watches write the
 * same flag, so the last usable value to arrive decides. Guards put back the pointer they found,
 * so nested guards must end in reverse order.
 */
#include "core/motion/MotionSettings.h"

#include "core/platform/DesktopSettingsPortal.h"

#include <QVariant>

namespace kivo {

namespace {

MotionSettings *installed = nullptr;

MotionSettings &desktopSettings()
{
    // Never destroyed: widgets may ask while the application shuts down.
    static MotionSettings *settings = [] {
        auto *s = new MotionSettings(false);
        // GNOME and most portal back ends.
        DesktopSettingsPortal::watch(QStringLiteral("org.gnome.desktop.interface"),
            QStringLiteral("enable-animations"), s, [s](const QVariant &v) {
                // The key says whether animations are on, so the flag is its opposite; another
                // type leaves it unchanged.
                if (v.metaType() == QMetaType::fromType<bool>())
                    s->setReducedMotion(!v.toBool());
            });
        // KDE turns animations off with a duration factor of zero.
        DesktopSettingsPortal::watch(QStringLiteral("org.kde.kdeglobals.KDE"),
            QStringLiteral("AnimationDurationFactor"), s, [s](const QVariant &v) {
                bool ok = false;
                // A factor of 0.5 keeps motion on and 0 reduces it; a value that does not convert
                // is ignored.
                const double factor = v.toDouble(&ok);
                if (ok)
                    s->setReducedMotion(factor <= 0.0);
            });
        return s;
    }();
    return *settings;
}

} // namespace

MotionSettings::MotionSettings(bool reducedMotion, QObject *parent)
    : QObject(parent), m_reducedMotion(reducedMotion)
{ }

void MotionSettings::setReducedMotion(bool reduced)
{
    if (reduced == m_reducedMotion)
        return;
    m_reducedMotion = reduced;
    emit reducedMotionChanged(reduced);
}

MotionSettings &MotionSettings::current()
{
    return installed ? *installed : desktopSettings();
}

void MotionSettings::setCurrent(MotionSettings *settings)
{
    installed = settings;
}

ScopedMotionSettings::ScopedMotionSettings(bool reducedMotion)
    : m_settings(reducedMotion), m_previous(installed)
{
    MotionSettings::setCurrent(&m_settings);
}

ScopedMotionSettings::~ScopedMotionSettings()
{
    MotionSettings::setCurrent(m_previous);
}

} // namespace kivo
