// "/assistant/chat", "/assistant/conversations" and "/assistant/actions": the chat turn, answered
// from the caller's own tasks, meetings and reminders; reminder proposals that run only on confirm;
// the stored conversations; and the control route "/_standin/assistant/refusal", which makes the
// caller's next turn fail with one of the seven refusals.
#include "AreaRegistry.h"
#include "AssistantStore.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace chat_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// What a turn needs of the caller's clock: the service knows only the offset the client sent.
struct ClientClock
{
    // Seconds east of UTC. The request carries minutes, so turn() multiplies by 60: an offset of
    // 60 arrives here as 3600, and -300 as -18000.
    int offsetSeconds = 0;
    QDateTime now; // in the client's offset

    QDateTime local(const QDateTime &moment) const { return moment.toOffsetFromUtc(offsetSeconds); }
    QString hhmm(const QDateTime &moment) const { return local(moment).toString(QStringLiteral("HH:mm")); }
    // Words a moment relative to the client's today. The result is only true on the day it was
    // made, because "hoy" and "mañana" are fixed into the text.
    QString dayAndTime(const QDateTime &moment) const
    {
        const QDateTime l = local(moment);
        // Counts calendar days in the client's offset, not spans of 24 hours: at 23:30, a moment
        // at 00:15 is 45 minutes away but gives 1, so it reads "mañana".
        const qint64 days = now.date().daysTo(l.date());
        if (days == 0)
            return QStringLiteral("hoy a las ") + hhmm(moment);
        if (days == 1)
            return QStringLiteral("mañana a las ") + hhmm(moment);
        // Past days land here as well as days after tomorrow, since a negative count matches
        // neither test above.
        return l.toString(QStringLiteral("dd/MM")) + QStringLiteral(" a las ") + hhmm(moment);
    }
};

// Lower case without accents or punctuation, for recognising what was asked.
QString plain(const QString &text)
{
    QString out;
    // Form D splits "é" into "e" plus a combining mark, and the mark is then dropped. The tilde of
    // "ñ" goes the same way, so "mañana" becomes "manana" and anything compared with the result
    // must be written without accents.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    return out;
}

// The organizer is tested apart from the participants, so a meeting counts for its organizer even
// when the participant list leaves them out.
bool takesPart(const Json &meeting, const QString &id)
{
    if (qtext(meeting["organizer"]["id"]) == id)
        return true;
    for (const Json &p : meeting["participants"])
        if (qtext(p["id"]) == id)
            return true;
    return false;
}

QString bullets(const QStringList &lines, const QString &none)
{
    if (lines.isEmpty())
        return none;
    // The separator carries the bullet of every line but the first, which gets its own in front:
    // "a" and "b" become "• a", a line break and "• b".
    return QStringLiteral("• ") + lines.join(QStringLiteral("\n• "));
}

