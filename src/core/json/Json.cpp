#include "core/json/Json.h"

namespace kivo {

Json parseJson(const QByteArray &bytes)
{
    // nlohmann rejects malformed UTF-8 in strings and any text that is not one JSON value.
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

QByteArray encodeJson(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace kivo
