#include "features/shell/presentation/AppShell.h"

#include "core/async/Scheduler.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/platform/HeapTrim.h"
#include "core/platform/NativeWindow.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/MotionEffect.h"
#include "core/window/WindowMoveBar.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/FloatingPanelHost.h"
#include "features/shell/presentation/NavRail.h"
#include "features/shell/presentation/ShellCounters.h"
#include "features/shell/presentation/ShellScreens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace kivo {

namespace {

// Takes every press over the content while a panel is open, so it only closes the panel.
class PanelBarrier : public QWidget
{
public:
    PanelBarrier(std::function<void()> close, QWidget *parent) : QWidget(parent), m_close(std::move(close))
    {
        setObjectName(QStringLiteral("panel-barrier"));
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_close();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    std::function<void()> m_close;
};

double phase(double v, double a, double b)
{
    return easing::easeInOutCubic(easing::interval(v, a, b));
}

} // namespace

// --- TitleBar ---------------------------------------------------------------------------------------

TitleBar::TitleBar(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_move(new WindowMoveBar(this, container.read(nativeWindowServiceProvider)))
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 1);
    row->setSpacing(4);
    row->addWidget(new KivoLogo(24, 15, this));
    row->addStretch();
    auto button = [this, row](const char *icon, const char *name, const char *tip) {
        auto *b = new IconButton(QString::fromLatin1(icon), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAccessibleName(QString::fromUtf8(tip));
        b->setIconPixelSize(18);
        b->setFixedSize(36, 36);
        row->addWidget(b);
        return b;
    };
    connect(button("remove", "title-minimize", "Minimizar"), &QAbstractButton::clicked, this,
        [this] { m_move->withWindow([](NativeWindow &w) { w.minimize(); }); });
    // A close the user asks for: an account that lives with the floating assistant has it intercepted.
    connect(button("close", "title-close", "Cerrar"), &QAbstractButton::clicked, this,
        [this] { m_move->withWindow([](NativeWindow &w) { w.requestClose(); }); });
}

void TitleBar::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    QColor fill = colors.surface;
    fill.setAlphaF(fill.alphaF() * 0.6);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
}

// --- AppShell ---------------------------------------------------------------------------------------

AppShell::AppShell(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("appShell"));
    setFocusPolicy(Qt::StrongFocus);
    // The glow covers the whole shell: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_controller = m_link.notifier(shellControllerProvider);
    m_link.watch(shellControllerProvider, [this](const ShellState &s) { follow(s); });
    m_state = m_link.read(shellControllerProvider);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(container, this);
    column->addWidget(m_titleBar);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("shellBody"));
    m_body->installEventFilter(this);
    column->addWidget(m_body, 1);

    m_entrance = new DesktopEntrance(this);
    m_entrance->provideFor(m_body);

    auto controller = m_controller;

    // The badges depend on the role and the first-release flag only.
    const bool superadmin = m_account.role == QLatin1String("superadmin");
    const ShellCounters &counters = ShellCounters::bound();
    if (!superadmin) {
        counters.tasks.watch(m_link, [this](const AsyncValue<TaskCounts> &) { followBadges(); });
    }
    if (!superadmin && !m_account.firstRelease) {
        counters.unread.watch(m_link, [this](const AsyncValue<qint64> &) { followBadges(); });
    }
    connect(m_entrance, &DesktopEntrance::valueChanged, this, [this](double v) {
        applyEntrance(v);
        // Once the entrance is over its window-sized picture goes, and with it what its frames left
        // free on the heap.
        if (v >= 1.0 && !m_stretched.isNull()) {
            m_stretched = QPixmap();
            releaseFreedMemory();
        }
    });

    // The entrance runs for a desktop client unless the platform asks for reduced motion.
    m_runEntrance = m_link.read(clientKindProvider) == QLatin1String("desktop") && !AppMotion::reduced();
    m_entrance->setValue(m_runEntrance ? 0.0 : 1.0);
    buildRailAndContent();
}

