// "/messages": the inbox, threads, unread count, read marks, texts and photos.
#include "AreaRegistry.h"
#include "TeamworkStore.h"

#include <QHttpServer>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace messages_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// The colleague of the caller's workspace with that id, or nullptr.
const SampleAccount *colleague(StandinService &svc, const SampleAccount &me, const QString &id)
{
    // The caller's own id is refused as well, so nobody can open a thread with themselves.
    const SampleAccount *other = svc.accountById(id);
    if (!other || other->id == me.id || workspaceOf(*other) != workspaceOf(me))
        return nullptr;
    return other;
}

// A thread has no record of its own: it is the set of messages that run between the two ids in
// either direction.
bool between(const Json &m, const QString &a, const QString &b)
{
    const QString from = qtext(m["from"]), to = qtext(m["to"]);
    return (from == a && to == b) || (from == b && to == a);
}

QHttpServerResponse noColleague()
{
    return StandinService::error(
        Status::NotFound, QStringLiteral("not_found"), QStringLiteral("Esa persona no está en tu equipo."));
}

// The one file part of a multipart body, or nothing.
std::optional<QByteArray> filePart(const QHttpServerRequest &req)
{
    // The boundary is whatever follows the nine characters of "boundary=". When quoted, as in
    // "ab", the closing quote is at index 3, so two characters are taken from index 1.
    const QByteArray type = req.value("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray body = req.body();
    // The part's headers end at the first blank line, and the delimiter is searched from there.
    // The line break before the delimiter belongs to it, not to the file.
    const int start = body.indexOf("\r\n\r\n");
    const int end = body.indexOf("\r\n--" + boundary, start);
    if (start < 0 || end < 0)
        return std::nullopt;
    // The four bytes of the blank line are left out: with start 50 and end 150 the file is the 96
    // bytes from 54 on.
    return body.mid(start + 4, end - start - 4);
}

// The handlers hold svc by reference, so it must outlive the server. Each one looks up the caller
// first, and the id in a thread's path names the other person, never the sender.
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/messages/conversations", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        const TeamworkStore &s = teamwork(svc);
        std::vector<std::pair<QDateTime, Json>> rows;
        // Each colleague gets a row, even without messages, so a first conversation can be started
        // from the inbox. Such a row keeps null for last_message and last_at.
        for (const SampleAccount *other : workspaceMembers(svc, *me)) {
            if (other->id == me->id)
                continue;
            Json row { { "person_id", text(other->id) }, { "display_name", text(other->displayName) },
                { "last_message", nullptr }, { "unread", 0 }, { "role", text(other->role) },
                { "last_at", nullptr } };
            QDateTime last;
            int unread = 0;
            // Every match overwrites the one before, so the last stored message wins. This relies
            // on messages being appended in time order, as the routes here do.
            for (const Json &m : s.messages) {
                if (!between(m, me->id, other->id))
                    continue;
                // A photo sent without text has an empty body, so the inbox shows a word in its
                // place.
                row["last_message"]
                    = m["has_photo"].get<bool>() && qtext(m["body"]).isEmpty() ? Json("Foto") : m["body"];
                row["last_at"] = m["created_at"];
                last = *fromWire(m["created_at"]);
                if (qtext(m["to"]) == me->id && m["read_at"].is_null())
                    ++unread;
            }
            row["unread"] = unread;
            rows.emplace_back(last, row);
        }
        // Newest conversation first, with those that have no date at the end. Two undated rows
        // compare as equal, and the stable sort leaves them in the order workspaceMembers gave.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) {
            return x.first.isValid() && (!y.first.isValid() || x.first > y.first);
        });
        Json answer = Json::array();
        for (auto &[_, row] : rows)
            answer.push_back(row);
        return StandinService::json(answer);
    });

    server.route("/messages/unread", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        int unread = 0;
        // The same test as for the unread number of each inbox row, but over all senders at once.
        // Change both together or the totals will disagree.
        for (const Json &m : teamwork(svc).messages)
            if (qtext(m["to"]) == me->id && m["read_at"].is_null())
                ++unread;
        return StandinService::json(Json { { "unread", unread } });
    });

    server.route(
        "/messages/with/<arg>", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *me = svc.caller(req);
            if (!me)
                return StandinService::notAuthenticated();
            if (!colleague(svc, *me, id))
                return noColleague();
            // Messages go out in stored order. The sender's id is replaced by "mine", worked out
            // for the caller. Fetching the thread marks nothing as read; the read route does that.
            Json answer = Json::array();
            for (const Json &m : teamwork(svc).messages)
                if (between(m, me->id, id))
                    answer.push_back({ { "id", m["id"] }, { "body", m["body"] },
                        { "created_at", m["created_at"] }, { "read_at", m["read_at"] },
                        { "mine", qtext(m["from"]) == me->id }, { "has_photo", m["has_photo"] } });
            return StandinService::json(answer);
        });

    server.route(
        "/messages/with/<arg>/read", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *me = svc.caller(req);
            if (!me)
                return StandinService::notAuthenticated();
            if (!colleague(svc, *me, id))
                return noColleague();
            const std::string now = wire(QDateTime::currentDateTime());
            // Only what the other person sent to the caller is marked; the caller's own messages
            // wait for the other side. Those already read keep their first time, so repeating the
            // call changes nothing.
            for (Json &m : teamwork(svc).messages)
                if (qtext(m["from"]) == id && qtext(m["to"]) == me->id && m["read_at"].is_null())
                    m["read_at"] = now;
            return StandinService::json(Json::object());
        });

    server.route(
        "/messages/with/<arg>/photo", Method::Post, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *me = svc.caller(req);
            if (!me)
                return StandinService::notAuthenticated();
            if (!colleague(svc, *me, id))
                return noColleague();
            const auto bytes = filePart(req);
            if (!bytes || bytes->isEmpty())
                return StandinService::invalid(QStringLiteral("No llegó ninguna foto."));
            // Only pictures, and not huge ones.
            if (bytes->size() > 10 * 1024 * 1024)
                return StandinService::invalid(QStringLiteral("La foto no puede pasar de 10 MB."));
            // The format is judged by the first bytes, not by the type the upload declares.
            // Exactly 10 MB still passes the size check above.
            const bool png = bytes->startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
            const bool jpeg = bytes->startsWith(QByteArray("\xFF\xD8\xFF", 3));
            if (!png && !jpeg)
                return StandinService::invalid(QStringLiteral("La foto debe ser PNG o JPEG."));
            TeamworkStore &s = teamwork(svc);
            const QString messageId = s.newId("c-");
            // The picture is kept under the message's id, apart from the message, which only
            // carries has_photo. The two must be stored together, or the download route finds
            // nothing.
            s.photos[messageId] = *bytes;
            s.messages.push_back({ { "id", text(messageId) }, { "from", text(me->id) }, { "to", text(id) },
                { "body", "" }, { "created_at", wire(QDateTime::currentDateTime()) }, { "read_at", nullptr },
                { "has_photo", true } });
            return StandinService::json(Json { { "id", text(messageId) } }, Status::Created);
        });

    server.route(
        "/messages/<arg>/photo", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
            const SampleAccount *me = svc.caller(req);
            if (!me)
                return StandinService::notAuthenticated();
            const TeamworkStore &s = teamwork(svc);
            for (const Json &m : s.messages) {
                // Only the sender and the recipient get the picture. For others the search runs on
                // to the same "not found" as for an unknown id.
                if (qtext(m["id"]) != id || (qtext(m["from"]) != me->id && qtext(m["to"]) != me->id))
                    continue;
                const auto photo = s.photos.find(id);
                // The id belongs to a message without a picture; ids are not repeated, so looking
                // further is pointless.
                if (photo == s.photos.end())
                    break;
                // The upload route accepts only PNG and JPEG, so what does not begin like a JPEG
                // is sent as PNG.
                const QByteArray type = photo->second.startsWith(QByteArray("\xFF\xD8", 2)) ? QByteArrayLiteral("image/jpeg")
                                                                                          : QByteArrayLiteral("image/png");
                return QHttpServerResponse(type, photo->second);
            }
            return StandinService::error(
                Status::NotFound, QStringLiteral("not_found"), QStringLiteral("La foto ya no existe."));
        });

    server.route("/messages", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *me = svc.caller(req);
        if (!me)
            return StandinService::notAuthenticated();
        const auto body = objectBody(req);
        const QString to = body ? qtext(body->value("recipient_id", Json())) : QString();
        const QString textBody = body ? qtext(body->value("body", Json())) : QString();
        // The recipient is checked before the text, so a request with both wrong is answered as an
        // unknown colleague.
        if (!colleague(svc, *me, to))
            return noColleague();
        // Trimming serves only this check: a text of spaces is refused, but " hola " is stored
        // with its spaces.
        if (textBody.trimmed().isEmpty())
            return StandinService::invalid(QStringLiteral("Escribe un mensaje."));
        TeamworkStore &s = teamwork(svc);
        const QString messageId = s.newId("c-");
        s.messages.push_back({ { "id", text(messageId) }, { "from", text(me->id) }, { "to", text(to) },
            { "body", text(textBody) }, { "created_at", wire(QDateTime::currentDateTime()) },
            { "read_at", nullptr }, { "has_photo", false } });
        return StandinService::json(Json { { "id", text(messageId) } }, Status::Created);
    });
}

const AreaRegistrar registrar("messages", install);

} // namespace messages_area

} // namespace kivo::standin