// "¿Qué tengo pendiente hoy?": the caller's open tasks, today's meetings and reminders.
QString agenda(StandinService &svc, const SampleAccount &a, const ClientClock &clock)
{
    TeamworkStore &t = teamwork(svc);
    // Holds pointers into the store's own tasks, so nothing may add or remove tasks while this
    // list is in use.
    std::vector<const Json *> tasks;
    for (const Json &task : t.tasks) {
        if (qtext(task["company"]) != workspaceOf(a) || task["status"] == "completed")
            continue;
        bool mine = false;
        for (const Json &who : task["assignees"])
            mine = mine || qtext(who["id"]) == a.id;
        if (mine)
            tasks.push_back(&task);
    }
    // Earliest due date first, undated tasks last. A task without a date never sorts before
    // another, and the stable sort keeps undated tasks and equal dates in store order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Json *x, const Json *y) {
        const auto dx = fromWire((*x)["due_at"]);
        const auto dy = fromWire((*y)["due_at"]);
        return dx && (!dy || *dx < *dy);
    });
    QStringList taskLines;
    for (const Json *task : tasks) {
        const auto due = fromWire((*task)["due_at"]);
        QString when = QStringLiteral("sin fecha");
        // Compares moments, not days: a task due at 09:00 today is already "vencida" at 10:00,
        // while one due at 18:00 is still "para hoy a las 18:00".
        if (due && *due < clock.now)
            when = QStringLiteral("vencida desde el ") + clock.local(*due).toString(QStringLiteral("dd/MM"));
        else if (due)
            when = QStringLiteral("para ") + clock.dayAndTime(*due);
        taskLines << qtext((*task)["title"]) + QStringLiteral(" (") + when + QLatin1Char(')');
    }

    QStringList meetingLines;
    std::vector<const Json *> meetings;
    for (const Json &m : t.meetings)
        if (qtext(m["company"]) == workspaceOf(a) && takesPart(m, a.id) && m["status"] != "cancelled") {
            // Only meetings with a readable start are kept. The sort and the line building below
            // dereference the parsed start without testing it, so they depend on this check.
            const auto start = fromWire(m["starts_at"]);
            // The day is the client's: a start at 23:30 UTC falls on the next date for a client at
            // +60 minutes.
            if (start && clock.local(*start).date() == clock.now.date())
                meetings.push_back(&m);
        }
    std::sort(meetings.begin(), meetings.end(), [](const Json *x, const Json *y) {
        return *fromWire((*x)["starts_at"]) < *fromWire((*y)["starts_at"]);
    });
    for (const Json *m : meetings)
        meetingLines << clock.hhmm(*fromWire((*m)["starts_at"])) + QLatin1Char(' ') + qtext((*m)["title"])
                + QStringLiteral(" (") + qtext((*m)["location"]) + QLatin1Char(')');

    QStringList reminderLines;
    for (const Json &r : t.reminders[a.id]) {
        const auto at = fromWire(r["remind_at"]);
        // The test is "up to today", so reminders from earlier days are listed too. They show only
        // their time, like today's.
        if (at && clock.local(*at).date() <= clock.now.date())
            reminderLines << clock.hhmm(*at) + QLatin1Char(' ') + qtext(r["text"]);
    }

    // The count is filled into the first literal before the lists are appended, so a "%1" inside a
    // task title is left as it is.
    return QStringLiteral("Esto es lo que tienes pendiente hoy:\n\nTareas (%1):\n").arg(taskLines.size())
        + bullets(taskLines, QStringLiteral("No tienes tareas pendientes."))
        + QStringLiteral("\n\nReuniones de hoy:\n")
        + bullets(meetingLines, QStringLiteral("No tienes reuniones hoy."))
        + QStringLiteral("\n\nRecordatorios de hoy:\n")
        + bullets(reminderLines, QStringLiteral("No tienes recordatorios para hoy."));
}

// What answerFor() gives back to turn(). The text is always filled; the action is set only for a
// reminder proposal, and still lacks its id and conversation, which turn() adds.
struct Answer
{
    QString text;
    std::optional<PendingAction> action;
};

