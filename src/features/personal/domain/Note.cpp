/*
 * Reads notes from JSON, one per array element, with all three fields taken as strings.
 */
#include "features/personal/domain/Note.h"

namespace kivo {

Note Note::fromJson(const JsonReader &r)
{
    return Note { r.string("id"), r.string("title"), r.string("body") };
}

std::vector<Note> Note::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return Note::fromJson(r); });
}

} // namespace kivo
