#include "app/KivoApp.h"

#include "app/Router.h"
#include "app/Routes.h"
#include "app/SessionListener.h"
#include "core/platform/QtNativeWindow.h"
#include "core/theme/AppTheme.h"
#include "core/theme/SystemAppearance.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/theme/ThemeTransition.h"
#include "core/widgets/DialogHost.h"
#include "core/window/QuitOnClose.h"

#include <QStackedLayout>

namespace kivo {

KivoApp::KivoApp(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    // Set before the native window exists, so that the floating layouts can be transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("KIVO BOT"));
    QtNativeWindowService::markMainWindow(this);
    container.attachTo(this);
    // Whichever view closes the window, the client ends with it.
    m_link.read(quitOnCloseProvider)->attach();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    applyTheme(false);
    m_link.watch(themeModeProvider, [this](ThemeMode) { applyTheme(true); });

    // The router first: it takes the new location before the listener shows the window for it.
    m_router = container.read(routerProvider);
    connect(m_router.get(), &Router::locationChanged, this, [this](const QString &path) { showRoute(path); });
    m_listener = new SessionListener(container, this);
    showRoute(m_router->location());
}

KivoApp::~KivoApp() = default;

QString KivoApp::location() const
{
    return m_router->location();
}

void KivoApp::applyTheme(bool animated)
{
    const ThemeMode mode = m_link.read(themeModeProvider);
    // The system's preference is asked for only once the mode follows it.
    if (mode == ThemeMode::system && !m_followsSystem) {
        m_followsSystem = true;
        connect(&SystemAppearance::current(), &SystemAppearance::prefersDarkChanged, this, [this] {
            if (m_link.read(themeModeProvider) == ThemeMode::system)
                applyTheme(true);
        });
    }
    const AppTheme &theme = AppTheme::forMode(mode);
    if (animated)
        ThemeTransition::change(this, theme);
    else
        theme.applyTo(this);
}

void KivoApp::showRoute(const QString &path)
{
    m_viewPath = path;
    // The dialogs of the view that goes go with it (a form left open when the session ended would
    // stay over the sign-in view).
    if (auto *host = findChild<DialogHost *>(QString(), Qt::FindDirectChildrenOnly))
        for (QWidget *dialog : host->dialogs())
            host->close(dialog);
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    // The floating assistant places and shows the window itself, also after a start at login.
    if (isVisible() || path == routes::assistant)
        buildView();
}

void KivoApp::showEvent(QShowEvent *event)
{
    if (!m_view)
        buildView();
    QWidget::showEvent(event);
}

void KivoApp::buildView()
{
    m_view = appRoutes().build(m_viewPath, m_link.container(), this);
    m_view->setProperty("kivoRoute", m_viewPath);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

} // namespace kivo
