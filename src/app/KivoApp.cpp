#include "app/KivoApp.h"

#include "app/Router.h"
#include "app/SessionListener.h"
#include "core/platform/QtNativeWindow.h"
#include "core/theme/AppTheme.h"
#include "core/theme/SystemAppearance.h"
#include "core/theme/ThemeModeProvider.h"
#include "core/theme/ThemeTransition.h"
#include "features/assistant/presentation/AssistantHost.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/ChangePasswordScreen.h"
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/SplashScreen.h"
#include "features/auth/presentation/ValidationScreen.h"
#include "features/home/presentation/HomeScreen.h"

#include <QStackedLayout>

#include <functional>

namespace kivo {

namespace {
// Shows the signed-in view of the session's account, built afresh for another account, and the
// splash screen in any other state.
class SignedInView : public QWidget
{
public:
    using Build = std::function<QWidget *(const Account &, QWidget *)>;
    SignedInView(Build build, QWidget *parent) : QWidget(parent), m_build(std::move(build))
    {
        m_stack = new QStackedLayout(this);
        ProviderContainer *c = ProviderContainer::of(parent);
        m_watch = c->watch(authControllerProvider, [this](const AuthState &s) { show(s); });
        show(c->read(authControllerProvider));
    }

private:
    void show(const AuthState &state)
    {
        const Account *account = signedInAccount(state);
        const QString key = account ? account->id : QString();
        if (m_child && key == m_key)
            return;
        m_key = key;
        if (m_child)
            m_child->deleteLater();
        m_child = account ? m_build(*account, this) : new SplashScreen(this);
        m_stack->addWidget(m_child);
        m_stack->setCurrentWidget(m_child);
    }

    Build m_build;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_child;
    QString m_key;
    Subscription m_watch;
};
} // namespace

QWidget *createRouteView(const QString &path, QWidget *parent)
{
    if (path == QLatin1String("/login"))
        return new LoginScreen(parent);
    if (path == QLatin1String("/validating"))
        return new ValidationScreen(parent);
    if (path == QLatin1String("/change-password"))
        return new ChangePasswordScreen(parent);
    if (path == QLatin1String("/home"))
        return new SignedInView([](const Account &a, QWidget *p) { return new HomeScreen(a, p); }, parent);
    if (path == QLatin1String("/assistant"))
        return new SignedInView([](const Account &a, QWidget *p) { return new AssistantHost(a, p); }, parent);
    return new SplashScreen(parent);
}

KivoApp::KivoApp(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    // Set before the native window exists, so that the floating layouts can be transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("KIVO BOT"));
    QtNativeWindowService::markMainWindow(this);
    container.attachTo(this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    applyTheme(false);
    m_theme = container.watch(themeModeProvider, [this](ThemeMode) { applyTheme(true); });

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
    const ThemeMode mode = m_container.read(themeModeProvider);
    // The system's preference is asked for only once the mode follows it.
    if (mode == ThemeMode::system && !m_followsSystem) {
        m_followsSystem = true;
        connect(&SystemAppearance::current(), &SystemAppearance::prefersDarkChanged, this, [this] {
            if (m_container.read(themeModeProvider) == ThemeMode::system)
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
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    if (isVisible())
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
    m_view = createRouteView(m_viewPath, this);
    m_view->setProperty("kivoRoute", m_viewPath);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

} // namespace kivo
