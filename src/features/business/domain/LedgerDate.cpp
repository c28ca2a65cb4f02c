#include "features/business/domain/LedgerDate.h"

namespace kivo {

namespace {

// "YYYY-MM-DD" straight from the bytes: a month of sales reads one per entry, so no text is built.
std::optional<QDate> plainDate(const std::string &s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    int parts[3] = { 0, 0, 0 };
    const int starts[3] = { 0, 5, 8 }, lengths[3] = { 4, 2, 2 };
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (s[i] - '0');
        }
    const QDate day(parts[0], parts[1], parts[2]);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

QDate ledgerDate(const JsonReader &value)
{
    if (value.json().is_string()) {
        const std::string &raw = value.json().get_ref<const std::string &>();
        if (raw.size() == 10) {
            if (auto day = plainDate(raw))
                return *day;
        } else if (raw.size() > 10 && parseMoment(value.asString())) {
            // The moment is checked whole, but the day is the one written, not its local equivalent.
            if (auto day = plainDate(raw.substr(0, 10)))
                return *day;
        }
    }
    (void)value.asString(); // names the wrong kind
    value.fail(QStringLiteral("expected a date YYYY-MM-DD or a date with a time"));
}

QString isoDate(const QDateTime &moment)
{
    return dateToWire(moment.toLocalTime().date());
}

QString rowDate(const QDate &day)
{
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace kivo
