/*
 * Carries the personal calendar, notes, habits, goals and routines to and from the service. Each
 * method waits for authorize() and then sends one request under the common base path with the
 * resulting token. List methods pass the answer through answerOrNull() to the domain type's
 * listFromJson(), while changes return nothing, so a caller that wants the new state has to load
 * the list again. The query providers at the end wrap the list methods, all sharing the API object
 * of personalApiProvider.
 */
#include "features/personal/data/PersonalApi.h"

#include "core/async/Scheduler.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/PathSegment.h"
#include "features/session/data/TokenStoreProvider.h"

namespace kivo {

namespace {

// Ends in a slash, so resource names are appended without one.
const QString base = QStringLiteral("/personal/");

// Reads the clock on every call, so callers must build it after authorize() has finished, not
// before. At UTC+05:30 it gives "?tz_offset_minutes=330".
QString offsetQuery()
{
    return QStringLiteral("?tz_offset_minutes=") + QString::number(localOffsetMinutes());
}

// Builds a JSON object from key and value pairs. Starting from Json::object() keeps an empty list
// an object rather than null, and a repeated key keeps its last value. Entries of an
// initializer_list are const, so each value is copied.
Json object(std::initializer_list<std::pair<const char *, Json>> entries)
{
    Json j = Json::object();
    for (const auto &[key, value] : entries)
        j[key] = value;
    return j;
}

// Bundles body and token for post(); patch() takes the two as separate arguments and does not need
// it.
PostOptions postWith(Json body, QString token)
{
    PostOptions options;
    options.body = std::move(body);
    options.token = std::move(token);
    return options;
}

} // namespace

// offsetFromUtc() is in seconds, so 19800 becomes 330 and -17776 becomes -296, not -297. The time
// comes from the scheduler, so an offset that changes with daylight saving follows the scheduler's
// date.
int localOffsetMinutes()
{
    // Integer division truncates toward zero, as the service expects.
    return Scheduler::current().now().offsetFromUtc() / 60;
}

QCoro::Task<std::vector<CalendarEvent>> PersonalApi::events() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base + QStringLiteral("events"), a.token);
    co_return CalendarEvent::listFromJson(answerOrNull(answer));
}

// The arguments are taken by value because the coroutine may outlive the caller's temporaries; the
// same holds for the other changes here. The body is complete before the token is awaited, so
// nothing but the token is still open at that point.
QCoro::Task<> PersonalApi::createEvent(QString title, QDateTime startsAt, bool study) const
{
    Json body = object({ { "title", toJson(title) }, { "starts_at", toJson(momentToWire(startsAt)) },
        { "kind", study ? "study" : "event" } });
    const Authorized a = co_await authorize();
    co_await a.client->post(base + QStringLiteral("events"), postWith(std::move(body), a.token));
}

// The id goes through pathSegment() before joining the path, as in every method here that
// addresses a single item.
QCoro::Task<> PersonalApi::deleteEvent(QString id) const
{
    const QString path = base + QStringLiteral("events/") + pathSegment(id);
    const Authorized a = co_await authorize();
    co_await a.client->del(path, a.token);
}

QCoro::Task<std::vector<Note>> PersonalApi::notes() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base + QStringLiteral("notes"), a.token);
    co_return Note::listFromJson(answerOrNull(answer));
}

QCoro::Task<> PersonalApi::createNote(QString title, QString body) const
{
    Json json = object({ { "title", toJson(title) }, { "body", toJson(body) } });
    const Authorized a = co_await authorize();
    co_await a.client->post(base + QStringLiteral("notes"), postWith(std::move(json), a.token));
}

// Both fields are sent on every update, so a caller changing only the title must pass the current
// body as well, or it is overwritten with whatever was given.
QCoro::Task<> PersonalApi::updateNote(QString id, QString title, QString body) const
{
    const QString path = base + QStringLiteral("notes/") + pathSegment(id);
    Json json = object({ { "title", toJson(title) }, { "body", toJson(body) } });
    const Authorized a = co_await authorize();
    co_await a.client->patch(path, std::move(json), a.token);
}

QCoro::Task<> PersonalApi::deleteNote(QString id) const
{
    const QString path = base + QStringLiteral("notes/") + pathSegment(id);
    const Authorized a = co_await authorize();
    co_await a.client->del(path, a.token);
}

QCoro::Task<std::vector<Habit>> PersonalApi::habits() const
{
    const Authorized a = co_await authorize();
    // The offset of the moment of sending: the token read may have taken a while.
    const auto answer = co_await a.client->get(base + QStringLiteral("habits") + offsetQuery(), a.token);
    co_return Habit::listFromJson(answerOrNull(answer));
}

QCoro::Task<> PersonalApi::createHabit(QString name, QString frequency) const
{
    Json body = object({ { "name", toJson(name) }, { "frequency", toJson(frequency) } });
    const Authorized a = co_await authorize();
    co_await a.client->post(base + QStringLiteral("habits"), postWith(std::move(body), a.token));
}

