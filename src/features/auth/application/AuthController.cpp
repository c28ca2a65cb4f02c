#include "features/auth/application/AuthController.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "features/auth/application/FreshSignIn.h"
#include "features/auth/data/AuthApi.h"
#include "features/session/application/ClientKind.h"
#include "features/session/data/TokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QCoreApplication>

#include <coroutine>

namespace kivo {

const QString AuthController::unexpectedFailureText
    = QStringLiteral("Revisa los datos e inténtalo de nuevo.");
const QString AuthController::secureStoreFailureCode = QStringLiteral("secure_store_unavailable");
const QString AuthController::secureStoreFailureText
    = QStringLiteral("No se pudo guardar la sesión en el llavero del sistema.");

AuthController::AuthController(Ref ref)
    : Notifier<AuthState>(std::move(ref), AuthChecking {}), m_sessionEnd(this->ref().read(sessionEndProvider))
{
    m_sessionEnd->install(this);
}

AuthController::~AuthController()
{
    m_sessionEnd->uninstall(this);
}

namespace {
// Resumes the awaiting coroutine on the next turn of the event loop.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

// The stored token when it can be sent; one that cannot counts as no session and is removed.
QCoro::Task<std::optional<QString>> usableStoredToken(std::shared_ptr<TokenStore> store)
{
    std::optional<QString> token = co_await store->read();
    if (token && !isUsableToken(*token)) {
        token.reset();
        co_await store->clear();
    }
    co_return token;
}
} // namespace

void AuthController::startRestore()
{
    auto self = keepAlive(this);
    launch([self] { return self->restore(); });
}

bool AuthController::desktop() const
{
    return ref().read(clientKindProvider) == QLatin1String("desktop");
}

void AuthController::move(AuthState next)
{
    newRun();
    setState(std::move(next));
}

QCoro::Task<> AuthController::restore()
{
    auto self = keepAlive(this);
    const quint64 run = newRun();
    // The read starts at once, so the secure store works while the window is being built; a state
    // cannot be published while the provider is still being built, so the result waits a turn.
    const auto store = ref().read(tokenStoreProvider);
    QCoro::Task<std::optional<QString>> reading = store->read();
    co_await NextTurn {};
    std::optional<QString> token;
    try {
        token = co_await std::move(reading);
    } catch (...) {
        // A secure store that cannot be read holds no session we could use.
        token.reset();
    }
    if (!isCurrent(run))
        co_return;
    if (token && !isUsableToken(*token)) {
        token.reset();
        try {
            co_await store->clear();
        } catch (...) {
            // Signed out all the same; the next start refuses the token again.
        }
        if (!isCurrent(run))
            co_return;
    }
    if (!token) {
        move(SignedOut {});
        co_return;
    }
    co_await validate(*token);
}

QCoro::Task<> AuthController::validate(QString token)
{
    auto self = keepAlive(this);
    const quint64 run = newRun();
    ValidationStage reached = ValidationStage::identifying;
    std::optional<Account> known;
    const auto publish = [&](AuthState next) {
        if (isCurrent(run))
            setState(std::move(next));
    };
    try {
        publish(AuthValidating { reached });
        const auto api = ref().read(authApiProvider);
        Account account = co_await api->me(token);
        if (!isCurrent(run))
            co_return;
        known = account;
        reached = ValidationStage::permissions;
        publish(AuthValidating { reached, account });
        reached = ValidationStage::preparing;
        publish(AuthValidating { reached, account });
        co_await api->prepare(token, account);
        if (!isCurrent(run))
            co_return;
        if (!account.firstRelease)
            ref().read(freshSignInProvider)->set(false);
        if (desktop())
            publish(SignedIn { account });
        else
            publish(AuthValidating { ValidationStage::ready, account });
        co_return;
    } catch (const ApiFailure &failure) {
        if (!isCurrent(run))
            co_return;
        if (failure.code() == ApiFailure::serverUnavailableCode) {
            publish(AuthValidating { reached, known, failure.message() });
            co_return;
        }
    } catch (...) {
        // Not a failure of the service (a malformed answer): stop with the fixed text rather than
        // leave the validation screen waiting; the token stays for another try.
        publish(AuthValidating { reached, known, unexpectedFailureText });
        co_return;
    }
    // Refused: delete the token this run validated, unless another one has replaced it meanwhile.
    const auto store = ref().read(tokenStoreProvider);
    std::exception_ptr clearFailure;
    try {
        const std::optional<QString> stored = co_await store->read();
        if (stored == token && isCurrent(run))
            co_await store->clear();
    } catch (...) {
        clearFailure = std::current_exception();
    }
    publish(SignedOut {});
    if (clearFailure)
        std::rethrow_exception(clearFailure);
}

QCoro::Task<> AuthController::signIn(QString identifier, QString password)
{
    auto self = keepAlive(this);
    const quint64 run = newRun();
    setState(AuthValidating { ValidationStage::verifying });
    std::optional<QString> token;
    bool stored = false;
    try {
        const auto api = ref().read(authApiProvider);
        const QString kind = ref().read(clientKindProvider);
        const QString device = deviceName();
        const LoginResult result = co_await api->login(kind, device, identifier, password);
        if (!isCurrent(run))
            co_return;
        token = result.token;
        const auto store = ref().read(tokenStoreProvider);
        co_await store->write(result.token);
        stored = true;
    } catch (...) {
        // Every failure, also one that is not the service's, returns the form to its idle state.
        if (!token) {
            if (isCurrent(run))
                move(SignedOut {});
            throw;
        }
    }
    if (!stored) {
        // The secure store refused the new token (no keyring, one the user would not unlock): the
        // session the service opened for it is ended, so none stays open that nobody holds.
        const auto api = ref().read(authApiProvider);
        try {
            if (isUsableToken(*token)) {
                QCoro::Task<> ending = api->logout(*token);
                co_await std::move(ending);
            }
        } catch (...) {
        }
        if (isCurrent(run))
            move(SignedOut {});
        throw ApiFailure(secureStoreFailureCode, secureStoreFailureText);
    }
    if (!isCurrent(run))
        co_return;
    ref().read(freshSignInProvider)->set(desktop());
    co_await validate(*token);
}

void AuthController::finishValidation()
{
    const auto *v = std::get_if<AuthValidating>(&state());
    if (v && v->stage == ValidationStage::ready && v->account)
        move(SignedIn { *v->account });
}

void AuthController::abandonValidation()
{
    move(SignedOut {});
}

QCoro::Task<> AuthController::retryValidation()
{
    auto self = keepAlive(this);
    const quint64 run = newRun();
    const auto store = ref().read(tokenStoreProvider);
    const std::optional<QString> token = co_await usableStoredToken(store);
    if (!isCurrent(run))
        co_return;
    if (!token) {
        move(SignedOut {});
        co_return;
    }
    co_await validate(*token);
}

QCoro::Task<> AuthController::expireSession()
{
    auto self = keepAlive(this);
    newRun();
    co_await endLocalSession();
}

QCoro::Task<> AuthController::endLocalSession()
{
    std::exception_ptr clearFailure;
    try {
        const auto store = ref().read(tokenStoreProvider);
        co_await store->clear();
    } catch (...) {
        clearFailure = std::current_exception();
    }
    move(SignedOut {});
    if (clearFailure)
        std::rethrow_exception(clearFailure);
}

QCoro::Task<> AuthController::signOut()
{
    auto self = keepAlive(this);
    newRun();
    const auto store = ref().read(tokenStoreProvider);
    const auto api = ref().read(authApiProvider);
    std::optional<QString> token;
    try {
        token = co_await store->read();
        // A token that is not a header value is never sent.
        if (token && isUsableToken(*token))
            co_await api->logout(*token);
    } catch (...) {
        // The local session ends whatever the service or the store answered.
    }
    co_await endLocalSession();
}

QCoro::Task<> AuthController::switchSpace()
{
    auto self = keepAlive(this);
    // Every later step checks that nothing (a sign-out, an expiry, another operation) moved the
    // session on while this one waited.
    const quint64 run = m_run;
    const auto store = ref().read(tokenStoreProvider);
    const auto api = ref().read(authApiProvider);
    const std::optional<QString> token = co_await usableStoredToken(store);
    if (!isCurrent(run))
        co_return;
    if (!token) {
        move(SignedOut {});
        co_return;
    }
    const LoginResult result = co_await api->switchSpace(*token);
    if (isCurrent(run)) {
        co_await store->write(result.token);
        if (isCurrent(run)) {
            co_await validate(result.token);
            co_return;
        }
        // Overtaken while writing: the token written goes again, unless a newer one replaced it.
        if (co_await store->read() == result.token)
            co_await store->clear();
    }
    // The new session is nobody's now; end it on the service too when it can.
    try {
        co_await api->logout(result.token);
    } catch (...) { }
}

QCoro::Task<> AuthController::changePassword(QString currentPassword, QString newPassword)
{
    auto self = keepAlive(this);
    const quint64 run = m_run;
    const AuthState atStart = state();
    const auto store = ref().read(tokenStoreProvider);
    const auto api = ref().read(authApiProvider);
    const std::optional<QString> token = co_await usableStoredToken(store);
    if (!isCurrent(run))
        co_return;
    const Account *account = signedInAccount(atStart);
    if (!account || !token) {
        move(SignedOut {});
        co_return;
    }
    co_await api->changePassword(currentPassword, newPassword, *token);
    if (!isCurrent(run))
        co_return;
    move(SignedIn { account->withPasswordChanged() });
}

QCoro::Task<> AuthController::linkSpace(QString identifier, QString password)
{
    auto self = keepAlive(this);
    const quint64 run = m_run;
    const auto store = ref().read(tokenStoreProvider);
    const auto api = ref().read(authApiProvider);
    const std::optional<QString> token = co_await usableStoredToken(store);
    if (!isCurrent(run))
        co_return;
    if (!token) {
        move(SignedOut {});
        co_return;
    }
    co_await api->linkSpace(identifier, password, *token);
    if (!isCurrent(run))
        co_return;
    Account account = co_await api->me(*token);
    if (!isCurrent(run))
        co_return;
    move(SignedIn { std::move(account) });
}

QCoro::Task<> AuthController::deletePersonalAccount(QString password)
{
    auto self = keepAlive(this);
    const quint64 run = m_run;
    const auto store = ref().read(tokenStoreProvider);
    const auto api = ref().read(authApiProvider);
    const std::optional<QString> token = co_await usableStoredToken(store);
    if (!isCurrent(run))
        co_return;
    if (!token) {
        move(SignedOut {});
        co_return;
    }
    co_await api->deletePersonalAccount(password, *token);
    // A session that ended meanwhile (and perhaps a new one since) is not this operation's to end.
    if (!isCurrent(run))
        co_return;
    co_await store->clear();
    move(SignedOut {});
}

const NotifierProvider<AuthController> authControllerProvider(
    Keep::Kept, "authControllerProvider", [](Ref &ref) {
        auto controller = std::make_shared<AuthController>(ref);
        controller->startRestore();
        return controller;
    });

} // namespace kivo
