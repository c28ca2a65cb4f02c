#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One personal note; the body may be empty.
struct Note
{
    QString id;
    QString title;
    QString body;

    static Note fromJson(const JsonReader &r);
    static std::vector<Note> listFromJson(const Json &j);
    bool operator==(const Note &) const = default;
};

} // namespace kivo
