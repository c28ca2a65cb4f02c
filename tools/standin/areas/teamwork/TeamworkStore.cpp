/*
 * Holds the tasks, meetings, messages, reminders and notices of the teamwork areas in one
 * in-memory store, filled on first use with sample data dated around the current moment. teamwork
 * hands out that store and runs seed once, which builds its entries with the small JSON builders
 * and draws the sample photo as a PNG byte by byte. workspaceOf turns an account into the key by
 * which data is kept apart, and workspaceMembers finds the accounts sharing it. The remaining
 * helpers convert between Qt values and the JSON form, so that dates and text are written and read
 * the same way everywhere.
 */
#include "TeamworkStore.h"

#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/json/JsonReader.h"

namespace kivo::standin {

namespace {

Json person(const SampleAccount &a)
{
    return Json { { "id", text(a.id) }, { "display_name", text(a.displayName) } };
}

// Appends to the task's events array, so entries stay in the order of the calls; callers must pass
// rising moments to keep the history chronological.
void addEvent(
    Json &task, const char *kind, const std::string &detail, const SampleAccount &actor, const QDateTime &at)
{
    task["events"].push_back({ { "kind", kind }, { "detail", detail },
        { "actor_name", text(actor.displayName) }, { "created_at", wire(at) } });
}

// Builds a stored task together with a history that fits its status. Events are spaced from
// created: assignment after 1 minute, start after 1 hour, completion after 2 hours. With created
// at 09:15 a completed task shows 09:15, 09:16 and 11:15. An "in_progress" task needs at least one
// assignee, as that person is named as the one who started it.
Json task(const QString &id, const QString &workspace, const SampleAccount &creator, const char *title,
    const char *description, const char *priority, const char *status, std::optional<QDateTime> due,
    std::vector<const SampleAccount *> assignees, const QDateTime &created)
{
    Json t = Json::object();
    t["id"] = text(id);
    t["title"] = title;
    t["description"] = description;
    t["priority"] = priority;
    t["status"] = status;
    // No due date is stored as null and not left out, so readers can index the key on every task.
    t["due_at"] = due ? Json(wire(*due)) : Json(nullptr);
    t["assignees"] = Json::array();
    for (const SampleAccount *a : assignees)
        t["assignees"].push_back(person(*a));
    // The two fields that visibility and editing rights are judged by; the client's view of a task
    // leaves them out.
    t["company"] = text(workspace);
    t["created_by"] = text(creator.id);
    t["events"] = Json::array();
    addEvent(t, "created", "", creator, created);
    if (!assignees.empty())
        addEvent(t, "reassigned", text(assignees.front()->displayName), creator, created.addSecs(60));
    if (std::string(status) == "in_progress")
        addEvent(t, "status_changed", "En progreso", *assignees.front(), created.addSecs(3600));
    // Unlike the case above, a completed task may have no assignee; the creator is then named as
    // the actor.
    if (std::string(status) == "completed")
        addEvent(t, "status_changed", "Completada", assignees.empty() ? creator : *assignees.front(),
            created.addSecs(7200));
    return t;
}

// Builds a stored meeting. The organizer is kept apart from the participants and counts as having
// accepted. A participant's response may be a null pointer, meaning no answer yet.
Json meeting(const QString &id, const QString &workspace, const SampleAccount &organizer, const char *title,
    const char *description, const QDateTime &start, int minutes, bool isVirtual, const char *location,
    std::vector<std::pair<const SampleAccount *, const char *>> participants, bool cancelled = false)
{
    Json m = Json::object();
    m["id"] = text(id);
    m["title"] = title;
    m["description"] = description;
    m["starts_at"] = wire(start);
    // Zero minutes means an open end and gives null, as in m-6; 45 minutes from 10:40 gives 11:25.
    m["ends_at"] = minutes > 0 ? Json(wire(start.addSecs(minutes * 60))) : Json(nullptr);
    m["modality"] = isVirtual ? "virtual" : "in_person";
    m["location"] = location;
    m["status"] = cancelled ? "cancelled" : "scheduled";
    m["reminder_minutes"] = 15;
    m["organizer"] = person(organizer);
    m["organizer"]["response"] = "accepted";
    m["participants"] = Json::array();
    for (const auto &[a, response] : participants) {
        Json p = person(*a);
        // A null char pointer can't be turned into a JSON string, so it has to be mapped to JSON
        // null explicitly.
        p["response"] = response ? Json(response) : Json(nullptr);
        m["participants"].push_back(p);
    }
    m["company"] = text(workspace);
    return m;
}

namespace {

// The CRC-32 that PNG requires after each chunk, in its usual low-bit-first form: start with all
// bits set, look up one byte at a time, invert at the end. Empty input gives 0.
quint32 crc32Of(const QByteArray &bytes)
{
    // Built once, on the first call, and then shared. Each entry is the effect of eight single-bit
    // steps on one byte value, so entry 0 is 0 and entry 1 is 0x77073096.
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    // The low byte of the running value picks the entry, and the other three bytes move down.
    // Going through the bytes in another order would give a different sum.
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the highest byte first, as PNG demands whatever the machine's own byte order: 640 becomes
// 00 00 02 80.
void putBig(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Writes one PNG chunk: length, type, data, checksum. The length covers the data alone, while the
// checksum covers type and data, which is why those two are joined first. type must have four
// characters.
void chunk(QByteArray &out, const char *type, const QByteArray &data)
{
    putBig(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    putBig(out, crc32Of(body));
}

} // namespace

// The sample photo: an evening over the hills behind the bakery, drawn here as a 640 × 480 PNG.
QByteArray samplePhoto()
{
    constexpr int w = 640, h = 480;
    QByteArray raw;
    // Every row is one filter byte plus three bytes per pixel, 1921 in all, so 480 rows take
    // 922080 bytes and the buffer never has to grow.
    raw.reserve((w * 3 + 1) * h);
    // Cuts off the fraction and keeps the result within 0 to 255 before it becomes one byte.
    const auto byte = [](double v) { return char(std::clamp(int(v), 0, 255)); };
    for (int y = 0; y < h; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < w; ++x) {
            // Runs from 0 at the top to just under 1 at the bottom. The sky blends between three
            // colours with the middle one at 0.55, which is row 264. Halfway there, at row 132,
            // red is 30 + 219 / 2 = 139.5 and is stored as 139.
            const double t = double(y) / h;
            // Sky from deep blue to orange, a sun, and two hills.
            double r = t < 0.55 ? 30 + (249 - 30) * t / 0.55 : 249 + (253 - 249) * (t - 0.55) / 0.45;
            double g = t < 0.55 ? 58 + (115 - 58) * t / 0.55 : 115 + (230 - 115) * (t - 0.55) / 0.45;
            double b = t < 0.55 ? 138 + (22 - 138) * t / 0.55 : 22 + (138 - 22) * (t - 0.55) / 0.45;
            // The sun's centre is at x 448, y 264, the row where the sky is most orange. Its
            // strength falls in a straight line from 1 at the centre to 0 at 76.8 pixels; max
            // stops it from going negative further out.
            const double dx = x - w * 0.7, dy = y - h * 0.55;
            const double sun = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (h * 0.16));
            // Moves each channel towards the sun's colour by that strength: at the centre the
            // pixel is 255, 250, 220, and outside the disc it is unchanged.
            r += (255 - r) * sun;
            g += (250 - g) * sun;
            b += (220 - b) * sun;
            // Two sine curves give the hill lines. The far one stays between rows 297.6 and 355.2
            // and the near one between 384 and 422.4, so they never cross.
            const double far = h * (0.68 + 0.06 * std::sin(x / 90.0));
            const double near = h * (0.84 + 0.04 * std::sin(x / 60.0 + 1.3));
            // The near hill is tested first because its rows also lie below the far line. Either
            // hill replaces the sky colour entirely, the sun included.
            if (y > near) {
                r = 46, g = 16, b = 101;
            } else if (y > far) {
                r = 76, g = 29, b = 149;
            }
            raw.append(byte(r)).append(byte(g)).append(byte(b));
        }
    }
    // The fixed PNG signature. The length is given explicitly so that exactly these eight bytes
    // are taken.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBig(header, w);
    putBig(header, h);
    // After the size come bit depth 8 and colour type 2, which is RGB without alpha, then zeros
    // for compression, filter method and no interlacing. The three bytes per pixel written above
    // depend on this.
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    chunk(png, "IHDR", header);
    // qCompress puts four bytes with the uncompressed size before the zlib data. PNG readers
    // expect the stream to start at the zlib header, so those bytes are dropped.
    chunk(png, "IDAT", qCompress(raw, 9).mid(4)); // the zlib stream without Qt's length prefix
    chunk(png, "IEND", QByteArray());
    return png;
}

// Fills an empty store. The order matters in places: the free day for a reminder is searched after
// all meetings exist, and the extra account comes after the last use of the account pointers.
void seed(TeamworkStore &s, StandinService &svc)
{
    // Read once, so that all dates below refer to the same day even if midnight passes while
    // seeding.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // A time of day relative to today; negative days lie in the past, so at(-1, 17, 0) is
    // yesterday at 17:00.
    const auto at = [&](int days, int h, int m) { return QDateTime(today.addDays(days), QTime(h, m)); };
    const SampleAccount *ana = svc.accountById("u-ana");
    const SampleAccount *bruno = svc.accountById("u-bruno");
    const SampleAccount *carla = svc.accountById("u-carla");
    const SampleAccount *fabio = svc.accountById("u-fabio");
    const SampleAccount *elena = svc.accountById("u-elena");
    const SampleAccount *anaPersonal = svc.accountById("u-ana-personal");
    // The bakery's data needs these four, and their pointers are used unchecked from here on. The
    // other accounts are optional and are tested where they are used. Returning here leaves the
    // store empty.
    if (!ana || !bruno || !carla || !fabio)
        return;
    const QString shop = workspaceOf(*ana);
    const QDateTime created = at(-6, 9, 15);
    const QDateTime inForty = now.addSecs(40 * 60);
    // Forty minutes from now, rounded down to five: at 10:03 that is 10:43 and becomes 10:40. The
    // integer division does the rounding. The date comes from the shifted moment, so a start at
    // 23:30 gives 00:10 on the next day.
    const QDateTime soon(inForty.date(), QTime(inForty.time().hour(), inForty.time().minute() / 5 * 5));

    // These cover the states the routes tell apart: late, due soon, undated, unassigned, shared
    // and completed. Due dates are relative to today, so they stay so on whatever day the data is
    // seeded.
    s.tasks = {
        task("t-1", shop, *ana, "Hacer el pedido de harina",
            "Pedir 20 sacos de harina de fuerza al molino de siempre.", "high", "pending", at(0, 12, 0),
            { bruno }, created),
        task("t-2", shop, *ana, "Preparar la vitrina del fin de semana",
            "Colocar las tartas de temporada y revisar las etiquetas de precio.", "medium", "in_progress",
            at(1, 9, 30), { carla, fabio }, created),
        task("t-3", shop, *bruno, "Limpiar el horno grande", "", "low", "completed", at(-2, 18, 0), { carla },
            created),
        task("t-4", shop, *ana, "Revisar las facturas de marzo",
            "Comprobar que cuadran con el extracto del banco.", "high", "in_progress", at(-1, 17, 0), { ana },
            created),
        task("t-5", shop, *bruno, "Actualizar la carta de cafés", "Añadir el café de avena y quitar el moka.",
            "medium", "pending", std::nullopt, { bruno, carla }, created),
        task("t-6", shop, *ana, "Llamar al técnico de la cámara frigorífica", "Hace ruido por las noches.",
            "high", "pending", at(3, 10, 0), { bruno }, created),
        task("t-7", shop, *bruno, "Inventario de envases", "Contar cajas de cartón y bolsas de papel.", "low",
            "pending", at(5, 16, 30), {}, created),
        task("t-8", shop, *ana, "Formación de seguridad alimentaria", "", "medium", "completed",
            at(-4, 11, 0), { bruno, carla, fabio }, created),
        // Bruno carries five open tasks (saturated) while Fabio has room, so the task form warns.
        task("t-9", shop, *ana, "Repartir el pedido del colegio", "Dos bandejas de bollería y el pan de molde.",
            "high", "pending", at(1, 8, 0), { bruno }, created),
        task("t-10", shop, *ana, "Probar la nueva masa madre", "", "medium", "in_progress", at(4, 17, 0), { bruno },
            created),
        // Late and without anybody responsible: the team report says so.
        task("t-11", shop, *ana, "Revisar el extintor del obrador", "", "medium", "pending", at(-3, 10, 0), {},
            created),
    };
    if (elena) {
        // A different workspace key from the bakery's, so these tasks don't show in the bakery's
        // lists or counters.
        const QString mine = workspaceOf(*elena);
        s.tasks.push_back(task("t-20", mine, *elena, "Enviar el presupuesto a la floristería", "", "high",
            "pending", at(0, 19, 0), { elena }, created));
        s.tasks.push_back(task("t-21", mine, *elena, "Renovar el dominio de la web", "Caduca a final de mes.",
            "medium", "in_progress", at(2, 12, 0), { elena }, created));
        s.tasks.push_back(task("t-22", mine, *elena, "Declaración trimestral del IVA", "", "low", "completed",
            at(-3, 13, 0), { elena }, created));
    }
    if (anaPersonal)
        s.tasks.push_back(task("t-30", workspaceOf(*anaPersonal), *anaPersonal, "Reservar el dentista", "",
            "low", "pending", at(4, 18, 0), { anaPersonal }, created));

    s.meetings = {
        // Soon after the stand-in starts, so that the meeting notices and "Unirme" can be tried.
        meeting("m-1", shop, *ana, "Reunión semanal del equipo",
            "Turnos de la semana que viene y pedidos especiales.", soon, 45, false, "Obrador",
            { { bruno, "accepted" }, { carla, nullptr }, { fabio, "declined" } }),
        meeting("m-2", shop, *bruno, "Cata de los panes nuevos", "Probamos la masa madre de centeno.",
            at(1, 11, 0), 30, false, "Mostrador", { { ana, "accepted" }, { carla, "accepted" } }),
        meeting("m-3", shop, *ana, "Videollamada con el proveedor de café", "", at(2, 9, 0), 30, true,
            "https://meet.demo.kivo/cafe-torres", { { bruno, nullptr } }),
        meeting("m-4", shop, *ana, "Revisión del horario de verano", "", at(4, 16, 0), 60, false, "Oficina",
            { { bruno, nullptr }, { carla, nullptr }, { fabio, nullptr } }, true),
        meeting("m-5", shop, *bruno, "Balance del mes pasado", "Ventas, mermas y gastos.", at(-3, 10, 0), 60,
            true, "https://meet.demo.kivo/balance", { { ana, "accepted" } }),
        meeting("m-6", shop, *ana, "Bienvenida de Fabio", "", at(-8, 8, 30), 0, false, "Obrador",
            { { fabio, "accepted" }, { carla, "accepted" } }),
    };
    // More over this month and the next, so that moving between months in the agenda shows marks.
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    // Days count from 1, hence the day - 1: inNext(5, 9, 30) is the 5th of next month. Starting
    // from the first of the month keeps addMonths from having to shorten a date such as the 31st.
    const auto inNext = [&](int day, int h, int m) { return QDateTime(nextMonth.addDays(day - 1), QTime(h, m)); };
    s.meetings.push_back(meeting("m-7", shop, *bruno, "Pedido de Navidad del hotel", "Cantidades y horarios de entrega.",
        at(6, 12, 30), 30, false, "Mostrador", { { ana, nullptr }, { carla, "accepted" } }));
    s.meetings.push_back(meeting("m-8", shop, *ana, "Plan de turnos del mes", "", at(13, 8, 0), 45, true,
        "https://meet.demo.kivo/turnos", { { bruno, nullptr }, { carla, nullptr }, { fabio, nullptr } }));
    s.meetings.push_back(meeting("m-9", shop, *ana, "Formación de seguridad alimentaria", "Con la inspectora de sanidad.",
        at(20, 10, 0), 90, false, "Obrador", { { bruno, "accepted" }, { fabio, nullptr } }));
    s.meetings.push_back(meeting("m-10", shop, *ana, "Revisión de precios", "", inNext(5, 9, 30), 60, false, "Oficina",
        { { bruno, nullptr } }));
    s.meetings.push_back(meeting("m-11", shop, *carla, "Prueba de la vitrina nueva", "", inNext(15, 17, 0), 30, false,
        "Mostrador", { { ana, nullptr }, { fabio, nullptr } }));
    s.meetings.push_back(meeting("m-12", shop, *ana, "Videollamada con la gestoría", "Cierre del trimestre.",
        inNext(22, 11, 0), 30, true, "https://meet.demo.kivo/gestoria", { { bruno, nullptr } }));

    // Every sample account has upcoming meetings to greet with, one of them cancelled.
    const auto ownMeetings = [&](const SampleAccount *a, const char *prefix, const char *first, const char *second,
                                 const char *cancelled) {
        // Lets the calls below pass optional accounts without testing each one.
        if (!a)
            return;
        const QString mine = workspaceOf(*a);
        const QString p = QString::fromLatin1(prefix);
        // Ids are made from the prefix, so "m-el" gives m-el-1 to m-el-3; each call needs its own
        // prefix to keep them distinct.
        s.meetings.push_back(meeting(p + QStringLiteral("-1"), mine, *a, first, "", at(0, 18, 30), 30, false, "Casa", {}));
        // Kept in a named variable so that the pointer from c_str stays valid during the call
        // below.
        const std::string link = "https://meet.demo.kivo/" + p.toStdString();
        s.meetings.push_back(meeting(p + QStringLiteral("-2"), mine, *a, second, "", at(2, 10, 0), 60, true, link.c_str(), {}));
        s.meetings.push_back(meeting(p + QStringLiteral("-3"), mine, *a, cancelled, "", at(1, 9, 0), 30, false, "Casa", {}, true));
    };
    ownMeetings(elena, "m-el", "Llamada con la floristería", "Revisión de la web con el diseñador", "Café con la gestora");
    ownMeetings(anaPersonal, "m-ap", "Clase de yoga", "Videollamada con la familia", "Revisión del coche");
    const SampleAccount *diego = svc.accountById("u-diego");
    const SampleAccount *gala = svc.accountById("u-gala");
    ownMeetings(diego, "m-di", "Revisión de planes con soporte", "Demostración para una empresa nueva", "Comité de precios");
    ownMeetings(gala, "m-ga", "Tutoría del máster", "Sesión de estudio en grupo", "Entrevista aplazada");
    if (diego) {
        s.tasks.push_back(task("t-40", workspaceOf(*diego), *diego, "Revisar el consumo de IA del mes", "", "high",
            "pending", at(0, 17, 0), { diego }, created));
        s.tasks.push_back(task("t-41", workspaceOf(*diego), *diego, "Responder a la empresa en prueba", "", "medium",
            "pending", at(1, 12, 0), { diego }, created));
    }
    if (gala)
        s.tasks.push_back(task("t-50", workspaceOf(*gala), *gala, "Entregar el trabajo de fin de curso", "", "high",
            "pending", at(3, 20, 0), { gala }, created));

    // Dereferences both people without a test, so it may be called only with the four accounts
    // checked at the start. A read message gets a read_at two minutes after it was sent, an unread
    // one null.
    const auto message = [&](const char *id, const SampleAccount *from, const SampleAccount *to,
                             const char *body, const QDateTime &when, bool read, bool photo = false) {
        Json m { { "id", id }, { "from", text(from->id) }, { "to", text(to->id) }, { "body", body },
            { "created_at", wire(when) }, { "read_at", read ? Json(wire(when.addSecs(120))) : Json(nullptr) },
            { "has_photo", photo } };
        s.messages.push_back(m);
    };
    message("c-1", ana, bruno, "Bruno, ¿puedes encargarte del pedido de harina hoy?", at(0, 8, 5), true);
    message("c-2", bruno, ana, "Sí, lo hago antes de las doce.", at(0, 8, 12), false);
    message(
        "c-3", carla, ana, "He dejado la vitrina casi lista, mira cómo queda.", at(0, 9, 40), false, true);
    // The picture is stored under the message's id, while the message itself carries only
    // has_photo. The two must be set together.
    s.photos["c-3"] = samplePhoto();
    message("c-4", carla, ana, "Faltan las etiquetas de las tartas nuevas.", at(0, 9, 41), false);
    message(
        "c-5", ana, carla, "¡Queda genial! Las etiquetas están en el cajón de la caja.", at(0, 9, 50), true);
    message("c-6", fabio, bruno, "¿Mañana entro a las siete o a las ocho?", at(-1, 20, 15), true);
    message("c-7", bruno, fabio, "A las siete, que hay pedido del colegio.", at(-1, 20, 30), false);

    // Reminders are kept per account id, so each belongs to one person and not to the workspace.
    // Optional accounts are passed over.
    const auto reminder = [&](const SampleAccount *a, const char *id, const char *body, const QDateTime &when,
                              const char *repeat) {
        if (a)
            s.reminders[a->id].push_back(
                { { "id", id }, { "text", body }, { "remind_at", wire(when) }, { "repeat", repeat } });
    };
    reminder(ana, "r-1", "Llamar a la gestoría por el alquiler", at(0, 16, 0), "none");
    reminder(ana, "r-2", "Sacar la basura de reciclaje", at(1, 21, 0), "weekly");
    reminder(bruno, "r-3", "Revisar la fecha de caducidad de la nata", at(0, 7, 30), "daily");
    reminder(carla, "r-4", "Traer el uniforme limpio", at(1, 7, 0), "none");
    reminder(elena, "r-5", "Pagar la cuota de autónomos", at(2, 9, 0), "none");
    reminder(anaPersonal, "r-6", "Cumpleaños de mamá", at(6, 10, 0), "none");
    reminder(fabio, "r-7", "Recoger el uniforme nuevo", at(1, 8, 0), "none");
    reminder(diego, "r-8", "Enviar el informe de uso a dirección", at(1, 9, 30), "weekly");
    reminder(gala, "r-9", "Confirmar el correo de la cuenta", at(0, 20, 0), "none");
    reminder(elena, "r-10", "Renovar el seguro del local", at(4, 11, 0), "none");
    // A reminder of Ana's on a day without meetings, so a bell mark shows alone in the agenda.
    QDate free = today.addDays(3);
    // Looks at the meetings of every workspace and at cancelled ones too, so a day it calls free
    // has none at all. Times are turned to local before their date is compared, and an unreadable
    // start can't match a real day.
    const auto busy = [&](QDate day) {
        for (const Json &m : s.meetings)
            if (fromWire(m["starts_at"]).value_or(QDateTime()).toLocalTime().date() == day)
                return true;
        return false;
    };
    // Moves on day by day from three days ahead. It ends because the list of meetings is finite,
    // but it works only once all of them have been added.
    while (busy(free))
        free = free.addDays(1);
    reminder(ana, "r-11", "Renovar el seguro del local", QDateTime(free, QTime(10, 0)), "none");

    const auto notice = [&](const SampleAccount *a, const char *id, const char *kind, const char *title,
                            const QString &body) {
        if (a)
            s.notices[a->id].push_back(
                { { "id", id }, { "kind", kind }, { "title", title }, { "body", text(body) } });
    };
    // Uses the computed start of m-1, so the time in the notice agrees with the meeting whenever
    // the data is seeded.
    notice(ana, "n-1", "meeting", "Tu reunión empieza pronto",
        QStringLiteral("«Reunión semanal del equipo» a las %1 en el obrador.")
            .arg(soon.toString(QStringLiteral("HH:mm"))));
    notice(ana, "n-2", "reminder", "Recordatorio", QStringLiteral("Llamar a la gestoría por el alquiler."));
    notice(bruno, "n-3", "meeting", "Nueva reunión",
        QStringLiteral("Ana te invita a «Videollamada con el proveedor de café»."));
    notice(carla, "n-4", "reminder", "Recordatorio", QStringLiteral("Traer el uniforme limpio."));
    notice(elena, "n-5", "reminder", "Recordatorio", QStringLiteral("Pagar la cuota de autónomos."));

    // Lets the bakery's managers manage employees from the start; workspaces not set here read as
    // false.
    s.managersCanManage[shop] = true;
    // A former employee of the bakery, deactivated: listed by the team, offered by no task form.
    // Added last, since it may move the accounts the pointers above point into.
    if (ana->companyName) {
        SampleAccount former;
        former.id = QStringLiteral("u-pablo");
        former.username = QStringLiteral("pablo");
        former.email = QStringLiteral("pablo@demo.kivo");
        former.password = QUuid::createUuid().toString(QUuid::WithoutBraces); // nobody signs in as him
        former.displayName = QStringLiteral("Pablo Ruiz");
        former.role = QStringLiteral("employee");
        former.experience = QStringLiteral("employee");
        // Sharing the company name gives him the bakery's workspace key, which is what makes the
        // team list include him.
        former.companyName = ana->companyName;
        former.sections = QStringList { "home", "chat", "tasks", "calendar", "settings" };
        former.permissions = QStringList { "work.assigned", "meetings.schedule" };
        former.note = QStringLiteral("empleado desactivado");
        // Avoids a second account under the same id if the list already has one; his status is set
        // below in either case.
        if (!svc.accountById(former.id))
            svc.accounts().push_back(former);
    }
    // Has to follow the addition above so that the new account gets an entry, and come before the
    // next line, which would otherwise be overwritten with active.
    for (const SampleAccount &a : svc.accounts())
        s.status[a.id] = QStringLiteral("active");
    s.status[QStringLiteral("u-pablo")] = QStringLiteral("disabled");
    // Locked but still active, since the two are stored separately; gives the unlock action
    // somebody to work on.
    s.locked.insert(QStringLiteral("u-fabio"));
}

} // namespace

// There is one store per process, filled from the service passed in the first call. That call may
// add an account and so move the others, so it should happen before anybody holds an account
// pointer; TeamArea makes it while installing its routes.
TeamworkStore &teamwork(StandinService &svc)
{
    static TeamworkStore store;
    static bool seeded = false;
    if (!seeded) {
        // Set before seeding, so a seed that returns early for lack of accounts isn't tried again.
        seeded = true;
        seed(store, svc);
    }
    return store;
}

// The key that separates one group's data from another's. The prefixes keep a person's id from
// ever matching a company's name. An account marked personal gets its own key even if it has a
// company name, and so does one without a company.
QString workspaceOf(const SampleAccount &account)
{
    if (account.space == QLatin1String("personal") || !account.companyName)
        return QStringLiteral("personal:") + account.id;
    return QStringLiteral("company:") + *account.companyName;
}

// Includes the given account itself when it is in the list, and disabled people as well. The
// pointers lead into the service's account list and hold until that list changes.
std::vector<const SampleAccount *> workspaceMembers(StandinService &svc, const SampleAccount &account)
{
    std::vector<const SampleAccount *> out;
    const QString mine = workspaceOf(account);
    for (const SampleAccount &a : svc.accounts())
        if (workspaceOf(a) == mine)
            out.push_back(&a);
    return out;
}

// Judges by role alone, so an owner of a personal space passes too. Callers must compare
// workspaces themselves, as visibleTo does first.
bool managesPeople(const SampleAccount &account)
{
    return account.role == QLatin1String("owner") || account.role == QLatin1String("manager");
}

std::string wire(const QDateTime &moment)
{
    return momentToWire(moment).toStdString();
}

// Gives nothing for null, a missing date or text that can't be parsed, so callers treat all of
// these as no date. Input that must have a valid date is checked with it before being stored.
std::optional<QDateTime> fromWire(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return parseMoment(QString::fromStdString(value.get<std::string>()));
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// Turns anything but a string into empty text instead of throwing, so callers can check for empty
// and cover a wrong type in the same test.
QString qtext(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Empty when no usable body came with the request, so handlers must test it before reading a key.
std::optional<Json> objectBody(const QHttpServerRequest &request)
{
    return StandinService::body(request);
}

} // namespace kivo::standin
