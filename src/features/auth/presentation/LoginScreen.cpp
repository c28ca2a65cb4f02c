/*
 * Builds the sign-in view for the client kind, which is read once, at construction. On the desktop
 * the screen holds just an IslandLogin and the constructor returns early. For the other kinds it
 * puts the LoginCard, wrapped in an entrance animation, in a scrolling column over animated waves
 * and watches the authentication state. From then on follow() lays a covering layer over the
 * screen while the state is AuthValidating and discards it afterwards, and resizeEvent() keeps
 * that layer as large as the screen.
 */
#include "features/auth/presentation/LoginScreen.h"
#include "features/auth/presentation/DiscardView.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/AnimatedWaves.h"
#include "features/auth/presentation/IslandLogin.h"
#include "features/auth/presentation/LoginCard.h"
#include "features/auth/presentation/ValidationStageView.h"
#include "features/session/application/ClientKind.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace kivo {

namespace {

// The phone card's entrance: a fade while it rises 22 logical pixels into place.
class PhoneReveal : public QWidget
{
public:
    // Takes over the child and places it by hand, without a layout, because a layout would fight
    // the animated offset. The size hints and height-for-width are therefore forwarded from the
    // child below.
    PhoneReveal(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child), m_in(this)
    {
        m_child->setParent(this);
        m_fade = new QGraphicsOpacityEffect(m_child);
        m_child->setGraphicsEffect(m_fade);
        m_in.setDuration(AppMotion::of(520ms));
        connect(&m_in, &TimedAnimation::valueChanged, this, [this] { place(); });
        connect(&m_in, &TimedAnimation::finished, this, [this] {
            // setGraphicsEffect(nullptr) deletes the effect, so m_fade must be cleared before
            // place() runs, or place() would set the opacity of a deleted object.
            m_child->setGraphicsEffect(nullptr);
            m_fade = nullptr;
            place();
        });
        // With no layout here, a change inside the card would not reach the column around it. The
        // filter turns the card's layout requests into this widget's own.
        m_child->installEventFilter(this);
        // The column's 16 pixel margins come off first: a window 320 wide leaves 288 for the card,
        // a window 400 wide leaves 368, of which it takes 340.
        setMaximumWidth(340);
        m_in.start();
        place();
    }
    // As wide as the phone card may be (340), narrower only when the window is.
    QSize sizeHint() const override { return { 340, m_child->sizeHint().height() }; }
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_child->heightForWidth(width); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_child && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        const double v = easing::easeOutCubic(m_in.value());
        if (m_fade)
            m_fade->setOpacity(v);
        // With v at 0 the card sits 22 pixels low, at 0.5 it sits 11 low, at 1 it is in place. It
        // keeps its full height on the way, so its lower edge is cut off by the offset until the
        // end.
        m_child->setGeometry(0, int(std::lround(22 * (1 - v))), width(), height());
    }
    QWidget *m_child;
    QGraphicsOpacityEffect *m_fade;
    TimedAnimation m_in;
};

// The layer that covers the phone card while a sign-in is checked.
class ValidatingLayer : public QWidget
{
public:
    explicit ValidatingLayer(ProviderContainer &container, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("validatingLayer"));
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto *holder = new QWidget(scroll);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 24, 24, 24);
        // The stretches above and below centre the stage while there is room and shrink to nothing
        // in a low window, where the scroll area takes over.
        column->addStretch();
        column->addWidget(
            new ValidationStageView(container, ValidationStage::verifying, std::nullopt, holder), 0,
            Qt::AlignHCenter);
        column->addStretch();
        scroll->setWidget(holder);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppPalette::of(this).background);
    }
};

} // namespace

LoginScreen::LoginScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // This branch leaves before the state is watched, so m_validating stays null on the desktop
    // and resizeEvent() has nothing to do.
    if (container.read(clientKindProvider) == QLatin1String("desktop")) {
        setAttribute(Qt::WA_TranslucentBackground);
        layout->addWidget(new IslandLogin(container, this));
        return;
    }

    auto *waves = new AnimatedWaves(this);
    layout->addWidget(waves);
    auto *scroll = new QScrollArea(waves);
    scroll->setObjectName(QStringLiteral("phoneScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->addStretch();
    column->addWidget(new PhoneReveal(new LoginCard(container, false), holder), 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setWidget(holder);
    auto *wavesLayout = new QVBoxLayout(waves);
    wavesLayout->setContentsMargins(0, 0, 0, 0);
    wavesLayout->addWidget(scroll);

    m_link.watch(authControllerProvider, [this](const AuthState &state) { follow(state); });
    // Applies the state that already holds, so that a screen built in the middle of a check starts
    // out covered.
    follow(container.read(authControllerProvider));
}

void LoginScreen::follow(const AuthState &state)
{
    const bool validating = std::holds_alternative<AuthValidating>(state);
    // m_validating doubles as the mark that a layer is up: a second validating state in a row adds
    // no second layer.
    if (validating && !m_validating) {
        m_validating = new ValidatingLayer(m_link.container(), this);
        // The layer is in no layout, so it gets its size here and in resizeEvent(). It needs
        // show() because a child added to a visible parent starts hidden.
        m_validating->setGeometry(rect());
        m_validating->show();
        m_validating->raise();
    } else if (!validating && m_validating) {
        discard(m_validating);
    }
}

void LoginScreen::resizeEvent(QResizeEvent *)
{
    if (m_validating)
        m_validating->setGeometry(rect());
}

} // namespace kivo
