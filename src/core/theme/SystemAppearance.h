#pragma once

#include <QObject>

namespace kivo {

// Whether the system prefers a dark look, for the theme mode "system". Qt 6.4 does not say, so on
// Linux it is read from the desktop's settings portal where one runs; otherwise, and until the
// portal answers, it is light. Tests install their own with setCurrent.
class SystemAppearance : public QObject
{
    Q_OBJECT
public:
    explicit SystemAppearance(bool prefersDark = false, QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    void setPrefersDark(bool dark);

    static SystemAppearance &current();
    // Installs an appearance (nullptr restores the desktop's). The caller keeps ownership.
    static void setCurrent(SystemAppearance *appearance);

signals:
    void prefersDarkChanged(bool dark);

private:
    bool m_prefersDark;
};

} // namespace kivo
