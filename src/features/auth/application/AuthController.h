#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/AuthState.h"
#include "features/session/application/SessionEnd.h"

#include <QCoro/QCoroTask>

namespace kivo {

// The session: restores a stored session at start, signs in, walks a token through the
// validation stages, switches and links spaces, changes the password, deletes a personal account
// and ends the session. Failures of the service reach the caller; the state then stays as it was
// unless the operation says otherwise. An operation that a sign-out, an expiry or a newer operation
// overtook while it waited publishes nothing and stores no token. A stored token that cannot be
// sent as a header value counts as no session: it is removed and the user is signed out.
class AuthController : public Notifier<AuthState>, public SessionEnd::Keeper
{
public:
    explicit AuthController(Ref ref);
    ~AuthController() override;

    // Starts reading the stored token; from the next turn of the event loop on, validates it.
    void startRestore();

    // When the secure store cannot keep the new token, the token is logged out with the service
    // (once, whatever it answers) and the sign-in fails with secureStoreFailureCode.
    QCoro::Task<> signIn(QString identifier, QString password);
    // Off the desktop, after the stage ready: signs the validated account in.
    void finishValidation();
    // Signed out; the stored token stays for the next start.
    void abandonValidation();
    QCoro::Task<> retryValidation();
    // The service no longer accepts the token: clears it and signs out.
    QCoro::Task<> expireSession() override;
    // Ends the session on the service when it can, and always locally: the token is deleted and the
    // state becomes SignedOut whatever the service call does.
    QCoro::Task<> signOut();
    QCoro::Task<> switchSpace();
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<> linkSpace(QString identifier, QString password);
    QCoro::Task<> deletePersonalAccount(QString password);

    // Shown when a validation fails with something other than a failure of the service.
    static const QString unexpectedFailureText; // "Revisa los datos e inténtalo de nuevo."
    static const QString secureStoreFailureCode; // "secure_store_unavailable"
    static const QString secureStoreFailureText; // "No se pudo guardar la sesión en el llavero del sistema."

private:
    QCoro::Task<> restore();
    // Validates token as the current run; stale runs publish nothing and clear nothing.
    QCoro::Task<> validate(QString token);
    // Starts a new run: every run started before it becomes stale.
    quint64 newRun() { return ++m_run; }
    bool isCurrent(quint64 run) const { return run == m_run; }
    void move(AuthState next);
    // Deletes the stored token and signs out; when the store fails, the session still ends and
    // then the store's failure passes on.
    QCoro::Task<> endLocalSession();
    bool desktop() const;

    quint64 m_run = 0;
    std::shared_ptr<SessionEnd> m_sessionEnd;
};

// The session controller and its state, kept for the whole run.
extern const NotifierProvider<AuthController> authControllerProvider;

} // namespace kivo
