/*
 * Checks that pinLocalTimeZone() leaves a TZ already set alone and, when none is set, fills it in
 * on Linux only; the fixture puts the variable back afterwards.
 */
#include "core/platform/LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Restores the test program's own zone.
class LocalTimeZoneTest : public ::testing::Test
{
protected:
    void TearDown() override { qputenv("TZ", saved); }
    // Read while the fixture is constructed, before the test body changes the variable.
    QByteArray saved = qgetenv("TZ");
};

TEST_F(LocalTimeZoneTest, AChosenZoneIsKept)
{
    qputenv("TZ", QByteArrayLiteral("America/Bogota"));
    pinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Bogota"));
}

TEST_F(LocalTimeZoneTest, WithoutAZoneLinuxReadsTheSystemZoneFileOnce)
{
    qunsetenv("TZ");
    pinLocalTimeZone();
#if defined(Q_OS_LINUX)
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
#else
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("TZ")) << "another C runtime would read it as UTC";
#endif
}

} // namespace
