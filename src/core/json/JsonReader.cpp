/*
 * Reads typed values out of parsed JSON and turns a mismatch into a ReadError that names the
 * place. at() and opt() step down to a child reader that points back to its parent; the as...()
 * methods check the type and convert, and the opt...() methods join the two. A reader knows only
 * its own key or index, and path() climbs the parents when a failure is worded, so a parent must
 * outlive its children. The functions at the end convert dates and moments to and from text.
 */
#include "core/json/JsonReader.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kivo {

namespace {

const char *kindName(const Json &j)
{
    return j.type_name();
}

QString fromUtf8(const std::string &s)
{
    // The length is passed because JSON text may hold a NUL character, where a plain C string
    // would end.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Digits at s[i..i+n) as a number, or -1.
int digits(const QString &s, int i, int n)
{
    if (i + n > s.size())
        return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const QChar c = s[i + k];
        // Only ASCII digits pass, so a sign or a blank gives -1 and "-5" is not read as a number.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

JsonReader::JsonReader(const Json &value, QString rootPath) : m_value(value), m_rootPath(std::move(rootPath))
{ }

QString JsonReader::path() const
{
    if (!m_parent)
        return m_rootPath;
    // A reader for index 2 under the key items, with the root path reply, gives reply.items[2].
    if (m_key)
        return m_parent->path() + QLatin1Char('.') + QLatin1String(m_key);
    return m_parent->path() + QLatin1Char('[') + QString::number(m_index) + QLatin1Char(']');
}

void JsonReader::fail(const QString &problem) const
{
    throw ReadError(path(), problem);
}

void JsonReader::requireArray() const
{
    if (!m_value.is_array())
        fail(QStringLiteral("expected a list, found %1").arg(QLatin1String(kindName(m_value))));
}

void JsonReader::requireObject() const
{
    if (!m_value.is_object())
        fail(QStringLiteral("expected an object, found %1").arg(QLatin1String(kindName(m_value))));
}

QString JsonReader::asString() const
{
    // Checked here first so that a wrong type fails with a path instead of nlohmann's own
    // exception.
    if (!m_value.is_string())
        fail(QStringLiteral("expected text, found %1").arg(QLatin1String(kindName(m_value))));
    return fromUtf8(m_value.get_ref<const std::string &>());
}

bool JsonReader::asBool() const
{
    if (!m_value.is_boolean())
        fail(QStringLiteral("expected a bool, found %1").arg(QLatin1String(kindName(m_value))));
    return m_value.get<bool>();
}

qint64 JsonReader::asInt() const
{
    // 3.0 and 1e2 are floats to nlohmann, so only whole numbers written as such pass.
    if (m_value.is_number_integer()) {
        // nlohmann holds a parsed non-negative integer as unsigned, so 9223372036854775808, one
        // past the qint64 maximum, must be caught before the cast would make it negative.
        if (m_value.is_number_unsigned()) {
            const auto u = m_value.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                fail(QStringLiteral("integer out of range"));
            return qint64(u);
        }
        return m_value.get<std::int64_t>();
    }
    fail(QStringLiteral("expected an integer, found %1")
             .arg(m_value.is_number_float() ? QStringLiteral("a fraction")
                                            : QLatin1String(kindName(m_value))));
}

int JsonReader::int32(const char *key) const
{
    const JsonReader r = at(key);
    const qint64 v = r.asInt();
    // Fails through the child reader so that the path includes the key; 2147483648 is the first
    // value too large.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        r.fail(QStringLiteral("integer out of range"));
    return int(v);
}

double JsonReader::asReal() const
{
    if (!m_value.is_number())
        fail(QStringLiteral("expected a number, found %1").arg(QLatin1String(kindName(m_value))));
    const double d = m_value.get<double>();
    if (!std::isfinite(d))
        fail(QStringLiteral("number out of range"));
    return d;
}

double JsonReader::asRealOrText() const
{
    if (m_value.is_number())
        return asReal();
    if (!m_value.is_string())
        fail(QStringLiteral("expected a number, found %1").arg(QLatin1String(kindName(m_value))));
    bool ok = false;
    const double d = asString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(QStringLiteral("expected numeric text"));
    return d;
}

QDateTime JsonReader::asMoment() const
{
    auto m = parseMoment(asString());
    if (!m)
        fail(QStringLiteral("expected an ISO-8601 moment"));
    return *m;
}

QDate JsonReader::asDate() const
{
    auto d = parseDate(asString());
    if (!d)
        fail(QStringLiteral("expected a date YYYY-MM-DD"));
    return *d;
}

bool JsonReader::has(const char *key) const
{
    // nlohmann's contains() is simply false on a list or a number, which would pass for a missing
    // key. A key holding null counts as present here, though isNull() treats it like a missing
    // one.
    requireObject();
    return m_value.contains(key);
}

bool JsonReader::isNull(const char *key) const
{
    requireObject();
    auto it = m_value.find(key);
    return it == m_value.end() || it->is_null();
}

JsonReader JsonReader::at(const char *key) const &
{
    requireObject();
    auto it = m_value.find(key);
    if (it == m_value.end() || it->is_null()) {
        // A missing key has no value to point at; this null serves to build the child whose path
        // ends in the key.
        static const Json null;
        JsonReader(null, this, key, -1)
            .fail(it == m_value.end() ? QStringLiteral("missing") : QStringLiteral("null"));
    }
    return JsonReader(*it, this, key, -1);
}

std::optional<JsonReader> JsonReader::opt(const char *key) const &
{
    requireObject();
    auto it = m_value.find(key);
    if (it == m_value.end() || it->is_null())
        return std::nullopt;
    return JsonReader(*it, this, key, -1);
}

std::optional<QString> JsonReader::optString(const char *key) const
{
    // Only a missing or null key gives nothing; a value of the wrong kind still throws, as in the
    // other opt...() methods.
    auto r = opt(key);
    return r ? std::optional(r->asString()) : std::nullopt;
}
std::optional<bool> JsonReader::optBool(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asBool()) : std::nullopt;
}
std::optional<qint64> JsonReader::optInteger(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asInt()) : std::nullopt;
}
std::optional<double> JsonReader::optReal(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asReal()) : std::nullopt;
}
std::optional<double> JsonReader::optRealOrText(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asRealOrText()) : std::nullopt;
}
std::optional<QDateTime> JsonReader::optMoment(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asMoment()) : std::nullopt;
}
std::optional<QDate> JsonReader::optDate(const char *key) const
{
    auto r = opt(key);
    return r ? std::optional(r->asDate()) : std::nullopt;
}

