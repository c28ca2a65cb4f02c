/*
 * Pins down which face and greeting belong to each part of the day, and how a name is set into the
 * greeting. The table holds the first and last minute of each span, so a limit moved by one minute
 * fails. Times are read in the machine's local zone, which the zone test relies on.
 */
#include "features/companion/domain/TimeOfDay.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Gives no zone, so the result is local time; the date is fixed and only the hour and minute vary.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute));
}

struct Hour
{
    int hour;
    int minute;
    MascotExpression::Value face;
    const char *greeting;
};

TEST(TimeOfDayTest, FaceAndGreetingFollowTheLocalHour)
{
    const Hour cases[] = {
        { 0, 0, MascotExpression::night, "Buenas noches" },
        { 4, 59, MascotExpression::night, "Buenas noches" },
        { 5, 0, MascotExpression::coffee, "Buenos días" },
        { 11, 59, MascotExpression::coffee, "Buenos días" },
        { 12, 0, MascotExpression::working, "Buenas tardes" },
        { 18, 59, MascotExpression::working, "Buenas tardes" },
        { 19, 0, MascotExpression::night, "Buenas noches" },
        { 23, 59, MascotExpression::night, "Buenas noches" },
    };
    for (const Hour &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.hour).arg(c.minute).toStdString());
        EXPECT_EQ(timeOfDayExpression(at(c.hour, c.minute)), c.face);
        EXPECT_EQ(timeOfDayGreeting(at(c.hour, c.minute)), QString::fromUtf8(c.greeting));
    }
}

TEST(TimeOfDayTest, AMomentInAnotherZoneCountsAtItsLocalHour)
{
    // The tests run in Madrid: 04:30 UTC in March is 05:30 there.
    const QDateTime utc(QDate(2026, 3, 2), QTime(4, 30), QTimeZone::utc());
    // Read as 04:30 this would still be night, so only a conversion to local time gives the
    // morning face.
    EXPECT_EQ(timeOfDayExpression(utc), MascotExpression::coffee);
    EXPECT_EQ(timeOfDayGreeting(utc), QStringLiteral("Buenos días"));
}

TEST(TimeOfDayTest, GreetingForPutsTheNameBetweenTheSigns)
{
    EXPECT_EQ(greetingFor(QStringLiteral("Ana"), at(9, 0)), QStringLiteral("¡Buenos días, Ana!"));
    EXPECT_EQ(
        greetingFor(QStringLiteral("Luis Pérez"), at(20, 0)), QStringLiteral("¡Buenas noches, Luis Pérez!"));
    // An empty name is not treated apart: the comma and the space stay.
    EXPECT_EQ(greetingFor(QString(), at(13, 0)), QStringLiteral("¡Buenas tardes, !"));
}

} // namespace
