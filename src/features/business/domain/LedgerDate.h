#pragma once

#include "core/json/JsonReader.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kivo {

// The day of a ledger entry: "2026-03-05", or a date with a time, of which only the calendar date
// written is kept ("2026-03-01T23:30:00-05:00" is 1 March wherever the reader is), so a day never
// moves with the zone.
QDate ledgerDate(const JsonReader &value);

// The local calendar day of the moment, sent as "2026-03-05".
QString isoDate(const QDateTime &moment);

// The day as a list row shows it: "5/3/2026".
QString rowDate(const QDate &day);

} // namespace kivo
