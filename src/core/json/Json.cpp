#include "core/json/Json.h"

namespace kivo {

namespace {

// The plain DOM builder of nlohmann, counting how deep the containers go. (Its parser keeps no
// recursion, but copying and comparing a value does.) Cheaper than a parser callback, which is
// called for every value.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit DepthLimitedBuilder(Json &result) : Base(result, true) { }

    bool start_object(std::size_t elements)
    {
        enter();
        return Base::start_object(elements);
    }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t elements)
    {
        enter();
        return Base::start_array(elements);
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

private:
    void enter()
    {
        if (++m_depth > maxJsonDepth)
            throw Json::parse_error::create(
                113, 0, "nesting deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
    }
    int m_depth = 0;
};

} // namespace

Json parseJson(const QByteArray &bytes)
{
    // nlohmann rejects malformed UTF-8 in strings and any text that is not one JSON value; a
    // container opened below the depth limit is refused the same way.
    Json result;
    DepthLimitedBuilder builder(result);
    Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &builder);
    return result;
}

QByteArray encodeJson(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace kivo