void AppShell::buildRailAndContent()
{
    if (m_rail)
        return;
    auto controller = m_controller;
    m_content = new AnimatedSwitcher(
        AnimatedSwitcher::Transition { 280ms, &easing::easeOutCubic, &easing::easeIn, QPointF(0, 0.015),
            AnimatedSwitcher::Placement::fill },
        m_body);
    m_content->setObjectName(QStringLiteral("shellContent"));
    m_rail = new NavRail(m_link.container(), m_account,
        RailActions {
            [controller](ShellSection s, const ShellItem &i) { controller->selectItem(s, i); },
            [this](ShellSection s) { open(s); },
            [controller] { controller->toggleOverview(); },
        },
        m_body);
    m_content->lower();
    m_rail->show();
    m_content->show();
    follow(m_state);
    followBadges();
    layOutBody();
}

AppShell::~AppShell() = default;

QWidget *AppShell::content() const
{
    return m_content ? m_content->current() : nullptr;
}

AppShell::Phases AppShell::phasesAt(double v)
{
    return { phase(v, 0.0, 0.2), phase(v, 0.34, 0.56), phase(v, 0.4, 0.64) };
}

void AppShell::open(ShellSection section)
{
    const auto items = itemsFor(section, m_account);
    if (items.size() == 1)
        m_controller->selectItem(section, *items.front());
    else
        m_controller->toggleSection(section);
}

void AppShell::follow(const ShellState &state)
{
    m_state = state;
    if (state.item->id != m_contentKey) {
        m_contentKey = state.item->id;
        ShellContent shown = shellContentFor(m_link.container(), *state.item, m_account, m_content,
            arrivalFormFor(m_link.container(), *state.item));
        m_content->switchTo(shown.widget);
    }
    m_rail->follow(state, m_tasksBadge, m_unreadBadge);
    const bool open = state.overview || state.openSection;
    if (open)
        ensurePanels();
    if (!m_panels)
        return;
    m_panels->follow(state);
    m_barrier->setVisible(open);
    if (open) {
        m_barrier->raise();
        m_panels->raise();
    }
}

// The barrier and the card host come with the first panel that opens.
void AppShell::ensurePanels()
{
    if (m_panels)
        return;
    auto controller = m_controller;
    m_barrier = new PanelBarrier([controller] { controller->closePanel(); }, m_body);
    m_panels = new FloatingPanelHost(m_link.container(), m_account,
        PanelActions {
            [controller](ShellSection s, const ShellItem &i) { controller->selectItem(s, i); },
            [this](ShellSection s) { open(s); },
            [controller] { controller->closePanel(); },
        },
        m_body);
    m_barrier->show();
    m_panels->show();
    layOutBody();
}

void AppShell::followBadges()
{
    auto count = [](const auto &s) -> std::optional<qint64> {
        if (!present(s))
            return std::nullopt;
        if constexpr (std::is_same_v<std::decay_t<decltype(s.value())>, TaskCounts>)
            return s.value().pending;
        else
            return s.value();
    };
    const ShellCounters &counters = ShellCounters::bound();
    const bool superadmin = m_account.role == QLatin1String("superadmin");
    m_tasksBadge = superadmin ? std::nullopt : count(counters.tasks.read(m_link));
    m_unreadBadge = superadmin || m_account.firstRelease ? std::nullopt : count(counters.unread.read(m_link));
    if (m_rail)
        m_rail->follow(m_state, m_tasksBadge, m_unreadBadge);
}

void AppShell::layOutBody()
{
    const QRect body = m_body->rect();
    const int w = body.width();
    const int h = body.height();
    if (m_content)
        m_content->setGeometry(NavRail::railWidth, 0, std::max(0, w - NavRail::railWidth), h);
    if (m_panels) {
        m_barrier->setGeometry(NavRail::railWidth, 0, std::max(0, w - NavRail::railWidth), h);
        // The card's cap is the body's height minus 32, so its last row can always be scrolled to.
        m_panels->setMaxCardHeight(h - 32);
        m_panels->move(230 - PanelCard::shadowMargin, 10 - PanelCard::shadowMargin);
    }
    applyEntrance(m_entrance->value());
}

