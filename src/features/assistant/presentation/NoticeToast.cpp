/*
 * Shows one notice in a MascotEventToast and turns what the user does with it into calls on the
 * assistant controller. The constructor does all the work: it fills in the toast's options, binds
 * the notice into the callbacks that need it, and lays the toast out. The callbacks hold the
 * controller weakly, so a toast never keeps it alive. Afterwards notice() tells the owner which
 * notice this toast stands for.
 */
#include "features/assistant/presentation/NoticeToast.h"

#include "features/assistant/application/AssistantController.h"
#include "features/companion/presentation/MascotEventToast.h"

#include <QVBoxLayout>

namespace kivo {

namespace {

using namespace std::chrono_literals;

constexpr auto stay = 8000ms;

} // namespace

struct NoticeToast::Private
{
    NoticePtr notice;
};

NoticeToast::NoticeToast(ProviderContainer &container, NoticePtr notice, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->notice = std::move(notice);
    setObjectName(QStringLiteral("noticeToast"));
    setAttribute(Qt::WA_TranslucentBackground);

    // Read once: the toast follows no state of its own, its owner replaces it.
    std::weak_ptr<AssistantController> controller = container.notifier(assistantControllerProvider);
    const NoticePtr shown = d->notice;
    // Locks the controller only when the callback runs; if it is gone by then, the callback does
    // nothing.
    auto withController = [controller](auto fn) {
        return [controller, fn] {
            if (auto c = controller.lock())
                fn(*c);
        };
    };

    MascotEventToast::Options options;
    options.event = shown->event;
    options.title = shown->shownTitle();
    options.message = shown->message;
    options.duration = stay;
    options.onTimeout = withController([](AssistantController &c) { c.noticeFinished(); });
    options.onClose = withController([shown](AssistantController &c) { c.closeNotice(shown); });
    if (onOpen) {
        // Closing needs the controller, opening does not: onOpen runs even when the controller is
        // gone.
        options.onView = [controller, shown, onOpen = std::move(onOpen)] {
            if (auto c = controller.lock())
                c->closeNotice(shown);
            onOpen();
        };
    }
    if (shown->serverId)
        options.onSnooze = withController([shown](AssistantController &c) { c.snoozeNotice(shown); });

    auto *toast = new MascotEventToast(std::move(options), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The card is as high as its width needs, at the bottom of whatever it is given; its narrowest
    // height must not become the toast's least height.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(toast, 0, Qt::AlignBottom);
    setMaximumWidth(toast->maximumWidth());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With this flag the layout around the toast asks for its height at the width it gets, so a
    // wrapped message gets its lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

NoticeToast::~NoticeToast() = default;

const NoticePtr &NoticeToast::notice() const
{
    return d->notice;
}

} // namespace kivo
