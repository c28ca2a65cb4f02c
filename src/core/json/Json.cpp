#include "core/json/Json.h"

namespace kivo {

Json parseJson(const QByteArray &bytes)
{
    // nlohmann rejects malformed UTF-8 in strings and any text that is not one JSON value. Its
    // parser keeps no recursion, but copying and comparing a value does: a container opened below
    // the depth limit is refused here, as any other text that cannot be read.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json &) {
        if (depth >= maxJsonDepth
            && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
            throw Json::parse_error::create(
                113, 0, "nesting deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
        return true;
    };
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), limitDepth);
}

QByteArray encodeJson(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace kivo
