// The local offset that the meeting summary sends, in the zone this program runs in.
#include "features/meetings/data/MeetingsApi.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace kivo;

namespace {

TEST(MeetingSummaryOffset, WholeMinutesEastOfUtc)
{
    // The dates below are built in local time, so the process's TZ decides which row of the table
    // applies.
    const QByteArray zone = qgetenv("TZ");
    const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0));
    const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0));
    struct Case
    {
        const char *zone;
        int winter, summer;
    };
    const Case cases[] = {
        { "UTC", 0, 0 },
        { "America/Bogota", -300, -300 },
        { "Asia/Kolkata", 330, 330 },
        { "America/St_Johns", -210, -150 },
        { "Europe/Madrid", 60, 120 },
    };
    // Just the row of the current zone is checked: Madrid gives 60 in January and 120 in July.
    // With an unlisted or unset TZ the loop runs out and the test fails instead of passing
    // unchecked.
    for (const Case &c : cases) {
        if (zone != c.zone)
            continue;
        EXPECT_EQ(utcOffsetMinutes(winter), c.winter);
        EXPECT_EQ(utcOffsetMinutes(summer), c.summer);
        return;
    }
    FAIL() << "no expectation for TZ=" << zone.toStdString();
}

} // namespace
