#include "features/business/domain/LedgerDate.h"

namespace kivo {

QDate ledgerDate(const JsonReader &value)
{
    const QString text = value.asString();
    if (text.size() == 10) {
        if (auto day = parseDate(text))
            return *day;
    } else if (parseMoment(text)) {
        // The moment is checked whole, but the day is the one written, not its local equivalent.
        if (auto day = parseDate(text.left(10)))
            return *day;
    }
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
