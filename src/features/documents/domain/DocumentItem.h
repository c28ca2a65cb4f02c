#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// One of the user's documents as the service lists it.
struct DocumentItem
{
    QString id;
    QString title;
    QString filename; // as the service names it; only its safe bare form is ever proposed
    QString format; // "pdf", "docx", ... as sent
    bool generated = false; // made by the assistant: "origin" is exactly "generated"
    qint64 size = 0; // bytes

    static DocumentItem fromJson(const JsonReader &r);
    static DocumentItem fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    static std::vector<DocumentItem> listFromJson(const Json &j);
    bool operator==(const DocumentItem &) const = default;
};

// The size label of a row: "1023 B", "2 KB", "1,5 MB" (no larger unit).
QString formatSize(qint64 bytes);

} // namespace kivo