void AppShell::applyEntrance(double value)
{
    if (!m_rail)
        return;
    const Phases p = phasesAt(value);
    const int w = m_body->width();
    const int x = int(std::round((w - NavRail::railWidth) / 2.0 * (1.0 - p.move)));
    m_rail->setGeometry(x, 0, NavRail::railWidth, m_body->height());
    MotionLook rail;
    rail.opacity = p.rail;
    rail.scaleY = 0.35 + 0.65 * p.rail;
    MotionEffect::apply(m_rail, rail);
    MotionLook content;
    content.opacity = p.content;
    content.visibleFraction = p.content;
    MotionEffect::apply(m_content, content);
    // Nothing of the content is hidden behind a finished entrance; a rail or content not yet faded in
    // is not painted (nor polished) at all, so the first frame shows without them.
    m_content->setVisible(p.content > 0);
    m_rail->setVisible(p.rail > 0);
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layOutBody();
    return QWidget::eventFilter(watched, event);
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setFocus(Qt::OtherFocusReason);
    if (m_runEntrance)
        m_entrance->run(entranceDuration);
}

void AppShell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_controller->closePanel();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppShell::paintEvent(QPaintEvent *event)
{
    const AppPalette colors = AppPalette::of(this);
    // The glow changes by less than one colour step over four pixels: drawn at a quarter of the size
    // and stretched, it looks the same and costs a sixteenth of a full-size gradient.
    if (m_background.isNull() || m_backgroundSize != size() || m_backgroundColors != std::pair(colors.glow, colors.background)) {
        const QSize small((width() + 3) / 4, (height() + 3) / 4);
        QImage image(small.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter ip(&image);
        const QRectF r(QPointF(0, 0), QSizeF(small));
        const QPointF centre(r.center().x() + 0.95 * r.width() / 2, r.center().y() - 0.9 * r.height() / 2);
        QRadialGradient g(centre, 1.3 * std::min(r.width(), r.height()));
        g.setColorAt(0, colors.glow);
        g.setColorAt(1, colors.background);
        ip.fillRect(r, g);
        ip.end();
        m_background = QPixmap::fromImage(image);
        m_stretched = QPixmap();
        m_backgroundSize = size();
        m_backgroundColors = { colors.glow, colors.background };
    }
    QPainter p(this);
    if (m_entrance->isRunning() || (m_stretched.isNull() && event->region() == QRegion(rect()))) {
        if (m_stretched.isNull() && event->region() == QRegion(rect())) {
            // A whole frame (the first one among them) stretches the small picture straight in.
            p.drawPixmap(rect(), m_background);
            return;
        }
        if (m_stretched.isNull()) {
            // The entrance repaints large patches on every frame: while it runs they are plain
            // copies out of the stretched picture.
            const qreal dpr = devicePixelRatioF();
            m_stretched = QPixmap(size() * dpr);
            m_stretched.setDevicePixelRatio(dpr);
            QPainter sp(&m_stretched);
            sp.drawPixmap(rect(), m_background);
        }
        const qreal dpr = m_stretched.devicePixelRatio();
        for (const QRect &r : event->region())
            p.drawPixmap(r.topLeft(), m_stretched, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
        return;
    }
    // Past the entrance the patches are small (the mascot's frames): each stretches its own part of
    // the small picture, as the whole frame maps it, and the window-sized copy is let go.
    m_stretched = QPixmap();
    const qreal sx = qreal(m_background.width()) / width();
    const qreal sy = qreal(m_background.height()) / height();
    for (const QRect &r : event->region())
        p.drawPixmap(QRectF(r), m_background, QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy));
}

} // namespace kivo
