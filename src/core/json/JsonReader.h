#pragma once

#include "core/json/Json.h"
#include "core/json/ReadError.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kivo {

// Wire strings of an enum, in declaration order of the table.
template<typename E>
using EnumTable = std::vector<std::pair<E, const char *>>;

// Strict reading of one JSON value: every failure throws ReadError with the key path.
// Required keys must be present and not null; opt* readers take a missing key or null as nothing.
class JsonReader
{
public:
    explicit JsonReader(const Json &value, QString path = QStringLiteral("$"));

    const Json &json() const { return m_value; }
    const QString &path() const { return m_path; }

    // This value as one kind; these read the value itself.
    QString asString() const;
    bool asBool() const;
    qint64 asInt() const;
    double asReal() const;
    double asRealOrText() const;
    QDateTime asMoment() const;
    QDate asDate() const;
    template<typename E>
    E asEnum(const EnumTable<E> &table) const;

    bool has(const char *key) const;           // present, even when null
    bool isNull(const char *key) const;        // missing or null
    JsonReader at(const char *key) const;       // required (may not be null)
    std::optional<JsonReader> opt(const char *key) const;

    QString string(const char *key) const { return at(key).asString(); }
    bool boolean(const char *key) const { return at(key).asBool(); }
    qint64 integer(const char *key) const { return at(key).asInt(); }
    int int32(const char *key) const;
    double real(const char *key) const { return at(key).asReal(); }
    // A number or numeric text, finite only.
    double realOrText(const char *key) const { return at(key).asRealOrText(); }
    QDateTime moment(const char *key) const { return at(key).asMoment(); }
    QDate date(const char *key) const { return at(key).asDate(); }
    template<typename E>
    E enumeration(const char *key, const EnumTable<E> &table) const
    {
        return at(key).asEnum(table);
    }

    std::optional<QString> optString(const char *key) const;
    std::optional<bool> optBool(const char *key) const;
    std::optional<qint64> optInteger(const char *key) const;
    std::optional<double> optReal(const char *key) const;
    std::optional<double> optRealOrText(const char *key) const;
    std::optional<QDateTime> optMoment(const char *key) const;
    std::optional<QDate> optDate(const char *key) const;

    // Each element of the list at key (or of this value when it is a list), read by fn.
    template<typename F>
    auto list(const char *key, F fn) const
    {
        return at(key).asList(fn);
    }
    template<typename F>
    auto asList(F fn) const
    {
        requireArray();
        using T = decltype(fn(std::declval<const JsonReader &>()));
        std::vector<T> out;
        out.reserve(m_value.size());
        for (std::size_t i = 0; i < m_value.size(); ++i)
            out.push_back(fn(JsonReader(m_value[i], m_path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
        return out;
    }
    std::vector<QString> stringList(const char *key) const;

    [[noreturn]] void fail(const QString &problem) const;

private:
    void requireArray() const;
    void requireObject() const;
    const Json &m_value;
    QString m_path;
};

// Reads ISO-8601: a moment with a zone is converted to local time, one without is local time.
std::optional<QDateTime> parseMoment(const QString &text);
// The UTC wire form: "YYYY-MM-DDTHH:MM:SS.mmmZ".
QString momentToWire(const QDateTime &moment);
// "YYYY-MM-DD".
QString dateToWire(const QDate &date);
std::optional<QDate> parseDate(const QString &text);

template<typename E>
E JsonReader::asEnum(const EnumTable<E> &table) const
{
    const QString s = asString();
    for (const auto &[value, wire] : table)
        if (s == QLatin1String(wire))
            return value;
    fail(QStringLiteral("unknown value \"%1\"").arg(s));
}

template<typename E>
const char *enumToWire(const EnumTable<E> &table, E value)
{
    for (const auto &[v, wire] : table)
        if (v == value)
            return wire;
    return "";
}

} // namespace kivo
