/*
 * Turns the validation part of the auth state into one of two views, a progress stage or a failure
 * with two buttons, and discards the one that no longer applies. State changes arrive through the
 * watch; the buttons and the finish timer call the auth controller, which owns the state. The body
 * and its column must exist before the first state is applied, since the views are inserted there.
 */
#include "features/auth/presentation/ValidationScreen.h"
#include "features/auth/presentation/DiscardView.h"

#include "core/theme/AppPalette.h"

#include "core/async/Launch.h"
#include "core/motion/AppMotion.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/PrimaryButton.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/ValidationStageView.h"
#include "features/companion/presentation/MascotActor.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace kivo {

namespace {

// The service could not be reached: the message, "Reintentar" and the way back to the sign-in.
class FailureView : public QWidget
{
public:
    FailureView(
        const QString &message, std::function<void()> retry, std::function<void()> back, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("validationFailure"));
        // At most 360 for its parts, with room at the sides for the button's lift and focus ring.
        constexpr int side = 8;
        // 376 in all: the margins of 8 on each side come off again inside, leaving 360 for the
        // column.
        setMaximumWidth(360 + 2 * side);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(side, 0, side, 0);
        column->setSpacing(14);
        column->addWidget(new MascotActor(MascotExpression::offline, 160, this), 0, Qt::AlignHCenter);
        auto *text = new PlainLabel(message, PlainLabel::Lines::wrap, this);
        text->setObjectName(QStringLiteral("failureMessage"));
        text->setAlignment(Qt::AlignHCenter);
        text->setFont(textStyle(TextStyle::titleMedium));
        text->setAccessibleName(PlainLabel::capped(message));
        column->addWidget(text);
        auto *retryButton = new PrimaryButton(QStringLiteral("Reintentar"), this);
        retryButton->setObjectName(QStringLiteral("retryButton"));
        QObject::connect(retryButton, &QAbstractButton::clicked, this, std::move(retry));
        column->addWidget(retryButton);
        auto *backButton = new QPushButton(QStringLiteral("Volver al inicio de sesión"), this);
        backButton->setObjectName(QStringLiteral("backButton"));
        backButton->setProperty("kivoButton", QStringLiteral("text"));
        backButton->setCursor(Qt::PointingHandCursor);
        backButton->setFocusPolicy(Qt::TabFocus);
        QObject::connect(backButton, &QPushButton::clicked, this, std::move(back));
        column->addWidget(backButton, 0, Qt::AlignHCenter);
    }
};

} // namespace

ValidationScreen::ValidationScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("validationScreen"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(scroll);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(24, 24, 24, 24);
    // Two stretches with nothing between them yet: the views go in at index 1, which centres them
    // vertically while the page is taller than they are.
    column->addStretch();
    column->addStretch();
    scroll->setWidget(m_body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_link.watch(authControllerProvider, [this](const AuthState &state) { follow(state); });
    follow(container.read(authControllerProvider));
}

void ValidationScreen::follow(const AuthState &state)
{
    // May run many times for one validation, so it updates the view on screen where it can and
    // builds a new one only when there is none. A message wins over the stage: with both set, the
    // failure view shows.
    auto *column = static_cast<QVBoxLayout *>(m_body->layout());
    const auto *validating = std::get_if<AuthValidating>(&state);
    if (validating && validating->message) {
        discard(m_stageView);
        if (!m_failure) {
            showFailure(*validating->message);
        } else if (auto *label = m_failure->findChild<QLabel *>(QStringLiteral("failureMessage"))) {
            // Only the text changes, so the buttons stay the same widgets.
            label->setText(*validating->message);
        }
    } else if (validating) {
        discard(m_failure);
        // Stays without a value until the state carries an account.
        std::optional<QString> name;
        if (validating->account)
            name = validating->account->displayName;
        if (!m_stageView) {
            m_stageView = new ValidationStageView(m_link.container(), validating->stage, name, m_body);
            column->insertWidget(1, m_stageView, 0, Qt::AlignHCenter);
        } else {
            m_stageView->setStage(validating->stage, name);
        }
    } else {
        discard(m_stageView);
        discard(m_failure);
    }

    // Outside the desktop the session stops at ready and this screen ends it, once.
    if (validating && validating->stage == ValidationStage::ready && !validating->message
        && !m_finishStarted) {
        // Set before the timer starts and not cleared here, so another state with stage ready
        // starts no second timer. A state that carries a failure message does not start it either.
        m_finishStarted = true;
        auto controller = m_link.notifier(authControllerProvider);
        m_finish = Scheduler::current().after(
            AppMotion::of(900ms), this, [controller] { controller->finishValidation(); });
    }
}

// Called only by follow, once it has discarded the stage view and found no failure view, so
// m_failure replaces no live one.
void ValidationScreen::showFailure(const QString &message)
{
    auto controller = m_link.notifier(authControllerProvider);
    // The retry is a coroutine, so the click handler launches it and returns without waiting; the
    // way back is a plain call. Both capture the controller and not the screen.
    auto retry = [controller] {
        launch([controller]() -> QCoro::Task<> { co_await controller->retryValidation(); });
    };
    auto back = [controller] { controller->abandonValidation(); };
    m_failure = new FailureView(message, retry, back, m_body);
    static_cast<QVBoxLayout *>(m_body->layout())->insertWidget(1, m_failure, 0, Qt::AlignHCenter);
}

void ValidationScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppPalette::of(this).background);
}

} // namespace kivo
