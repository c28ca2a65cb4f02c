/*
 * Builds a menu entry whose label and action both depend on whether the account is linked. A
 * linked account switches space through the auth controller; an unlinked one opens the linking
 * dialog. The click is queued first and then launched as a coroutine, so the later steps check
 * through a guarded pointer that the calling view still exists.
 */
#include "features/auth/presentation/SpaceMenu.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/SnackBarHost.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/LinkSpaceDialog.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace kivo {

namespace {

// Switches to the linked space; a refusal shows in a snack bar and the session stays as it was.
void switchSpace(QPointer<QWidget> context, ProviderContainer &container)
{
    auto controller = container.notifier(authControllerProvider);
    launch(
        [context, controller]() -> QCoro::Task<> {
            // Service refusals are caught here to show their own text; other exceptions reach the
            // second handler, which shows a general one. The view may be destroyed during the
            // wait, hence the test before each snack bar.
            try {
                co_await controller->switchSpace();
            } catch (const ApiFailure &failure) {
                if (context)
                    SnackBarHost::of(context)->show(failure.message());
            }
        },
        [context](std::exception_ptr) {
            if (context)
                SnackBarHost::of(context)->show(AuthController::unexpectedFailureText);
        });
}

void link(QPointer<QWidget> context, ProviderContainer &container, Account account)
{
    // Tested before the dialog is created, because the dialog gets no parent here and would have
    // no host to show it.
    if (!context)
        return;
    auto *dialog = new LinkSpaceDialog(container, account);
    launch([context, dialog]() -> QCoro::Task<> {
        if (context)
            (void)co_await DialogHost::of(context)->show(dialog);
    });
}

} // namespace

QString spaceMenuLabel(const Account &account)
{
    if (account.linked)
        return account.isPersonal() ? QStringLiteral("Ir a mi empresa")
                                    : QStringLiteral("Ir a mi espacio personal");
    return account.isPersonal() ? QStringLiteral("Enlazar mi empresa")
                                : QStringLiteral("Enlazar mi cuenta personal");
}

QAction *spaceMenuItem(QWidget *context, ProviderContainer &container, const Account &account, QMenu *menu)
{
    QAction *action = menu->addAction(spaceMenuLabel(account));
    action->setObjectName(QStringLiteral("spaceEntry"));
    QPointer<QWidget> target(context);
    ProviderContainer *containerPtr = &container;
    // The account is captured by value, so the entry acts on the same state its label was built
    // from. The container is held by bare pointer and must outlive the entry.
    QObject::connect(action, &QAction::triggered, context, [target, containerPtr, account] {
        // Runs once the menu has closed.
        QMetaObject::invokeMethod(
            target.data(),
            [target, containerPtr, account] {
                if (account.linked)
                    switchSpace(target, *containerPtr);
                else
                    link(target, *containerPtr, account);
            },
            Qt::QueuedConnection);
    });
    return action;
}

} // namespace kivo
