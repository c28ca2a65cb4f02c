/*
 * Reads meetings from JSON and answers two questions about them from the fields and, for one, the
 * current time. Modality and status are read loosely, unlike the other fields: an unknown word
 * there gives an in-person or an active meeting and not a read error.
 */
#include "features/meetings/domain/Meeting.h"

namespace kivo {

namespace {

// A loose flag: true only for the exact text; any other value, null or absence is false.
bool flagEquals(const JsonReader &r, const char *key, const char *text)
{
    const Json &j = r.json();
    auto it = j.find(key);
    // The type is tested before get_ref, which throws when the value is not a string.
    return it != j.end() && it->is_string() && it->get_ref<const std::string &>() == text;
}

} // namespace

MeetingPerson MeetingPerson::fromJson(const JsonReader &r)
{
    return MeetingPerson { r.string("id"), r.string("display_name"), r.optString("response") };
}

Meeting Meeting::fromJson(const JsonReader &r)
{
    Meeting m;
    m.id = r.string("id");
    m.title = r.string("title");
    m.description = r.string("description");
    m.startsAt = r.moment("starts_at");
    m.endsAt = r.optMoment("ends_at");
    m.isVirtual = flagEquals(r, "modality", "virtual");
    m.location = r.string("location");
    m.cancelled = flagEquals(r, "status", "cancelled");
    m.reminderMinutes = r.integer("reminder_minutes");
    const JsonReader organizer = r.at("organizer");
    m.organizer = MeetingPerson::fromJson(organizer);
    m.participants = r.list("participants", [](const JsonReader &p) { return MeetingPerson::fromJson(p); });
    m.myResponse = r.optString("my_response");
    m.canEdit = r.boolean("can_edit");
    return m;
}

std::vector<Meeting> Meeting::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Meeting::fromJson(r); });
}

bool Meeting::isSoon(const QDateTime &now) const
{
    if (cancelled)
        return false;
    // Truncated toward zero: 59 s in the past is minute 0, 61 s in the past minute -1.
    const qint64 minutes = now.msecsTo(startsAt) / 60000;
    // Truncation also widens the far end: a start 60 min 59 s ahead is 3659000 / 60000 = 60 and
    // still soon, one 61 min ahead is not.
    return minutes >= 0 && minutes <= 60;
}

bool Meeting::canJoin() const
{
    if (!isVirtual || cancelled)
        return false;
    // The lower-case copy serves the comparison only; the location keeps its case for opening.
    const QString l = location.toLower();
    return l.startsWith(QLatin1String("https://")) || l.startsWith(QLatin1String("http://"));
}

} // namespace kivo
