#pragma once

#include "core/kit/ContainerLink.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace kivo {

class Router;
class SessionListener;

// The root view and the application's one window: shows the view of the router's location, puts
// on the theme of the stored mode, and sizes the window at every change of the session. While the
// window is hidden the view of a location is built only when the window is shown, so that a start
// does not build screens nobody sees.
class KivoApp : public QWidget
{
public:
    explicit KivoApp(ProviderContainer &container, QWidget *parent = nullptr);
    ~KivoApp() override;

    QString location() const;
    QWidget *currentView() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRoute(const QString &path);
    void buildView();
    void applyTheme(bool animated);

    ContainerLink m_link;
    std::shared_ptr<Router> m_router;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_view;
    QString m_viewPath;
    bool m_followsSystem = false;
    SessionListener *m_listener;
};

} // namespace kivo