// Sends only the "active" key, false to pause and true to resume; name and frequency stay out of
// the request.
QCoro::Task<> PersonalApi::setHabitActive(QString id, bool active) const
{
    const QString path = base + QStringLiteral("habits/") + pathSegment(id);
    // Built before the first wait: GCC 12 mishandles a braced list inside a co_await expression.
    Json body = object({ { "active", active } });
    const Authorized a = co_await authorize();
    co_await a.client->patch(path, std::move(body), a.token);
}

// The fixed part of the path is built early, but the offset is added only after the token has
// arrived, so a wait across a clock change still sends the current one. The body is an empty
// object, as the offset travels in the query.
QCoro::Task<> PersonalApi::checkHabit(QString id) const
{
    const QString path = base + QStringLiteral("habits/") + pathSegment(id) + QStringLiteral("/check");
    const Authorized a = co_await authorize();
    co_await a.client->post(path + offsetQuery(), postWith(Json::object(), a.token));
}

QCoro::Task<std::vector<Goal>> PersonalApi::goals() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base + QStringLiteral("goals"), a.token);
    co_return Goal::listFromJson(answerOrNull(answer));
}

// The target date is sent as an explicit null, since the method takes no date.
QCoro::Task<> PersonalApi::createGoal(QString title) const
{
    Json body = object({ { "title", toJson(title) }, { "target_date", nullptr } });
    const Authorized a = co_await authorize();
    co_await a.client->post(base + QStringLiteral("goals"), postWith(std::move(body), a.token));
}

QCoro::Task<> PersonalApi::completeGoal(QString id) const
{
    const QString path = base + QStringLiteral("goals/") + pathSegment(id) + QStringLiteral("/complete");
    const Authorized a = co_await authorize();
    co_await a.client->post(path, postWith(Json::object(), a.token));
}

QCoro::Task<> PersonalApi::deleteGoal(QString id) const
{
    const QString path = base + QStringLiteral("goals/") + pathSegment(id);
    const Authorized a = co_await authorize();
    co_await a.client->del(path, a.token);
}

QCoro::Task<std::vector<Routine>> PersonalApi::routines() const
{
    const Authorized a = co_await authorize();
    const auto answer = co_await a.client->get(base + QStringLiteral("routines"), a.token);
    co_return Routine::listFromJson(answerOrNull(answer));
}

QCoro::Task<> PersonalApi::createRoutine(QString name, std::vector<int> days, QString time) const
{
    // Starting from an array makes an empty selection go out as [] rather than null. Days 1 and 3
    // become [1,3]; neither range nor duplicates are checked here.
    Json list = Json::array();
    for (int d : days)
        list.push_back(d);
    Json body = object({ { "name", toJson(name) }, { "days", std::move(list) }, { "at_time", toJson(time) } });
    const Authorized a = co_await authorize();
    co_await a.client->post(base + QStringLiteral("routines"), postWith(std::move(body), a.token));
}

QCoro::Task<> PersonalApi::deleteRoutine(QString id) const
{
    const QString path = base + QStringLiteral("routines/") + pathSegment(id);
    const Authorized a = co_await authorize();
    co_await a.client->del(path, a.token);
}

// Watches the client and the token store, while the list providers below only read the finished
// object.
const Provider<std::shared_ptr<PersonalApi>> personalApiProvider(
    Keep::Kept, "personalApiProvider", [](Ref &ref) {
        return std::make_shared<PersonalApi>(ref.watch(apiClientProvider), ref.watch(tokenStoreProvider));
    });

// Each list provider reads the API object once per load; none watches it.
const QueryProvider<std::vector<CalendarEvent>> eventsProvider(Keep::AutoRelease, "eventsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<CalendarEvent>> {
        // The local shared pointer keeps the API object alive while events() is suspended, since
        // that coroutine uses it through a plain this pointer. The other list providers rely on
        // the same pattern.
        const auto api = ref.read(personalApiProvider);
        co_return co_await api->events();
    });

const QueryProvider<std::vector<Note>> notesProvider(
    Keep::AutoRelease, "notesProvider", [](Ref ref) -> QCoro::Task<std::vector<Note>> {
        const auto api = ref.read(personalApiProvider);
        co_return co_await api->notes();
    });

const QueryProvider<std::vector<Habit>> habitsProvider(
    Keep::AutoRelease, "habitsProvider", [](Ref ref) -> QCoro::Task<std::vector<Habit>> {
        const auto api = ref.read(personalApiProvider);
        co_return co_await api->habits();
    });

const QueryProvider<std::vector<Goal>> goalsProvider(
    Keep::AutoRelease, "goalsProvider", [](Ref ref) -> QCoro::Task<std::vector<Goal>> {
        const auto api = ref.read(personalApiProvider);
        co_return co_await api->goals();
    });

const QueryProvider<std::vector<Routine>> routinesProvider(
    Keep::AutoRelease, "routinesProvider", [](Ref ref) -> QCoro::Task<std::vector<Routine>> {
        const auto api = ref.read(personalApiProvider);
        co_return co_await api->routines();
    });

} // namespace kivo
