#pragma once

#include "core/json/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace kivo {

// Keeps key order and tells 3 from 3.0.
using Json = nlohmann::ordered_json;

// The deepest nesting of containers an answer may have; a top-level list counts as one level.
inline constexpr int maxJsonDepth = 64;

// Strict parse of UTF-8 bytes; throws nlohmann::json::exception on malformed UTF-8 or text, and on
// containers nested deeper than maxJsonDepth.
Json parseJson(const QByteArray &bytes);
// Compact UTF-8 encoding.
QByteArray encodeJson(const Json &value);

inline Json toJson(const QString &s)
{
    return Json(s.toStdString());
}

} // namespace kivo