std::vector<QString> JsonReader::stringList(const char *key) const
{
    return list(key, [](const JsonReader &r) { return r.asString(); });
}

std::optional<QDate> parseDate(const QString &s)
{
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    // The digits alone allow 2026-02-30; QDate refuses it.
    QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> parseMoment(const QString &s)
{
    // YYYY-MM-DD[T ]HH:MM[:SS[.fraction]][Z|±HH[:]MM]
    if (s.size() < 16)
        return std::nullopt;
    auto date = parseDate(s.left(10));
    if (!date || (s[10] != QLatin1Char('T') && s[10] != QLatin1Char(' ')))
        return std::nullopt;
    const int hh = digits(s, 11, 2), mm = digits(s, 14, 2);
    if (hh < 0 || mm < 0 || s[13] != QLatin1Char(':'))
        return std::nullopt;
    // i is the first character after the minutes and from here on marks how far the text is read.
    int i = 16, ss = 0, ms = 0;
    if (i < s.size() && s[i] == QLatin1Char(':')) {
        ss = digits(s, i + 1, 2);
        if (ss < 0)
            return std::nullopt;
        i += 3;
        if (i < s.size() && (s[i] == QLatin1Char('.') || s[i] == QLatin1Char(','))) {
            ++i;
            int n = 0, scale = 100;
            while (i < s.size() && s[i].isDigit()) {
                // Digits past the third are read but cut off, not rounded: .1239 gives 100 + 20 +
                // 3 = 123 ms, and .5 gives 500.
                if (n < 3) {
                    ms += (s[i].unicode() - '0') * scale;
                    scale /= 10;
                }
                ++n;
                ++i;
            }
            if (n == 0)
                return std::nullopt;
        }
    }
    // Also refuses 24:00 and a leap second, 23:59:60.
    QTime time(hh, mm, ss, ms);
    if (!time.isValid())
        return std::nullopt;
    if (i == s.size())
        return QDateTime(*date, time); // no zone: local time
    int offset = 0;
    if (s[i] == QLatin1Char('Z') || s[i] == QLatin1Char('z')) {
        if (i + 1 != s.size())
            return std::nullopt;
    } else if (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) {
        const int sign = s[i] == QLatin1Char('-') ? -1 : 1;
        const int oh = digits(s, i + 1, 2);
        int j = i + 3;
        if (j < s.size() && s[j] == QLatin1Char(':'))
            ++j;
        // The minutes may be left out: +05 is five hours, while +0530 and +05:30 both add thirty
        // minutes.
        const int om = j < s.size() ? digits(s, j, 2) : 0;
        if (oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        if (j < s.size() && j + 2 != s.size())
            return std::nullopt;
        // For -03:30 this is -(3 * 3600 + 30 * 60) = -12600 seconds.
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // One conversion from the epoch instead of building a UTC moment and converting it.
    const qint64 epochMs = (date->toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400000LL
        + time.msecsSinceStartOfDay() - qint64(offset) * 1000;
    // The offset was subtracted to reach UTC: 02:00+02:00 on 1970-01-01 is 7200000 - 7200000 = 0.
    // The result is in local time, like a moment without a zone.
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime);
}

QString momentToWire(const QDateTime &moment)
{
    // Converted to UTC first, since the Z added at the end claims it. Milliseconds are written in
    // full, so parseMoment() gets the same moment back.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString dateToWire(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace kivo
