#pragma once

#include "core/kit/ContainerLink.h"
#include "core/theme/ThemeMode.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace kivo {

// One choice of the appearance page: icon, title, optional subtitle and the check at the end.
class AppearanceOption : public QAbstractButton
{
    Q_OBJECT
public:
    AppearanceOption(ThemeMode mode, QString icon, QString title, QString subtitle, QWidget *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    QString title() const { return text(); }
    const QString &subtitle() const { return m_subtitle; }
    void setChecked(bool checked);
    bool isCurrent() const { return m_current; }
    // "check_circle" on the current mode, the empty "circle_outlined" otherwise.
    QString markIcon() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ThemeMode m_mode;
    QString m_icon;
    QString m_subtitle;
    bool m_current = false;
    bool m_hovered = false;
};

// The page of "settings.appearance": light, dark or the system's theme, stored on this computer. Every
// tap selects its mode, also the one already chosen (which is then saved again).
class AppearanceScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AppearanceScreen(ProviderContainer &container, QWidget *parent = nullptr);

    const std::vector<AppearanceOption *> &options() const { return m_options; }
    AppearanceOption *option(ThemeMode mode) const;

private:
    void follow(ThemeMode mode);

    ContainerLink m_link;
    std::vector<AppearanceOption *> m_options;
};

} // namespace kivo