// "Recuérdame entregar el informe mañana a las 11:30.": a reminder proposal.
Answer reminderProposal(
    StandinService &svc, const SampleAccount &a, const QString &message, const ClientClock &clock)
{
    // Uses find() rather than operator[], so asking creates no entry, and a company without stored
    // settings counts as having reminders on.
    const auto settings = assistantStore(svc).settings.find(workspaceOf(a));
    if (settings != assistantStore(svc).settings.end() && !settings->second.remindersEnabled)
        return { QStringLiteral("Tu empresa tiene desactivados los recordatorios del asistente, así que no "
                                "puedo crearlo."),
            std::nullopt };
    // Matched against the message as typed, so the reminder keeps its accents and capitals. The
    // first group is lazy, which leaves the day word to the second: "Recuérdame entregar el
    // informe mañana a las 11:30." gives "entregar el informe", "mañana", "11" and "30".
    static const QRegularExpression shape(
        QStringLiteral("^\\s*recu[eé]rdame\\s+(.+?)\\s+(?:(hoy|pasado mañana|mañana)\\s+)?a\\s+las\\s+"
                       "(\\d{1,2})(?::(\\d{2}))?[\\s.!]*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = shape.match(message);
    // Reading captures before checking the match is harmless: a failed match yields empty strings,
    // which convert to 0, and hasMatch() is tested just below.
    const int hour = match.captured(3).toInt();
    const int minute = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    // The pattern accepts any one or two digits for the hour, so "a las 25" matches and has to be
    // turned down here.
    if (!match.hasMatch() || hour > 23 || minute > 59)
        return { QStringLiteral(
                     "Dime qué y cuándo quieres que te lo recuerde, por ejemplo: «Recuérdame llamar "
                     "al proveedor mañana a las 10:00»."),
            std::nullopt };
    const QString day = match.captured(2).toLower();
    const QTimeZone zone(clock.offsetSeconds);
    // Both "hoy" and no day at all give 0; the two are told apart below.
    const int days = day == QStringLiteral("mañana") ? 1 : day == QStringLiteral("pasado mañana") ? 2 : 0;
    QDateTime at(clock.now.date().addDays(days), QTime(hour, minute), zone);
    // Without a day word, a time already reached means tomorrow: at 15:00, "a las 10" becomes
    // tomorrow at 10:00 and "a las 16" stays today. An explicit "hoy" is not moved.
    if (day.isEmpty() && at <= clock.now)
        at = at.addDays(1);
    PendingAction action;
    action.accountId = a.id;
    action.what = match.captured(1).trimmed();
    action.remindAt = at.toUTC();
    // Worded now because resolve() does not read a clock offset from the confirming request. The
    // moment itself is kept in UTC, and this text is reused in the summary and in the
    // confirmation.
    action.whenText = clock.dayAndTime(action.remindAt);
    return { QStringLiteral("Te preparo este recordatorio. Confírmalo y lo guardo."), action };
}

// Picks the answer by the first rule that matches, so the order of the tests matters. The search
// words are accent-free because they are compared with the output of plain().
Answer answerFor(
    StandinService &svc, const SampleAccount &a, const QString &message, const ClientClock &clock)
{
    const QString asked = plain(message);
    // Tested first, since a reminder can mention the words below: "Recuérdame la reunión mañana a
    // las 9" must become a proposal, not the agenda. The original message is passed on, not the
    // simplified one.
    if (asked.trimmed().startsWith(QLatin1String("recuerdame")))
        return reminderProposal(svc, a, message, clock);
    if (asked.contains(QLatin1String("pendiente")) || asked.contains(QLatin1String("tarea"))
        || asked.contains(QLatin1String("agenda")) || asked.contains(QLatin1String("reunion")))
        return { agenda(svc, a, clock), std::nullopt };
    if (asked.contains(QLatin1String("hola")) || asked.contains(QLatin1String("buenos dias"))
        || asked.contains(QLatin1String("buenas")))
        return { QStringLiteral("¡Hola, %1! ¿En qué te ayudo? Puedo resumirte lo pendiente o crearte "
                                "recordatorios.")
                     .arg(a.displayName.section(QLatin1Char(' '), 0, 0)),
            std::nullopt };
    return { QStringLiteral(
                 "Puedo ayudarte con tus tareas, reuniones y recordatorios. Prueba con «¿Qué tengo "
                 "pendiente hoy?» o «Recuérdame llamar al proveedor mañana a las 10:00»."),
        std::nullopt };
}

QString titleFrom(const QString &message)
{
    const QString t = message.simplified();
    // Titles never exceed 48 characters: a longer text keeps 47 and gets the ellipsis as the last
    // one. Trimming avoids a space before the ellipsis.
    return t.size() <= 48 ? t : t.left(47).trimmed() + QStringLiteral("…");
}

QHttpServerResponse refuse(const QString &code)
{
    // The code must be a key of refusals(). The control route checks this before storing one, and
    // turn() otherwise passes fixed codes.
    const Refusal &r = refusals().at(code);
    return StandinService::error(r.status, code, r.message);
}

// Runs one turn. Every check that can refuse comes before the answer is built and stored, so a
// refused turn leaves no conversation, action, usage or saved reply, and its request_id can be
// sent again.
QHttpServerResponse turn(StandinService &svc, const QHttpServerRequest &req)
{
    const SampleAccount *a = svc.caller(req);
    if (!a)
        return StandinService::notAuthenticated();
    const auto body = objectBody(req);
    // Each field's type is checked before it is read. The conversation_id key must be present but
    // may be null, which starts a new conversation. Offsets up to 14 hours either way pass, so 840
    // is accepted and 841 is not.
    if (!body || !body->value("message", Json()).is_string() || qtext((*body)["message"]).trimmed().isEmpty()
        || !body->contains("conversation_id")
        || !((*body)["conversation_id"].is_null() || (*body)["conversation_id"].is_string())
        || !body->value("request_id", Json()).is_string() || qtext((*body)["request_id"]).isEmpty()
        || !body->value("tz_offset_minutes", Json()).is_number_integer()
        || std::abs((*body)["tz_offset_minutes"].get<qint64>()) > 14 * 60)
        return StandinService::invalid(QStringLiteral("Revisa el mensaje e inténtalo de nuevo."));

    AssistantStore &s = assistantStore(svc);
    AssistantAccountState &state = s.of(*a);
    // Looked up in the caller's own state, so equal ids from two accounts do not meet. The lookup
    // precedes the refusals and the rate limit, so a repeated turn neither uses up a forced
    // refusal nor counts as a new turn.
    const QString requestId = qtext((*body)["request_id"]);
    // The same turn sent again is answered with what it got, never run twice.
    if (const auto done = state.replies.find(requestId); done != state.replies.end())
        return StandinService::json(done->second);

    if (state.nextRefusal) {
        // Clears the stored code while reading it, so exactly one turn fails. The refusal is not
        // saved as a reply, so repeating the request goes through the normal checks.
        const QString code = *std::exchange(state.nextRefusal, std::nullopt);
        return refuse(code);
    }
    if (const auto reason = unavailableReason(svc, *a)) {
        if (*reason == QLatin1String("not_configured"))
            return refuse(QStringLiteral("plan_feature_unavailable"));
        if (*reason == QLatin1String("disabled"))
            return refuse(QStringLiteral("assistant_disabled"));
        return refuse(QStringLiteral("assistant_limit_reached"));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A sliding window of ten seconds. Times are appended in order, so the oldest is at the front
    // and the loop can stop at the first recent one.
    while (!state.turns.empty() && state.turns.front().secsTo(now) >= 10)
        state.turns.pop_front();
    // With turns at seconds 0, 1, 2, 3 and 4, one at second 9 is refused; at second 10 the first
    // has expired and the turn passes. A refused turn is not added to the window.
    if (state.turns.size() >= 5)
        return refuse(QStringLiteral("assistant_rate_limited"));

    // Stays null for a new conversation, which is created only once its answer exists.
    StoredConversation *conversation = nullptr;
    if ((*body)["conversation_id"].is_string()) {
        conversation = s.conversation(*a, qtext((*body)["conversation_id"]));
        if (!conversation)
            return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
                QStringLiteral("Esa conversación ya no existe."));
    }
    // Recorded after the conversation lookup, so a turn naming an unknown conversation does not
    // use up one of the five.
    state.turns.push_back(now);

    const QString message = qtext((*body)["message"]).trimmed();
    const ClientClock clock { int((*body)["tz_offset_minutes"].get<qint64>()) * 60,
        now.toOffsetFromUtc(int((*body)["tz_offset_minutes"].get<qint64>()) * 60) };
    Answer answer = answerFor(svc, *a, message, clock);

    if (!conversation) {
        // New conversations go to the front of the list. The pointer is taken after the insertion,
        // when the new element is in its final place.
        state.conversations.insert(state.conversations.begin(),
            StoredConversation { s.newId("conv-"), titleFrom(message), now, {} });
        conversation = &state.conversations.front();
    }
    // Both messages carry the same time, so their order in the list is what puts the question
    // before the answer.
    conversation->messages.push_back(StoredMessage { true, message, now });
    conversation->messages.push_back(StoredMessage { false, answer.text, now });
    conversation->lastMessageAt = now;

    // Sent as an empty array when there is nothing to propose; a turn adds at most one action.
    Json actions = Json::array();
    if (answer.action) {
        PendingAction action = *answer.action;
        action.id = s.newId("accion-");
        action.conversationId = conversation->id;
        actions.push_back({ { "id", text(action.id) },
            { "summary",
                text(QStringLiteral("Crear el recordatorio «%1» para %2.")
                         .arg(action.what, action.whenText)) } });
        // One map holds the proposals of all accounts, which is why accountId travels with each
        // and actionOf() checks it.
        s.actions[action.id] = action;
    }
    if (AssistantUsageRecord *usage = usageOf(svc, *a)) {
        // A simulated cost, 120 plus two per character of question and answer: 20 and 100
        // characters add 120 + 2 * 120 = 360 tokens. Without a usage record nothing is counted.
        usage->tokensUsed += 120 + 2 * (message.size() + answer.text.size());
        usage->requests += 1;
    }

    Json reply = Json::object();
    reply["conversation_id"] = text(conversation->id);
    reply["text"] = text(answer.text);
    reply["actions"] = actions;
    // A proposal alters no data by itself; resolve() reports true once a confirmed reminder has
    // been stored.
    reply["changed"] = false;
    // Saved last, so only a completed turn can be replayed, with the same conversation and action
    // ids.
    state.replies[requestId] = reply;
    return StandinService::json(reply);
}

// Returns null both for an unknown id and for another account's proposal, so the caller gets the
// same "not_found" in either case. Otherwise the pointer leads into the store, and changes through
// it persist.
PendingAction *actionOf(StandinService &svc, const SampleAccount &a, const QString &id)
{
    auto &actions = assistantStore(svc).actions;
    const auto it = actions.find(id);
    return it == actions.end() || it->second.accountId != a.id ? nullptr : &it->second;
}

// Serves both confirm and cancel. A proposal leaves "pending" once and never returns to it.
QHttpServerResponse resolve(
    StandinService &svc, const QString &id, const QHttpServerRequest &req, bool confirm)
{
    const SampleAccount *a = svc.caller(req);
    if (!a)
        return StandinService::notAuthenticated();
    PendingAction *action = actionOf(svc, *a, id);
    if (!action)
        return StandinService::error(
            Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Esa propuesta ya no existe."));
    // Keeps a second confirmation from creating a second reminder, and a cancelled proposal from
    // being confirmed later.
    if (action->state != QLatin1String("pending"))
        return StandinService::error(Status::Conflict, QStringLiteral("action_already_resolved"),
            action->state == QLatin1String("confirmed") ? QStringLiteral("Esta propuesta ya se confirmó.")
                                                        : QStringLiteral("Esta propuesta ya se canceló."));
    if (!confirm) {
        action->state = QStringLiteral("cancelled");
        return StandinService::json(Json { { "message", "Solicitud cancelada." } });
    }
    TeamworkStore &t = teamwork(svc);
    // Goes into the same per-account list that agenda() reads, with the UTC moment computed when
    // the proposal was made.
    t.reminders[a->id].push_back({ { "id", text(t.newId("r-")) }, { "text", text(action->what) },
        { "remind_at", wire(action->remindAt) }, { "repeat", "none" } });
    action->state = QStringLiteral("confirmed");
    // The two-argument arg() replaces both markers in one pass, so a "%2" typed into the reminder
    // text is not substituted.
    const QString done = QStringLiteral("Listo. Te recordaré «%1» %2.").arg(action->what, action->whenText);
    // The conversation may have been deleted since the proposal. The reminder is still created,
    // and only the note in the history is left out.
    if (StoredConversation *c = assistantStore(svc).conversation(*a, action->conversationId)) {
        c->messages.push_back(StoredMessage { false, done, QDateTime::currentDateTimeUtc() });
        c->lastMessageAt = QDateTime::currentDateTimeUtc();
    }
    return StandinService::json(Json { { "message", text(done) }, { "changed", true } });
}

// The handlers hold the service by reference, so it must outlive the server's routes.
void install(QHttpServer &server, StandinService &svc)
{
    server.route(
        "/assistant/chat", Method::Post, [&svc](const QHttpServerRequest &req) { return turn(svc, req); });

    server.route("/assistant/conversations", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // A copy, so sorting by last message does not reorder the stored list.
        auto list = assistantStore(svc).of(*a).conversations;
        std::stable_sort(
            list.begin(), list.end(), [](const StoredConversation &x, const StoredConversation &y) {
                return x.lastMessageAt > y.lastMessageAt;
            });
        Json out = Json::array();
        for (const StoredConversation &c : list)
            out.push_back({ { "id", text(c.id) }, { "title", text(c.title) },
                { "last_message_at", wire(c.lastMessageAt) } });
        return StandinService::json(out);
    });

    server.route("/assistant/conversations", Method::Delete, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        // Removes only the conversations. Saved replies, rate-limit times and pending proposals
        // stay, so a proposal can still be confirmed afterwards.
        assistantStore(svc).of(*a).conversations.clear();
        return StandinService::noContent();
    });

    server.route("/assistant/conversations/<arg>/messages", Method::Get,
        [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            const StoredConversation *c = assistantStore(svc).conversation(*a, id);
            if (!c)
                return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
                    QStringLiteral("Esa conversación ya no existe."));
            Json out = Json::array();
            for (const StoredMessage &m : c->messages)
                out.push_back({ { "role", m.fromUser ? "user" : "assistant" }, { "text", text(m.text) },
                    { "created_at", wire(m.at) } });
            return StandinService::json(out);
        });

    server.route("/assistant/conversations/<arg>", Method::Delete,
        [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *a = svc.caller(req);
            if (!a)
                return StandinService::notAuthenticated();
            // Taken by reference, unlike in the listing above, because the erase has to reach the
            // stored list.
            auto &list = assistantStore(svc).of(*a).conversations;
            const auto it = std::find_if(
                list.begin(), list.end(), [&](const StoredConversation &c) { return c.id == id; });
            if (it == list.end())
                return StandinService::error(Status::NotFound, QStringLiteral("not_found"),
                    QStringLiteral("Esa conversación ya no existe."));
            list.erase(it);
            return StandinService::noContent();
        });

    server.route("/assistant/actions/<arg>/confirm", Method::Post,
        [&svc](const QString &id, const QHttpServerRequest &req) { return resolve(svc, id, req, true); });
    server.route("/assistant/actions/<arg>/cancel", Method::Post,
        [&svc](const QString &id, const QHttpServerRequest &req) { return resolve(svc, id, req, false); });

    server.route("/_standin/assistant/refusal", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *a = svc.caller(req);
        if (!a)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        const QString code = body ? qtext(body->value("code", Json())) : QString();
        // Rejects unknown codes here because refuse() looks the code up without a fallback.
        if (!refusals().count(code))
            return StandinService::invalid(QStringLiteral("Código de rechazo desconocido."));
        // Holds one code per account: a second request before the next turn replaces the first.
        // Invalid and replayed turns return before it is read and leave it waiting.
        assistantStore(svc).of(*a).nextRefusal = code;
        return StandinService::json(Json::object());
    });
}

// Constructed during static initialisation, when it receives install; nothing else here calls that
// function.
const AreaRegistrar registrar("assistant chat", install);

} // namespace chat_area

} // namespace kivo::standin
