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
    explicit JsonReader(const Json &value, QString rootPath = QStringLiteral("$"));

    const Json &json() const { return m_value; }
    // Built only when needed: "$.items[1].id".
    QString path() const;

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

    bool has(const char *key) const; // present, even when null
    bool isNull(const char *key) const; // missing or null
    // A reader of a member refers to this one for its path, so it must not outlive it; the rvalue
    // forms are deleted to keep such chains on named readers.
    JsonReader at(const char *key) const &; // required (may not be null)
    JsonReader at(const char *key) const && = delete;
    std::optional<JsonReader> opt(const char *key) const &;
    std::optional<JsonReader> opt(const char *key) const && = delete;

    QString string(const char *key) const { return member(key).asString(); }
    bool boolean(const char *key) const { return member(key).asBool(); }
    qint64 integer(const char *key) const { return member(key).asInt(); }
    int int32(const char *key) const;
    double real(const char *key) const { return member(key).asReal(); }
    // A number or numeric text, finite only.
    double realOrText(const char *key) const { return member(key).asRealOrText(); }
    QDateTime moment(const char *key) const { return member(key).asMoment(); }
    QDate date(const char *key) const { return member(key).asDate(); }
    template<typename E>
    E enumeration(const char *key, const EnumTable<E> &table) const
    {
        return member(key).asEnum(table);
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
        const JsonReader member = at(key);
        return member.asList(fn);
    }
    template<typename F>
    auto asList(F fn) const
    {
        requireArray();
        using T = decltype(fn(std::declval<const JsonReader &>()));
        std::vector<T> out;
        out.reserve(m_value.size());
        for (std::size_t i = 0; i < m_value.size(); ++i)
            out.push_back(fn(JsonReader(m_value[i], this, nullptr, qsizetype(i))));
        return out;
    }
    std::vector<QString> stringList(const char *key) const;

    [[noreturn]] void fail(const QString &problem) const;

private:
    JsonReader member(const char *key) const { return at(key); }

    JsonReader(const Json &value, const JsonReader *parent, const char *key, qsizetype index)
        : m_value(value), m_parent(parent), m_key(key), m_index(index)
    { }
    void requireArray() const;
    void requireObject() const;
    const Json &m_value;
    const JsonReader *m_parent = nullptr;
    const char *m_key = nullptr;
    qsizetype m_index = -1;
    QString m_rootPath;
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
