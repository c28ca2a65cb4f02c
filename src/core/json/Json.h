#pragma once

#include "core/json/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace kivo {

// Keeps key order and tells 3 from 3.0.
using Json = nlohmann::ordered_json;

// Strict parse of UTF-8 bytes; throws nlohmann::json::exception on malformed UTF-8 or text.
Json parseJson(const QByteArray &bytes);
// Compact UTF-8 encoding.
QByteArray encodeJson(const Json &value);

inline Json toJson(const QString &s)
{
    return Json(s.toStdString());
}

} // namespace kivo
