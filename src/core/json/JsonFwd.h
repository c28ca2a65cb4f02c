#pragma once

#include <nlohmann/json_fwd.hpp>

// The JSON names for headers that only mention them; what builds or reads JSON includes
// core/json/Json.h or core/json/JsonReader.h.

namespace kivo {

using Json = nlohmann::ordered_json;
class JsonReader;

} // namespace kivo
