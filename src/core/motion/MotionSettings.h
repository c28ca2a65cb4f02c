#pragma once

#include <QObject>

namespace kivo {

// Whether the platform asks for reduced motion. Qt reports no such setting, so on Linux it is read
// from the desktop's settings portal where one runs; elsewhere, and until the portal answers, motion
// is on. Tests install their own with ScopedMotionSettings.
class MotionSettings : public QObject
{
    Q_OBJECT
public:
    explicit MotionSettings(bool reducedMotion = false, QObject *parent = nullptr);

    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);

    // The settings in use: the desktop's unless a test installed others.
    static MotionSettings &current();
    // Installs settings (nullptr restores the desktop's). The caller keeps ownership.
    static void setCurrent(MotionSettings *settings);

signals:
    void reducedMotionChanged(bool reduced);

private:
    bool m_reducedMotion;
};

// Installs fixed motion settings for the lifetime of the guard (tests, the gallery).
class ScopedMotionSettings
{
public:
    explicit ScopedMotionSettings(bool reducedMotion);
    ~ScopedMotionSettings();
    ScopedMotionSettings(const ScopedMotionSettings &) = delete;
    ScopedMotionSettings &operator=(const ScopedMotionSettings &) = delete;
    MotionSettings &settings() { return m_settings; }

private:
    MotionSettings m_settings;
    MotionSettings *m_previous;
};

} // namespace kivo
