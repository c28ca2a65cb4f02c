/*
 * Turns account operations into HTTP requests: small helpers build the JSON bodies, the methods
 * pair them with a path and, where needed, a token, and the shared client sends them. Answers that
 * carry a session pass through one check before their token is handed back, and an answer
 * describing the account is parsed into an Account. The other answers are dropped, so for them
 * success simply means that the request did not throw. Nothing is stored here; keeping or deleting
 * a token is the caller's job.
 */
#include "features/auth/data/AuthApi.h"

#include "core/async/Scheduler.h"
#include "core/json/JsonReader.h"
#include "core/json/ReadError.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "features/session/data/TokenStore.h"

namespace kivo {

namespace {
// Bodies are built outside the coroutines: GCC mishandles braced lists of string literals in a
// coroutine body.
Json object(std::initializer_list<std::pair<const char *, Json>> members)
{
    // Starting from an explicit object makes an empty member list give {} rather than null. A key
    // listed twice keeps its last value.
    Json body = Json::object();
    for (const auto &[key, value] : members)
        body[key] = value;
    return body;
}

Json loginBody(
    const QString &identifier, const QString &password, const QString &device, const QString &client)
{
    return object({ { "identifier", toJson(identifier) }, { "password", toJson(password) },
        { "device_name", toJson(device) }, { "client", toJson(client) } });
}

Json passwordChangeBody(const QString &current, const QString &next)
{
    return object({ { "current_password", toJson(current) }, { "new_password", toJson(next) } });
}

Json one(const char *key, const QString &value)
{
    return object({ { key, toJson(value) } });
}

Json resetBody(const QString &email, const QString &code, const QString &next)
{
    return object({ { "email", toJson(email) }, { "code", toJson(code) }, { "new_password", toJson(next) } });
}

Json registerBody(const QString &email, const QString &name, const QString &password)
{
    // The last two members are constants, so every registration sent from here states the adult
    // confirmation and asks for a personal account.
    return object(
        { { "email", toJson(email) }, { "display_name", toJson(name) }, { "password", toJson(password) },
            { "adult_confirmed", Json(true) }, { "account_type", Json("personal") } });
}

Json verifyBody(const QString &email, const QString &code)
{
    return object({ { "email", toJson(email) }, { "code", toJson(code) } });
}

Json linkBody(const QString &identifier, const QString &password)
{
    return object({ { "identifier", toJson(identifier) }, { "password", toJson(password) } });
}

QString briefingPath()
{
    // Whole minutes east of UTC; integer division truncates toward zero.
    const int offset = Scheduler::current().now().offsetFromUtc() / 60;
    // At UTC+5:30 the offset is 19800 seconds, which gives 330; at UTC-3 it is -10800, which gives
    // -180. The sign is kept in the query.
    return QStringLiteral("/briefing?tz_offset_minutes=%1").arg(offset);
}
} // namespace

AuthApi::AuthApi(std::shared_ptr<const ApiClient> client) : m_client(std::move(client)) { }

// Shared by login and switchSpace, whose answers have the same shape. The account is parsed only
// as a check and then discarded: if it cannot be read, the exception leaves before the token is
// returned, so the caller never stores a token from a half-readable answer. The controller fetches
// the account again through me().
LoginResult AuthApi::readLogin(const ApiClient::Result &answer)
{
    const JsonReader r(answerOrNull(answer));
    LoginResult result { r.string("token") };
    // The token goes into a header of every later request: one that is not a header value is an
    // unreadable answer, never stored.
    if (!isUsableToken(result.token))
        throw ReadError(QStringLiteral("$.token"), QStringLiteral("not a header value"));
    (void)Account::fromJson(r.at("account").json());
    return result;
}

QCoro::Task<LoginResult> AuthApi::login(
    QString clientKind, QString deviceName, QString identifier, QString password) const
{
    // The local copy keeps the client alive in the coroutine frame while the request is pending,
    // even if this AuthApi is destroyed meanwhile. The other requests do the same, and none of
    // them touches a member after its co_await.
    auto client = m_client;
    QString path = QStringLiteral("/auth/login");
    // The body helper takes the device before the client kind, the reverse of this method's
    // parameters. All four are QString, so a swapped pair would still compile. No token is given,
    // since there is no session yet.
    PostOptions options { loginBody(identifier, password, deviceName, clientKind) };
    const auto answer = co_await client->post(std::move(path), std::move(options));
    co_return readLogin(answer);
}

QCoro::Task<Account> AuthApi::me(QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/me");
    const auto answer = co_await client->get(std::move(path), token);
    co_return Account::fromJson(answerOrNull(answer));
}

QCoro::Task<> AuthApi::prepare(QString token, Account account) const
{
    // An account with the "platform" experience has no briefing to prepare, so it finishes without
    // sending a request.
    if (account.experience == QLatin1String("platform"))
        co_return;
    auto client = m_client;
    try {
        QString path = briefingPath();
        // The answer is discarded; the request is made for its effect on the service and to learn
        // whether the token is still accepted.
        co_await client->get(std::move(path), token);
    } catch (const ApiFailure &f) {
        // These two codes steer the controller's validation: an unavailable service keeps the
        // token and shows the message, while a refused token leads to its deletion and a sign-out.
        // Any other ApiFailure is swallowed, so a failed briefing does not block entry. Exceptions
        // of other types are not caught here and reach the caller.
        if (f.code() == ApiFailure::serverUnavailableCode || f.code() == ApiFailure::notAuthenticatedCode)
            throw;
    }
}

QCoro::Task<LoginResult> AuthApi::switchSpace(QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/switch-space");
    // The request has no parameters, so its body is an empty object; the token alone tells the
    // service whose session to switch.
    PostOptions options { Json::object(), token };
    const auto answer = co_await client->post(std::move(path), std::move(options));
    // The result carries a new token, which the caller must store in place of the one it sent.
    co_return readLogin(answer);
}

QCoro::Task<> AuthApi::logout(QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/logout");
    PostOptions options { Json::object(), token };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::changePassword(QString currentPassword, QString newPassword, QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/change-password");
    PostOptions options { passwordChangeBody(currentPassword, newPassword), token };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::deletePersonalAccount(QString password, QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/personal-account");
    // The password travels in the body of the DELETE request, not in its path.
    auto body = one("password", password);
    co_await client->del(std::move(path), token, std::move(body));
}

QCoro::Task<> AuthApi::forgotPassword(QString email) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/forgot-password");
    PostOptions options { one("email", email) };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::resetPassword(QString code, QString email, QString newPassword) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/reset-password");
    // The helper expects the email before the code, the reverse of this method's parameters;
    // verifyEmail crosses them in the same way.
    PostOptions options { resetBody(email, code, newPassword) };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::registerAccount(QString displayName, QString email, QString password) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/register");
    PostOptions options { registerBody(email, displayName, password) };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::verifyEmail(QString code, QString email) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/verify-email");
    PostOptions options { verifyBody(email, code) };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::resendCode(QString email) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/resend-code");
    PostOptions options { one("email", email) };
    co_await client->post(std::move(path), std::move(options));
}

QCoro::Task<> AuthApi::linkSpace(QString identifier, QString password, QString token) const
{
    auto client = m_client;
    QString path = QStringLiteral("/auth/link");
    PostOptions options { linkBody(identifier, password), token };
    co_await client->post(std::move(path), std::move(options));
}

// Callers hold the AuthApi through a shared_ptr, so an operation that waits between two requests
// keeps using the same instance.
const Provider<std::shared_ptr<AuthApi>> authApiProvider(Keep::Kept, "authApiProvider",
    [](Ref &ref) { return std::make_shared<AuthApi>(ref.watch(apiClientProvider)); });

} // namespace kivo
